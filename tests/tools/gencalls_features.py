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


def generate(rows):
    with tempfile.TemporaryDirectory() as tmp:
        table = os.path.join(tmp, "calls.tbl")
        with open(table, "w") as f:
            f.write(HEAD + rows)
        run = subprocess.run([sys.executable, GENCALLS, table, "--out-dir", tmp, "--folder", "tst",
                              "--prefix", "Tst"], capture_output=True, text=True)
        if run.returncode != 0:
            return None, run.stderr
        with open(os.path.join(tmp, "TstCalls.h")) as h, open(os.path.join(tmp, "TstCalls.cpp")) as cpp:
            return h.read() + cpp.read(), run.stderr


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


if __name__ == "__main__":
    GENCALLS = sys.argv.pop(1)
    unittest.main()
