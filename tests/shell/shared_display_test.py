#!/usr/bin/env python3
"""The tests that share the one X display keep to it one at a time.

Windows of two gui tests on one display cover each other, and a test that
reads its window's pixels then reads the other's; the X11 suites count input
that any other test's window would change. Those properties reach CTest only
through test discovery, which can drop them without a word, so this reads
them back from CTest itself.

Usage: shared_display_test.py <ctest> <build folder>
"""
import json
import subprocess
import sys


def properties(test):
    return {p["name"]: p["value"] for p in test.get("properties", [])}


def main():
    ctest, build = sys.argv[1:3]
    listing = subprocess.run([ctest, "--test-dir", build, "--show-only=json-v1"], check=True,
                             capture_output=True, text=True).stdout
    tests = json.loads(listing)["tests"]
    faults = []
    windows = 0
    for test in tests:
        props = properties(test)
        labels = props.get("LABELS", [])
        if "gui" in labels and "e2e" not in labels:  # each e2e test brings a display of its own
            windows += 1
            if "program_windows" not in props.get("RESOURCE_LOCK", []):
                faults.append(f"{test['name']}: a gui test without the lock program_windows ({props})")
        if test["name"].startswith("X11") and not props.get("RUN_SERIAL"):
            faults.append(f"{test['name']}: an X11 test that may run beside others ({props})")
    if windows == 0:
        faults.append("no gui test found: the listing is not what this check expects")
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
