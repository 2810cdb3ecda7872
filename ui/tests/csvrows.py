#!/usr/bin/env python3
"""Reads a CSV export as a spreadsheet would and prints its rows as JSON.

Fails (exit 1, reason on stderr) when the file is not UTF-8, has a carriage return or a
byte-order mark, or is not well-formed CSV.
"""
import csv
import io
import json
import sys


def main():
    data = open(sys.argv[1], 'rb').read()
    if data.startswith(b'\xef\xbb\xbf'):
        sys.exit('byte-order mark')
    if b'\r' in data:
        sys.exit('carriage return')
    try:
        text = data.decode('utf-8', errors='strict')
    except UnicodeDecodeError as error:
        sys.exit('not UTF-8: %s' % error)
    try:
        rows = list(csv.reader(io.StringIO(text, newline=''), strict=True))
    except csv.Error as error:
        sys.exit('not CSV: %s' % error)
    json.dump(rows, sys.stdout)


if __name__ == '__main__':
    main()
