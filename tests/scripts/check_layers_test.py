"""scripts/check-layers over small trees of its own: a clean one, then one fault at a time."""
import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(__file__), os.pardir, os.pardir, "scripts", "check-layers")

TABLE = """\
hrl_module(base LIBS Qt6::Core)
# a comment (with a parenthesis) between the lines
hrl_module(mid USES base PRIVATE LIBS Qt6::Core)
hrl_module(top USES mid PRIVATE base
           LIBS Qt6::Widgets PRIVATE Qt6::Gui)
"""
BLOCK = "```modules\nbase:\nmid: base\ntop: base mid\n```\n"
FILES = {
    "cmake/HoralithModules.cmake": TABLE,
    "docs/architecture.md": "# Architecture\n\n## Modules\n\n" + BLOCK + "\nMore words.\n",
    "src/base/Base.h": "#include <QString>\n",
    "src/base/Base.cpp": '#include "Base.h"\n#include "ui_Base.h"\n',
    "src/mid/Mid.h": '#include "base/Base.h"\n',
    "src/mid/Mid.cpp": '#include "Mid.h"\n',
    "src/top/clocks/Clock.h": '#include "mid/Mid.h"\n#include "Local.h"\n',
    "src/top/clocks/Local.h": "",
    "src/top/clocks/Clock.cpp": '#include "top/clocks/Clock.h"\n#include "base/Base.h"\n',
    "src/tool/CMakeLists.txt": "",
    "src/tool/main.cpp": '#include "top/clocks/Clock.h"\n',
}


def run(files, *args):
    with tempfile.TemporaryDirectory() as root:
        for path, text in files.items():
            os.makedirs(os.path.dirname(os.path.join(root, path)), exist_ok=True)
            with open(os.path.join(root, path), "w", encoding="utf-8") as f:
                f.write(text)
        return subprocess.run([sys.executable, SCRIPT, "--root", root, *args],
                              capture_output=True, text=True)


class CheckLayers(unittest.TestCase):
    def test_clean_tree_passes_and_prints_its_block(self):
        result = run(FILES)
        self.assertEqual((result.returncode, result.stderr), (0, ""))
        self.assertEqual(run(FILES, "--print").stdout, BLOCK)

    def test_each_fault_is_named(self):
        cases = [
            ("climb and cycle", {"src/base/Base.cpp": '#include "top/clocks/Clock.h"\n'},
             ["base includes top, which comes after it",
              "the includes make a cycle: base -> top -> base"]),
            ("undeclared", {"cmake/HoralithModules.cmake": TABLE.replace("PRIVATE base", "")},
             ["top includes base but does not declare it in cmake/HoralithModules.cmake "
              "(src/top/clocks/Clock.cpp:2)"]),
            ("unused", {"src/mid/Mid.h": ""},
             ["mid declares base in cmake/HoralithModules.cmake but includes nothing of it"]),
            ("private in a header",
             {"src/top/clocks/Clock.h": '#include "mid/Mid.h"\n#include "base/Base.h"\n'},
             ["top declares base PRIVATE but a header includes it (src/top/clocks/Clock.h:2)"]),
            ("public in .cpp only",
             {"src/top/clocks/Clock.h": "",
              "src/top/clocks/Clock.cpp": '#include "mid/Mid.h"\n#include "base/Base.h"\n'},
             ["top declares mid before PRIVATE but only .cpp files include it"]),
            ("undeclared folder", {"src/extra/Extra.cpp": '#include "base/Base.h"\n'},
             ["src/extra/ is not a module"]),
            ("program included",
             {"src/mid/Mid.cpp": '#include "tool/main.h"\n', "src/tool/main.h": ""},
             ["mid includes the program tool (src/mid/Mid.cpp:1)"]),
            ("guide out of date",
             {"docs/architecture.md": "```modules\nbase:\nmid: base\ntop: mid\n```\n"},
             ["differs from the includes; it should read:\n"
              "    base:\n    mid: base\n    top: base mid"]),
            ("no guide block", {"docs/architecture.md": "# Architecture\n"},
             ["docs/architecture.md has no ```modules block"]),
        ]
        for name, changes, messages in cases:
            with self.subTest(name):
                result = run({**FILES, **changes})
                self.assertEqual(result.returncode, 1)
                for message in messages:
                    self.assertIn(message, result.stderr)


if __name__ == "__main__":
    unittest.main()
