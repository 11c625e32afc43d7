#!/usr/bin/env python3
"""Tests of include_arrows.py on small fixture trees: an allowed tree passes; an upward include,
an include between the engines, an unlisted folder and a list with a cycle are each reported
with their file and line."""

import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import include_arrows  # noqa: E402

# The fixture's layers:  app -> engine-a, engine-b -> base
LIST = """# Architecture

## Allowed arrows

```
app: enumerator fast-search base
enumerator: base
fast-search: base
base:
```

## Next section
stray: app
"""


class IncludeArrows(unittest.TestCase):
    def tree(self, files, listing=LIST):
        """A fixture tree of files ({path: text}) with docs/ARCHITECTURE.md holding listing."""
        root = tempfile.mkdtemp(prefix="arrows-")
        self.addCleanup(lambda: __import__("shutil").rmtree(root))
        for path, text in {"docs/ARCHITECTURE.md": listing, **files}.items():
            os.makedirs(os.path.dirname(os.path.join(root, path)), exist_ok=True)
            with open(os.path.join(root, path), "w", encoding="utf-8") as out:
                out.write(text)
        return root

    def problems(self, root):
        allowed = include_arrows.read_allowed(os.path.join(root, "docs", "ARCHITECTURE.md"))
        return include_arrows.rule_problems(allowed) + include_arrows.include_problems(root, allowed)

    def test_allowed_tree_passes(self):
        root = self.tree({
            "app/main.cpp": '#include "enumerator/search.hpp"\n#include "base/x.hpp"\n',
            "enumerator/search.cpp": '#include "enumerator/search.hpp"\n#include <vector>\n',
            "fast-search/run.cpp": '  #  include "base/x.hpp"\n#include "gtest/gtest.h"\n',
            "base/x.hpp": "#pragma once\n",
            "docs/notes.txt": '#include "app/main.cpp"\n',  # no source file
        })
        self.assertEqual(self.problems(root), [])
        self.assertEqual(include_arrows.main([root]), 0)

    def test_upward_include_is_named_with_its_file_and_line(self):
        root = self.tree({
            "base/x.cpp": '// the base\n#include "base/x.hpp"\n#include "app/main.hpp"\n',
        })
        self.assertEqual(self.problems(root), [
            'base/x.cpp:3: base may not include app (#include "app/main.hpp")'])
        self.assertEqual(include_arrows.main([root]), 1)

    def test_only_a_folders_tests_may_include_the_test_library(self):
        listing = LIST.replace("base:\n", "base:\ntesting: enumerator base\n")
        root = self.tree({
            "enumerator/search_test.cpp": '#include "testing/oracle.hpp"\n',
            "base/x_fuzz.cpp": '#include "testing/oracle.hpp"\n',
            "base/test_graphs.hpp": '#include "testing/oracle.hpp"\n',
            "enumerator/search.cpp": '#include "testing/oracle.hpp"\n',
            "testing/oracle.hpp": '#include "enumerator/search.hpp"\n',
        }, listing)
        self.assertEqual(self.problems(root), [
            "enumerator/search.cpp:1: enumerator may not include testing "
            '(#include "testing/oracle.hpp")'])

    def test_engines_may_not_include_each_other(self):
        root = self.tree({"fast-search/sub/deep.hpp": '#include "enumerator/search.hpp"\n'})
        self.assertEqual(self.problems(root), [
            "fast-search/sub/deep.hpp:1: fast-search may not include enumerator "
            '(#include "enumerator/search.hpp")'])

    def test_folder_without_a_line_is_reported(self):
        root = self.tree({"newfolder/a.cpp": '#include "base/x.hpp"\n', "empty/README": ""})
        self.assertEqual(self.problems(root),
                         ['newfolder/: folder has no line under "## Allowed arrows"'])

    def test_list_with_a_cycle_or_an_arrow_between_engines_is_refused(self):
        listing = LIST.replace("base:\n", "base: app\n").replace(
            "enumerator: base", "enumerator: base fast-search")
        problems = self.problems(self.tree({}, listing))
        self.assertIn("the list lets the engine enumerator include the engine fast-search",
                      problems)
        self.assertTrue(any(p.startswith("the list allows the cycle") for p in problems), problems)

    def test_missing_section_is_a_list_error(self):
        root = self.tree({}, "# Architecture\n")
        self.assertEqual(include_arrows.main([root]), 2)


if __name__ == "__main__":
    unittest.main()
