#!/usr/bin/env python3
"""scripts/test_summary.py on JUnit files as CTest writes them: what counts as passed, failed
and skipped, and the workflows that never got to their tests."""

import os
import subprocess
import sys
import tempfile
import unittest

SUMMARY = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "test_summary.py")

# One of each outcome CTest writes (ctest --output-junit, CMake 3.25).
JUNIT = """<?xml version="1.0" encoding="UTF-8"?>
<testsuite name="(empty)" tests="7" failures="3" disabled="0" skipped="3" hostname="" time="1">
  <testcase name="ok" classname="ok" time="0.1" status="run"></testcase>
  <testcase name="bad" classname="bad" time="0.1" status="fail"><failure message=""/></testcase>
  <testcase name="gtest_skip" classname="gtest_skip" time="0" status="notrun">
    <skipped message="SKIP_REGULAR_EXPRESSION_MATCHED"/></testcase>
  <testcase name="rc_skip" classname="rc_skip" time="0" status="notrun"><skipped message="SKIP_RETURN_CODE=77"/></testcase>
  <testcase name="setup" classname="setup" time="0.1" status="fail"><failure message=""/></testcase>
  <testcase name="needs_setup" classname="needs_setup" time="0" status="notrun">
    <skipped message="Fixture dependency failed"/></testcase>
  <testcase name="also_ok" classname="also_ok" time="0.1" status="run"></testcase>
</testsuite>
"""

PASSING = """<?xml version="1.0" encoding="UTF-8"?>
<testsuite tests="1"><testcase name="fine" status="run"></testcase></testsuite>
"""


class Summary(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.addCleanup(self.dir.cleanup)

    def file(self, name, text):
        path = os.path.join(self.dir.name, name)
        with open(path, "w") as f:
            f.write(text)
        return path

    def summarise(self, rows):
        lines = "".join("\t".join(row) + "\n" for row in rows)
        run = subprocess.run([sys.executable, SUMMARY], input=lines, capture_output=True, text=True, check=False)
        return run.returncode, run.stdout.splitlines()

    def test_outcomes_of_one_workflow(self):
        status, out = self.summarise([("release", self.file("a.xml", JUNIT), "8")])
        self.assertEqual(status, 1)
        self.assertEqual(out[-1], "tests: 2 passed, 3 failed")
        self.assertIn("failed: release: bad", out)
        self.assertIn("failed: release: setup", out)
        # not run because its fixture failed: a failure, not a skip
        self.assertIn("failed: release: needs_setup (not run: Fixture dependency failed)", out)
        self.assertTrue(any("2 skipped" in line for line in out), out)

    def test_workflows_that_ran_no_tests_and_plain_steps(self):
        cases = [
            # (rows, last line, exit status)
            ([("web", self.file("ok.xml", PASSING), "0")], "tests: 1 passed, 0 failed", 0),
            ([("fuzz", os.path.join(self.dir.name, "missing.xml"), "1")], "tests: 0 passed, 1 failed", 1),
            ([("asan", self.file("cut.xml", PASSING[:60]), "2")], "tests: 0 passed, 1 failed", 1),
            # all its tests passed, yet the workflow failed (e.g. no tests found)
            ([("clang", self.file("ok2.xml", PASSING), "8")], "tests: 1 passed, 1 failed", 1),
            ([("Windows build", "", "0"), ("Windows under Wine", "", "1")], "tests: 1 passed, 1 failed", 1),
            ([("release", self.file("b.xml", JUNIT), "8"), ("web", self.file("ok3.xml", PASSING), "0")],
             "tests: 3 passed, 3 failed", 1),
        ]
        for rows, last, want_status in cases:
            with self.subTest(rows=[r[0] for r in rows]):
                status, out = self.summarise(rows)
                self.assertEqual(out[-1], last)
                self.assertEqual(status, want_status)


if __name__ == "__main__":
    unittest.main()
