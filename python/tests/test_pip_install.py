"""`pip install .` builds and installs the module offline into a virtual environment of the
interpreter that runs pip. The test hands the backend this build's tree (build-dir), so that it
only brings the module up to date; a fresh `pip install .` configures a build of its own."""

import os
import subprocess
import sys
import tempfile
import unittest

SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


class PipInstall(unittest.TestCase):
    def test_pip_install_offline_into_a_virtual_environment(self):
        build = os.environ["KORVEX_BUILD_DIR"]
        with tempfile.TemporaryDirectory() as work:
            venv = os.path.join(work, "venv")
            made = subprocess.run([sys.executable, "-m", "venv", venv], capture_output=True,
                                  text=True)
            if made.returncode != 0 or not os.path.exists(os.path.join(venv, "bin", "pip")):
                self.skipTest("no venv with pip for this interpreter (Debian: python3-venv): " +
                              made.stderr)
            env = dict(os.environ, PIP_NO_INDEX="1", PIP_DISABLE_PIP_VERSION_CHECK="1")
            env.pop("PYTHONPATH", None)
            subprocess.run([os.path.join(venv, "bin", "pip"), "install", "--no-index",
                            "--config-settings", "build-dir=" + build, SOURCE],
                           check=True, capture_output=True, env=env, cwd=work)
            code = ("import korvex; print(korvex.__file__.startswith(%r), korvex.__version__, "
                    "korvex.quasi_cliques([(1, 2), (2, 3), (1, 3)], 1.0))" % venv)
            run = subprocess.run([os.path.join(venv, "bin", "python"), "-c", code],
                                 capture_output=True, text=True, check=True, env=env, cwd=work)
            self.assertRegex(run.stdout, r"^True \d+\.\d+\.\d+ \[\[1, 2, 3\]\]\n$")


if __name__ == "__main__":
    unittest.main()
