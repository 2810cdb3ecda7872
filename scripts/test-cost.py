#!/usr/bin/env python3
"""Runs every test of a build tree as ctest would (same command, environment and working
folder) and prints each one's wall time and CPU time (user + system, of the test and all
it started), costliest first, then the totals.

    scripts/test-cost.py BUILD_DIR [-j N] [-R REGEX] [--csv FILE]

On a loaded machine the CPU time is the figure to compare: wall time moves with the load.
"""

import argparse
import concurrent.futures
import json
import os
import re
import resource
import subprocess
import sys
import tempfile
import threading
import time


def tests_of(build_dir, regex):
    listing = subprocess.run(["ctest", "--test-dir", build_dir, "--show-only=json-v1"],
                             check=True, capture_output=True, text=True).stdout
    tests = []
    for test in json.loads(listing)["tests"]:
        if regex and not re.search(regex, test["name"]):
            continue
        properties = {p["name"]: p["value"] for p in test.get("properties", [])}
        environment = dict(os.environ)
        for assignment in properties.get("ENVIRONMENT", []):
            key, _, value = assignment.partition("=")
            environment[key] = value
        tests.append({
            "name": test["name"],
            "command": test["command"],
            "cwd": properties.get("WORKING_DIRECTORY", build_dir),
            "env": environment,
            "timeout": float(properties.get("TIMEOUT", 1500)),
            "setup": bool(properties.get("FIXTURES_SETUP")),
            "locks": properties.get("RESOURCE_LOCK", []),
        })
    return tests


LOCKS = {}


def run(test):
    # Tests that share a resource run one at a time, as under ctest.
    held = [LOCKS.setdefault(name, threading.Lock()) for name in sorted(test["locks"])]
    for lock in held:
        lock.acquire()
    try:
        return run_unlocked(test)
    finally:
        for lock in reversed(held):
            lock.release()


def run_unlocked(test):
    # wait4 gives the CPU of this test's own process tree, even when others run beside it.
    # The output is kept only to show it when the test does not pass.
    output = tempfile.TemporaryFile()
    start = time.monotonic()
    process = subprocess.Popen(test["command"], cwd=test["cwd"], env=test["env"],
                               stdout=output, stderr=subprocess.STDOUT)
    deadline = start + test["timeout"]
    while True:
        pid, status, usage = os.wait4(process.pid, os.WNOHANG)
        if pid:
            break
        if time.monotonic() > deadline:
            process.kill()
            pid, status, usage = os.wait4(process.pid, 0)
            status = -1
            break
        time.sleep(0.05)
    wall = time.monotonic() - start
    code = os.waitstatus_to_exitcode(status) if status != -1 else "timeout"
    if code != 0:
        output.seek(0)
        tail = output.read().decode(errors="replace").splitlines()[-40:]
        print(f"--- {test['name']} ({code}), last lines of its output:\n" + "\n".join(tail), file=sys.stderr)
    output.close()
    return test["name"], wall, usage.ru_utime, usage.ru_stime, code


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build_dir")
    parser.add_argument("-j", type=int, default=2)
    parser.add_argument("-R", dest="regex")
    parser.add_argument("--csv")
    arguments = parser.parse_args()

    tests = tests_of(arguments.build_dir, arguments.regex)
    started = time.monotonic()
    results = []
    # Fixture set-ups (the sample recordings) first, since the other tests read what they make.
    setups = [t for t in tests if t["setup"]]
    with concurrent.futures.ThreadPoolExecutor(arguments.j) as pool:
        results.extend(pool.map(run, setups))
        results.extend(pool.map(run, [t for t in tests if not t["setup"]]))
    wall = time.monotonic() - started

    results.sort(key=lambda r: r[2] + r[3], reverse=True)
    print(f"{'test':40} {'wall s':>8} {'cpu s':>8} {'user':>8} {'sys':>8}  result")
    for name, test_wall, user, system, code in results:
        print(f"{name:40} {test_wall:8.1f} {user + system:8.1f} {user:8.1f} {system:8.1f}  {code}")
    user = sum(r[2] for r in results)
    system = sum(r[3] for r in results)
    failed = [r[0] for r in results if r[4] != 0]
    print(f"\n{len(results)} tests, -j{arguments.j}: wall {wall:.0f} s, CPU {user + system:.0f} s "
          f"({user:.0f} user + {system:.0f} system), load {os.getloadavg()[0]:.1f}")
    if failed:
        print("not passed: " + " ".join(failed))
    if arguments.csv:
        with open(arguments.csv, "w") as out:
            out.write("test,wall,user,system,result\n")
            for name, test_wall, user, system, code in results:
                out.write(f"{name},{test_wall:.2f},{user:.2f},{system:.2f},{code}\n")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
