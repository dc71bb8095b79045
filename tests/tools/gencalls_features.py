#!/usr/bin/env python3
"""Features of tools/gencalls.py that a family table relies on, checked on
small tables: python3 gencalls_features.py <path to gencalls.py>."""

import os
import subprocess
import sys
import tempfile
import unittest

GENCALLS = None

HEAD = """family Tst
base CTstCall tst/TstCall.h
factory CreateTstCall
names GetTstCallName 1-9
"""


def generate(rows, others=None):
    """Generates the family of HEAD + rows from src/tst/calls.tbl beside the
    tables of `others` ({folder: table text}) in src/<folder>/calls.tbl; gives
    the classes and the factory, or None and the generator's complaint."""
    with tempfile.TemporaryDirectory() as tmp:
        for folder, text in dict(others or {}, tst=HEAD + rows).items():
            os.makedirs(os.path.join(tmp, "src", folder))
            with open(os.path.join(tmp, "src", folder, "calls.tbl"), "w") as f:
                f.write(text)
        table = os.path.join(tmp, "src", "tst", "calls.tbl")
        run = subprocess.run([sys.executable, GENCALLS, table, "--out-dir", tmp, "--folder", "tst",
                              "--prefix", "Tst"], capture_output=True, text=True)
        if run.returncode != 0:
            return None, run.stderr
        code = ""
        for name in ("TstCalls.h", "TstCalls.cpp", "TstCallFactory.cpp"):
            with open(os.path.join(tmp, name)) as f:
                code += f.read()
        return code, run.stderr


class QualifiedReadingPart(unittest.TestCase):
    """read:Base::Name names a member of a base of the row: the class does not
    declare it, and its stream constructor calls it last."""

    def test_the_base_member_is_called_not_declared(self):
        code, err = generate('| 1 | glP_v1 | 1- | "" | - | base:PBase, read:PBase::Init | '
                             'p=m_p:TPointer inherited; s:TintType<17> |\n')
        self.assertIsNotNone(code, err)
        self.assertIn("class CTst_glP_v1 : public PBase, public CTstCall", code)
        self.assertNotIn("void PBase::Init", code)
        self.assertNotIn("void Init(", code)
        ctor = code[code.index("CTst_glP_v1::CTst_glP_v1"):]
        ctor = ctor[:ctor.index("}")]
        self.assertLess(ctor.index("trace >> m_s;"), ctor.index("PBase::Init(trace);"))

    def test_a_qualifier_that_is_no_base_of_the_row_is_an_error(self):
        code, err = generate('| 1 | glP_v1 | 1- | "" | - | read:PBase::Init | s:TintType<17> |\n')
        self.assertIsNone(code)
        self.assertIn("calls.tbl:5: PBase::Init is no member of a base of the row", err)


OTHER = """family Oth
base COthCall oth/OthCall.h
factory CreateOthCall
names GetOthCallName 1-9
hook UpdateState bool UpdateState(COthState* state) override
| 3 | glF_v2 | 2- | "Matrix" | TGLboolean after | UpdateState | x:TGLfixed; m:SPtr<TGLfixed,4,4> |
| 4 | glP_v1 | 1- | "" | - | base:PBase, read:PBase::Init | p=m_p:TPointer inherited |
"""


class BorrowedLayout(unittest.TestCase):
    """| id | class | versions | as <folder> <class> | takes the category, return
    value and fields of another family's class row, with versions of its own
    and none of the row's hand-written parts."""

    def test_the_twin_row_gives_category_return_and_fields(self):
        code, err = generate("| 5 | glFOES_v1 | 8- | as oth glF_v2 |\n", {"oth": OTHER})
        self.assertIsNotNone(code, err)
        self.assertIn("class CTst_glFOES_v1 : public CTstCall", code)
        self.assertIn('GetCategory() const { return "Matrix"; }', code)
        self.assertIn("    TGLboolean m_return;\n    TGLfixed m_x;\n    SPtr<TGLfixed,4,4> m_m;", code)
        self.assertNotIn("UpdateState", code)
        ctor = code[code.index("CTst_glFOES_v1::CTst_glFOES_v1"):]
        self.assertLess(ctor.index("trace >> m_return;"), ctor.index("trace >> m_x;"))
        visit = code[code.index("void CTst_glFOES_v1::Visit"):]
        self.assertLess(visit.index('AddField("m"'), visit.index("SetReturn(&m_return)"))

    def test_the_versions_are_the_rows_own(self):
        code, err = generate("| 5 | glFOES_v1 | 8- | as oth glF_v2 |\n", {"oth": OTHER})
        self.assertIsNotNone(code, err)
        self.assertIn("    case 5:\n        if (v >= 8)\n            return new CTst_glFOES_v1(trace);", code)

    def test_errors(self):
        cases = [
            ("| 5 | glFOES_v1 | 1- | as oth glF_v1 |\n", {"oth": OTHER}, "has no class row glF_v1"),
            ("| 5 | glFOES_v1 | 1- | as none glF_v2 |\n", {}, "to borrow glF_v2 from"),
            ("| 5 | glPOES_v1 | 1- | as oth glP_v1 |\n", {"oth": OTHER}, "its layout cannot be borrowed"),
            ("| 5 | glFOES_v1 | 1- | as oth |\n", {"oth": OTHER}, "'as <folder> <function_vN>'"),
        ]
        for rows, others, message in cases:
            code, err = generate(rows, others)
            self.assertIsNone(code, rows)
            self.assertIn("calls.tbl:5: ", err)
            self.assertIn(message, err)


if __name__ == "__main__":
    GENCALLS = sys.argv.pop(1)
    unittest.main()
