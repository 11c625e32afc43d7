"""cmake --install puts the module where the interpreter of the prefix finds it, and it works
from there without the build tree."""

import os
import subprocess
import sys
import tempfile
import unittest


class Install(unittest.TestCase):
    def test_installed_module_imports_and_searches(self):
        build = os.environ["KORVEX_BUILD_DIR"]
        with tempfile.TemporaryDirectory() as prefix:
            subprocess.run([os.environ.get("KORVEX_CMAKE", "cmake"), "--install", build, "--prefix",
                            prefix, "--component", "python"], check=True, capture_output=True)
            site = os.path.join(prefix, os.environ["KORVEX_PYTHON_INSTALL_DIR"])
            env = dict(os.environ, PYTHONPATH=site)
            code = ("import korvex; print(korvex.__file__.startswith(%r), "
                    "korvex.quasi_cliques([(1, 2), (2, 3), (1, 3)], 1.0))" % site)
            run = subprocess.run([sys.executable, "-c", code], env=env, capture_output=True,
                                 text=True, check=True, cwd=prefix)
            self.assertEqual(run.stdout, "True [[1, 2, 3]]\n")


if __name__ == "__main__":
    unittest.main()
