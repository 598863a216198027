#!/usr/bin/python3
"""The build-time tools configure and build with no toolkit to be found (ORBELWICK_SHELL=none),
as the Windows build's native step makes them.

    build_without_toolkit_test.py <source folder> <work folder>

pkg-config is pointed at an empty folder, so neither GTK nor WebKitGTK (nor anything else that
only pkg-config knows) can be found.
"""

import os
import shutil
import subprocess
import sys
import unittest
from pathlib import Path

SOURCE = WORK = None
TOOLS = ("orbelwick-asset-table-gen", "orbelwick-icon-step", "orbelwick-inspect")


def configure(build, shell):
    empty = WORK / "no-pkg-config"
    empty.mkdir(parents=True, exist_ok=True)
    env = dict(os.environ, PKG_CONFIG_LIBDIR=str(empty), PKG_CONFIG_PATH="")
    command = ["cmake", "-S", str(SOURCE), "-B", str(build), "-G", "Ninja", "-DCMAKE_BUILD_TYPE=Release",
               f"-DORBELWICK_SHELL={shell}", "-DORBELWICK_BUILD_TESTS=OFF"]
    if shutil.which("ccache"):
        command += ["-DCMAKE_C_COMPILER_LAUNCHER=ccache", "-DCMAKE_CXX_COMPILER_LAUNCHER=ccache"]
    return subprocess.run(command, env=env, capture_output=True, text=True)


class BuildWithoutToolkit(unittest.TestCase):
    def test_the_tools_build_with_no_shell(self):
        build = WORK / "none"
        shutil.rmtree(build, ignore_errors=True)
        configured = configure(build, "none")
        self.assertEqual(configured.returncode, 0, configured.stdout + configured.stderr)
        jobs = os.environ.get("ORBELWICK_JOBS", "2")
        built = subprocess.run(["ninja", "-C", str(build), "-j", jobs, *TOOLS], capture_output=True, text=True)
        self.assertEqual(built.returncode, 0, built.stdout[-4000:] + built.stderr[-4000:])
        for tool in TOOLS:
            self.assertTrue(os.access(build / "tools" / tool, os.X_OK), tool)

    def test_the_gtk_shell_is_really_out_of_reach(self):
        # Without this, the test above would prove nothing.
        build = WORK / "gtk"
        shutil.rmtree(build, ignore_errors=True)
        configured = configure(build, "gtk")
        self.assertNotEqual(configured.returncode, 0)
        self.assertIn("gtk+-3.0", configured.stdout + configured.stderr)


if __name__ == "__main__":
    SOURCE, WORK = Path(sys.argv[1]), Path(sys.argv[2])
    unittest.main(argv=sys.argv[:1], verbosity=2)
