#!/usr/bin/env python3
"""The layer checker on a tiny tree: the clean tree passes, and each planted
upward, sideways or test-code step is refused with a message naming it.

  check_layers_test.py [--cmake CMAKE] [--generator GENERATOR]
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
CHECKER = os.path.join(HERE, "check_layers.py")
FIXTURE = os.path.join(HERE, "fixture")
CMAKE = ["cmake"]
GENERATOR = []

# (case, {file of the fixture: text appended to it, the whole text of a new
# file}, the message expected).
INCLUDE_FAULTS = [
    ("upward", {"plugin/serve.cpp": '#include "protocol/records.h"\n'},
     'plugin/serve.cpp:6: #include "protocol/records.h" goes upward from plugin to protocol'),
    ("sideways", {"tests/records_test.cpp": '#include "bench/timer.h"\n'},
     'tests/records_test.cpp:5: #include "bench/timer.h" goes sideways from tests to bench'),
    ("upward, by a path from the file's folder",
     {"common/text.h": '#include "../plugin/serve.h"\n'},
     'common/text.h:4: #include "../plugin/serve.h" goes upward from common to plugin'),
    ("test support in code that is no test",
     {"protocol/records.cpp": '#include "common/testing/fake_clock.h"\n'},
     'protocol/records.cpp:6: #include "common/testing/fake_clock.h": test support included by '
     "code that is no test"),
    ("a file outside every layer", {"common/text.cpp": '#include "docs/table.h"\n'},
     'common/text.cpp:4: #include "docs/table.h": a file in no layer'),
]

LINK_FAULTS = [
    ("upward",
     {"plugin/CMakeLists.txt": "target_link_libraries(zestor_plugin PUBLIC protocol_records)\n"},
     "zestor_plugin (plugin/) links protocol_records (protocol/): goes upward from plugin to "
     "protocol"),
    ("sideways",
     {"CMakeLists.txt": "add_subdirectory(bench)\n",
      "bench/CMakeLists.txt": "add_executable(timer_bench timer_bench.cpp)\n"
                              "target_link_libraries(timer_bench PRIVATE records_support)\n",
      "bench/timer_bench.cpp": "int main() { return 0; }\n",
      "tests/CMakeLists.txt": "add_library(records_support STATIC support.cpp)\n",
      "tests/support.cpp": "int Support() { return 0; }\n"},
     "timer_bench (bench/) links records_support (tests/): goes sideways from bench to tests"),
    ("an installed program linking test support",
     {"tools/CMakeLists.txt": "target_link_libraries(tool PRIVATE common_testing)\n"},
     "tool (tools/) links common_testing (common/testing/): test code linked by a target that is "
     "no test"),
    ("an installed test", {"tests/CMakeLists.txt": "install(TARGETS records_test)\n"},
     "records_test (tests/) is installed but is test code"),
    ("a target outside every layer",
     {"CMakeLists.txt": "add_subdirectory(docs)\n",
      "docs/CMakeLists.txt": "add_executable(pages pages.cpp)\n",
      "docs/pages.cpp": "int main() { return 0; }\n"},
     "pages (docs/): in no layer"),
    ("the test framework in a library",
     {"common/CMakeLists.txt": "add_library(GTest::gtest INTERFACE IMPORTED)\n"
                               "target_link_libraries(zestor_common PUBLIC GTest::gtest)\n"},
     "zestor_common (common/) links the test framework GTest::gtest"),
]


def run_checker(*args):
    done = subprocess.run([sys.executable, CHECKER, *args], stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, text=True)
    return done.returncode, done.stderr


class FixtureTree(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="zestor-layers-")
        self.tree = os.path.join(self.work, "tree")
        self.fresh_tree()

    def tearDown(self):
        shutil.rmtree(self.work, ignore_errors=True)

    def fresh_tree(self):
        shutil.rmtree(self.tree, ignore_errors=True)
        shutil.copytree(FIXTURE, self.tree)

    def plant(self, files):
        for relative, text in files.items():
            path = os.path.join(self.tree, relative)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "a", encoding="utf-8") as f:
                f.write(text)

    def check_links(self):
        return run_checker("links", self.tree, os.path.join(self.work, "scratch"),
                           "--cmake", CMAKE[0], *GENERATOR)


class IncludesTest(FixtureTree):
    def test_the_clean_tree_passes(self):
        code, errors = run_checker("includes", self.tree)
        self.assertEqual((code, errors), (0, ""))

    def test_each_planted_include_is_refused_by_name(self):
        for case, files, message in INCLUDE_FAULTS:
            with self.subTest(case):
                self.fresh_tree()
                self.plant(files)
                code, errors = run_checker("includes", self.tree)
                self.assertEqual(code, 1, errors)
                self.assertIn(message + "\n", errors)
                self.assertIn("1 step(s) against the layer map", errors)

    def test_a_skipped_folder_is_not_read(self):
        self.plant({"plugin/serve.cpp": '#include "protocol/records.h"\n'})
        code, errors = run_checker("includes", self.tree, "--skip", "plugin")
        self.assertEqual((code, errors), (0, ""))


class LinksTest(FixtureTree):
    def test_the_clean_tree_passes(self):
        code, errors = self.check_links()
        self.assertEqual((code, errors), (0, ""))

    def test_each_planted_link_is_refused_by_name(self):
        for case, files, message in LINK_FAULTS:
            with self.subTest(case):
                self.fresh_tree()
                self.plant(files)
                code, errors = self.check_links()
                self.assertEqual(code, 1, errors)
                self.assertIn(message + "\n", errors)

    def test_a_tree_that_does_not_configure_is_no_pass(self):
        self.plant({"CMakeLists.txt": "add_subdirectory(missing)\n"})
        code, errors = self.check_links()
        self.assertEqual(code, 2, errors)
        self.assertIn("configuring", errors)


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--cmake", default="cmake")
    parser.add_argument("--generator")
    args, rest = parser.parse_known_args()
    CMAKE[0] = args.cmake
    if args.generator:
        GENERATOR.extend(["--generator", args.generator])
    unittest.main(argv=[sys.argv[0], *rest])
