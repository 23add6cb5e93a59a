#!/usr/bin/env python3
"""The summary of scripts/test.sh: what each workflow's tests came to, from their JUnit XML.

Reads lines "NAME<TAB>JUNIT-FILE<TAB>EXIT-STATUS" on stdin, one a workflow (a step that is no
CTest run has an empty JUnit file and counts as one test, passed when its status is 0). Prints a
line a workflow, the tests that failed, and last "tests: N passed, M failed", the sum; exits 1
when any test failed.

A workflow whose JUnit file is missing or unreadable never ran its tests (its configure or
build failed): one failure. So is one whose exit status is not 0 while its tests all passed
(e.g. it found no tests). A test CTest did not run because a fixture it needs failed counts as
failed; one that skipped itself (GTEST_SKIP) as skipped.
"""

import sys
import xml.etree.ElementTree as ET


def read_junit(path):
    """(passed, failed names, skipped count) of a CTest JUnit file; None when unreadable."""
    try:
        root = ET.parse(path).getroot()
    except (OSError, ET.ParseError):
        return None
    passed, failed, skipped = 0, [], 0
    for case in root.iter("testcase"):
        status = case.get("status", "")
        name = case.get("name", "?")
        if status == "run":
            passed += 1
        elif status == "fail":
            failed.append(name)
        else:   # notrun, disabled
            skipped_element = case.find("skipped")
            message = (skipped_element.get("message", "") if skipped_element is not None else "")
            if message.startswith("SKIP_") or status == "disabled":   # SKIP_REGULAR_EXPRESSION, SKIP_RETURN_CODE
                skipped += 1
            else:
                failed.append("%s (not run: %s)" % (name, message or status or "unknown"))
    return passed, failed, skipped


def main():
    total_passed = total_failed = 0
    failures = []
    for line in sys.stdin:
        line = line.rstrip("\n")
        if not line:
            continue
        name, junit, status = (line.split("\t") + ["", ""])[:3]
        ok = status == "0"
        if not junit:
            p, f, s = (1, [], 0) if ok else (0, [name + " (exit status %s)" % status], 0)
        else:
            result = read_junit(junit)
            if result is None:
                p, f, s = 0, ["%s: no test ran (configure or build failed; exit status %s)" % (name, status)], 0
            else:
                p, f, s = result
                f = ["%s: %s" % (name, t) for t in f]
                if not ok and not f:
                    f = ["%s: exit status %s with no failed test (no tests found?)" % (name, status)]
        total_passed += p
        total_failed += len(f)
        failures += f
        print("%-40s %4d passed, %d failed%s" % (name, p, len(f), ", %d skipped" % s if s else ""))
    for f in failures:
        print("failed: " + f)
    print("tests: %d passed, %d failed" % (total_passed, total_failed))
    return 1 if total_failed else 0


if __name__ == "__main__":
    sys.exit(main())
