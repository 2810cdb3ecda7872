#!/usr/bin/env python3
"""Reads the data CSV files tst_csvdataexporter leaves (raw.csv, amplitude.csv) with
Python's csv module, as a spreadsheet would: UTF-8, rows ended by a line feed alone,
every row of a kind with the cells its kind has, '.' as the decimal point, and the
amplitude file the raw file's samples in percent of full scale."""

import csv
import io
import math
import re
import sys
from pathlib import Path

NUMBER = re.compile(r"^-?[0-9]+(\.[0-9]+)?(e[-+][0-9]+)?$")


def fail(path, message):
    sys.exit(f"{path.name}: {message}")


def blocks(path):
    """The file's sample tables: (frame, scan, law titles, rows of cells)."""
    data = path.read_bytes()
    try:
        text = data.decode("utf-8", errors="strict")
    except UnicodeDecodeError as error:
        fail(path, f"not UTF-8: {error}")
    if b"\r" in data:
        fail(path, "a carriage return: rows must end with a line feed alone")
    if not data.endswith(b"\n\n"):
        fail(path, "the last row is not followed by one empty line")
    rows = list(csv.reader(io.StringIO(text, newline="")))
    tables = []
    frame = scan = None
    index = 0
    while index < len(rows):
        row = rows[index]
        index += 1
        if not row or not row[0].startswith("#"):
            continue
        if row[0] == "#Frame":
            if len(row) != 4 or row[2] != "of" or not row[1].isdigit() or not row[3].isdigit():
                fail(path, f"frame row {row}")
            frame = int(row[1])
        elif row[0] == "#Scan":
            if len(row) != 4 or row[2] != "of":
                fail(path, f"scan row {row}")
            scan = int(row[1])
        elif row[0] == "#Size":
            if len(row) != 5 or row[1] != "samples:" or row[3] != "laws:":
                fail(path, f"dimensions row {row}")
            samples, laws = int(row[2]), int(row[4])
            titles = rows[index]
            index += 1
            if titles != [f"Law {n}" for n in range(1, laws + 1)]:
                fail(path, f"law titles {titles} for {laws} laws")
            table = rows[index:index + samples]
            index += samples
            for cells in table:
                if len(cells) != laws:
                    fail(path, f"sample row {cells} for {laws} laws")
                for cell in cells:
                    if not NUMBER.match(cell):
                        fail(path, f"cell {cell!r} is no plain number")
            tables.append((frame, scan, titles, table))
    return tables


def main():
    folder = Path(sys.argv[1])
    raw_path, amplitude_path = folder / "raw.csv", folder / "amplitude.csv"
    raw, amplitude = blocks(raw_path), blocks(amplitude_path)
    if not raw:
        fail(raw_path, "no sample tables")
    if [t[:3] for t in raw] != [t[:3] for t in amplitude]:
        fail(amplitude_path, "frames, scans or laws differ from the raw file's")
    for (frame, scan, _, raw_rows), (_, _, _, amplitude_rows) in zip(raw, amplitude):
        if len(raw_rows) != len(amplitude_rows):
            fail(amplitude_path, f"frame {frame} scan {scan}: sample counts differ")
        for raw_cells, amplitude_cells in zip(raw_rows, amplitude_rows):
            for raw_cell, amplitude_cell in zip(raw_cells, amplitude_cells):
                sample = int(raw_cell)
                if not -32768 <= sample <= 32767:
                    fail(raw_path, f"sample {sample} beyond 16 bits")
                percent = float(amplitude_cell)
                if not math.isclose(percent, sample * 100.0 / 32767.0, rel_tol=5e-6, abs_tol=1e-9):
                    fail(amplitude_path, f"{amplitude_cell} is not sample {sample} in percent")
                if math.floor(abs(percent * 327.67) + 0.5) * (1 if percent >= 0 else -1) != sample:
                    fail(amplitude_path, f"{amplitude_cell} does not read back as {sample}")
    print(f"{len(raw)} sample tables checked in {folder}")


if __name__ == "__main__":
    main()
