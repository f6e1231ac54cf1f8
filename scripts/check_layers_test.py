#!/usr/bin/env python3
"""The layer check on a small tree of its own: each rule fires, clean code passes."""
import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "check_layers.py")

CLEAN = {
    "src/base/option.cpp": 'int option_get_int(const char* name) { return option_get(name) != 0; }\n',
    "src/eval/eval.cpp": '#include "position/board.h"\n// info lines are the front end\'s.\nint x;\n',
    "src/shell/uci.cpp": '#include "search/search.h"\nvoid f() { option_get_int("Hash"); line("info depth %d"); }\n',
}

CASES = [
    ("an include pointing up", "src/position/board.cpp", '#include "eval/eval.h"\n', "(up)"),
    ("an angle include pointing up", "src/eval/eval.h", "#include <search/search.h>\n", "(up)"),
    ("an option read below the front end", "src/search/hash.cpp", 'int n = option_get_int("Hash");\n',
     "reads an option below the front end"),
    ("UCI text below the front end", "src/search/driver.cpp", 'void f() { send("bestmove %s", m); }\n',
     "UCI text"),
]


def run(files):
    with tempfile.TemporaryDirectory() as root:
        os.makedirs(os.path.join(root, "scripts"))
        with open(SCRIPT) as f, open(os.path.join(root, "scripts", "check_layers.py"), "w") as g:
            g.write(f.read())
        for path, text in files.items():
            full = os.path.join(root, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "w") as f:
                f.write(text)
        p = subprocess.run([sys.executable, os.path.join(root, "scripts", "check_layers.py")],
                           capture_output=True, text=True)
        return p.returncode, p.stderr


class LayerCheck(unittest.TestCase):
    def test_clean_tree_passes(self):
        status, err = run(CLEAN)
        self.assertEqual(status, 0, err)

    def test_each_rule_fires(self):
        for name, path, text, message in CASES:
            with self.subTest(name):
                status, err = run({**CLEAN, path: text})
                self.assertEqual(status, 1)
                self.assertIn(path, err)
                self.assertIn(message, err)


if __name__ == "__main__":
    unittest.main()
