"""The example script finds complexes around the bundled query proteins and compares them with
CYC2008."""

import os
import subprocess
import sys
import unittest

from korvex_test_support import DATA, EXAMPLES, data_file


class Example(unittest.TestCase):
    def test_yeast_complexes_match_known_complexes(self):
        data_file("complexes-cyc2008", "complexes.txt")
        script = os.path.join(EXAMPLES, "yeast_complexes.py")
        run = subprocess.run([sys.executable, script], capture_output=True, text=True, check=True,
                             env=dict(os.environ, KORVEX_DATA=DATA))
        self.assertIn("korvex: 81 groups of at least 5 proteins at gamma 0.9, mu 0.04", run.stdout)
        self.assertIn("76 of 81 groups match a known complex", run.stdout)
        self.assertTrue(run.stdout.endswith("groups contained in another: 0\n"))
        unknown = subprocess.run([sys.executable, script, "NOPE"], capture_output=True, text=True)
        self.assertEqual((unknown.returncode, unknown.stderr),
                         (1, "korvex: Query vertex 'NOPE' is not a vertex of the graph\n"))


if __name__ == "__main__":
    unittest.main()
