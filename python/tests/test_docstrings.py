"""The examples of the module's docstrings run as written."""

import doctest
import unittest

import korvex


def load_tests(loader, tests, ignore):
    tests.addTests(doctest.DocTestSuite(korvex))
    return tests


if __name__ == "__main__":
    unittest.main()
