#!/usr/bin/env python3
"""Prints the targets whose files the chosen tests of a configured build
run or read, one a line, so that a build can make those alone.

    targets_of_tests.py BUILD [CTEST-OPTION...]

The CTEST-OPTIONs choose the tests (-R REGEX, -L LABEL). A target is named
where a test's command names a path in BUILD whose file name is the
target's. It fails where no test is chosen, or where the chosen tests name
no target.
"""
import json
import os
import subprocess
import sys


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__.strip())
    build = os.path.realpath(sys.argv[1])
    listed = subprocess.run(["ctest", "--test-dir", build, "-N", "--show-only=json-v1", *sys.argv[2:]],
                            check=True, capture_output=True, text=True).stdout
    tests = json.loads(listed)["tests"]
    if not tests:
        sys.exit(f"targets_of_tests.py: no test of {build} chosen by {' '.join(sys.argv[2:])}")
    # The Makefile generator's list of targets: "... NAME" lines.
    helped = subprocess.run(["cmake", "--build", build, "--target", "help"], check=True,
                            capture_output=True, text=True).stdout
    targets = {line[4:].split()[0] for line in helped.splitlines() if line.startswith("... ")}
    named = set()
    for test in tests:
        for word in test.get("command", []):
            path = os.path.realpath(word)
            if path.startswith(build + os.sep) and os.path.basename(path) in targets:
                named.add(os.path.basename(path))
    if not named:
        sys.exit(f"targets_of_tests.py: the chosen tests of {build} name no target")
    print("\n".join(sorted(named)))


if __name__ == "__main__":
    main()
