#!/usr/bin/env python3
"""Table errors and table-driven output of tools/gencalls.py, on small tables:
python3 gencalls_tables.py <path to gencalls.py>."""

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
PLAY = "play tst/TstActions.h\n"


def generate(text, outputs=("TstCalls.h",)):
    """The generator's outputs (None when it fails) and its error text."""
    with tempfile.TemporaryDirectory() as tmp:
        table = os.path.join(tmp, "calls.tbl")
        with open(table, "w") as f:
            f.write(text)
        run = subprocess.run([sys.executable, GENCALLS, table, "--out-dir", tmp, "--folder", "tst",
                              "--prefix", "Tst"], capture_output=True, text=True)
        if run.returncode != 0:
            return None, run.stderr.replace(table, "calls.tbl")
        texts = {}
        for name in outputs:
            with open(os.path.join(tmp, name)) as f:
                texts[name] = f.read()
        return texts, run.stderr


class TableErrors(unittest.TestCase):
    """Each bad table fails with its file, the line of the fault and the reason."""

    CASES = [
        ("overlapping versions", HEAD,
         '| 1 | glA_v1 | 1-5 | "" | - | - | a:GLint |\n'
         '| 1 | glA_v4 | 4- | "" | - | - | a:GLint; b:GLint |\n',
         "calls.tbl:6: CTst_glA_v4 and CTst_glA_v1 share trace versions"),
        ("an unknown flag", HEAD,
         '| 1 | glA_v1 | 1- | "" | - | - | a:GLint twn |\n',
         "calls.tbl:5: unknown flag 'twn'"),
        ("a row without an action in a played table", HEAD + PLAY,
         '| 1 | glA_v1 | 1- | "" | - | - | a:GLint | pass |\n'
         '| 2 | glB_v1 | 1- | "" | - | - | b:GLint |\n',
         "calls.tbl:7: glB_v1 has no player action (pass, use, call or none)"),
        ("pass over two layouts that disagree", HEAD + PLAY,
         '| 1 | glA_v1 | 1-5 | "" | - | - | a:GLint; b:GLuint | pass |\n'
         '| 1 | glA_v6 | 6- | "" | - | - | a:GLint; b:GLfloat | pass |\n',
         "calls.tbl:7: pass over CTst_glA_v1 and CTst_glA_v6, whose arguments differ: "
         "(TintType<17>, TuintType<21>) against (TintType<17>, TfloatType<22>)"),
        ("pass over two layouts whose names differ in kind", HEAD + PLAY,
         '| 1 | glA_v1 | 1-5 | "" | - | - | a:GLuint name=texture | pass |\n'
         '| 1 | glA_v6 | 6- | "" | - | - | a:GLuint name=buffer | pass |\n',
         "calls.tbl:7: pass over CTst_glA_v1 and CTst_glA_v6, whose arguments differ: "
         "(TuintType<21> name=texture) against (TuintType<21> name=buffer)"),
        ("two layouts with different actions", HEAD + PLAY,
         '| 1 | glA_v1 | 1-5 | "" | - | - | a:GLint | call PlayA |\n'
         '| 1 | glA_v6 | 6- | "" | - | - | a:GLint | pass |\n',
         "calls.tbl:7: CTst_glA_v1 and CTst_glA_v6 give ID 1 different actions"),
        ("an unknown name kind", HEAD,
         '| 1 | glA_v1 | 1- | "" | - | - | t:GLuint name=textures |\n',
         "calls.tbl:5: unknown name kind 'textures'"),
        ("a name kind on a block", HEAD,
         '| 1 | glA_v1 | 1- | "" | - | - | t:SDataPtr name=buffer |\n',
         "calls.tbl:5: t holds a buffer name but is a SDataPtr"),
        ("pass over an array", HEAD + PLAY,
         '| 1 | glA_v1 | 1- | "" | - | - | v:SArrayPtr<GLfloat,1,1> | pass |\n',
         "calls.tbl:6: pass hands on scalars only; v is a SArrayPtr<TfloatType<22>,1,1>"),
        ("an action without a play directive", HEAD,
         '| 1 | glA_v1 | 1- | "" | - | - | a:GLint | pass |\n',
         "calls.tbl:5: a play action needs a play directive"),
        ("an unknown action", HEAD + PLAY,
         '| 1 | glA_v1 | 1- | "" | - | - | a:GLint | skip |\n',
         "calls.tbl:6: unknown play action 'skip'"),
        ("a host list over an unnamed ID", HEAD + "host Tst 1-3\n",
         '| 1 | glA_v1 | 1- | "" | - | - | - |\n| 3 | glC |\n',
         "calls.tbl:5: host list Tst: ID 2 has no name"),
        ("a trait outside the name ranges", HEAD + "writes 2 8-10\n", "",
         "calls.tbl:5: ID 10 lies outside the name ranges"),
        ("an open trait range", HEAD + "draws 3-\n", "",
         "calls.tbl:5: a draws range is closed"),
        ("a trait directive without IDs", HEAD + "writes\n", "",
         "calls.tbl:5: writes lists call IDs and ID ranges"),
    ]

    def test_each_bad_table_gives_its_message(self):
        for what, head, rows, message in self.CASES:
            with self.subTest(what):
                out, err = generate(head + rows)
                self.assertIsNone(out)
                self.assertIn(message, err)

    def test_a_class_only_table_needs_no_actions(self):
        out, err = generate(HEAD + '| 1 | glA_v1 | 1- | "" | - | - | a:GLint |\n')
        self.assertIsNotNone(out, err)


class PlayedTable(unittest.TestCase):
    """What a played table generates: the actions, their declarations and the dispatch."""

    ROWS = ('| 2 | glA_v1 | 1-5 | "" | - | - | t:GLuint name=texture; x:GLclampf | pass |\n'
            '| 2 | glA_v6 | 6- | "" | - | - | t:GLuint name=texture; x:GLclampf; h:GLint hidden | pass |\n'
            '| 3 | glB_v1 | 1- | "" | - | - | n:GLsizei; v:SArrayPtr<GLfloat,2,1> | use TstVector<GLfloat,2> |\n'
            '| 5 | glC_v1 | 1- | "" | - | - | p:TPointer | call PlayTstC |\n'
            '| 6 | glD_v1 | 1- | "" | - | - | - | none |\n')

    def setUp(self):
        out, err = generate(HEAD + PLAY + self.ROWS, ("TstPlayActions.h", "TstPlayActions.cpp", "TstCalls.h"))
        self.assertIsNotNone(out, err)
        self.header, self.code, self.calls = out["TstPlayActions.h"], out["TstPlayActions.cpp"], out["TstCalls.h"]

    def test_pass_maps_the_name_kinds_and_reads_the_aliased_types(self):
        self.assertIn("call.host->glA(TstLiveTexture(args.t()), args.x());", self.code)
        self.assertIn("TfloatType<23> m_x;", self.calls)
        # Layouts whose views differ share one pass body; each is checked, the newest first.
        self.assertLess(self.code.index("return Play_glA(call, STstArgs_glA_v6(*c));"),
                        self.code.index("return Play_glA(call, STstArgs_glA_v1(*c));"))

    def test_use_hands_the_template_the_view_and_its_entry_point(self):
        self.assertIn("return TstVector<TfloatType<22>,2>(call, STstArgs_glB::From(*call.record->m_call), "
                      "call.host->glB);", self.code)

    def test_the_hand_written_action_is_declared(self):
        self.assertIn('#include "tst/TstActions.h"', self.header)
        self.assertIn("ETstActionResult PlayTstC(STstCallContext& call, const STstArgs_glC& args);", self.header)
        self.assertIn("TstAction FindTstAction(u16 id);", self.header)

    def test_the_dispatch_covers_the_ids_in_order(self):
        table = self.code[self.code.index("kActions[] = {"):]
        table = table[:table.index("};")].splitlines()[1:]
        self.assertEqual(["Pass_glA", "Use_glB", "nullptr", "Call_glC", "nullptr"],
                         [line.split(",")[0].strip() for line in table])
        self.assertIn("static_cast<u32>(id) - 2;", self.code)


class ArgumentViews(unittest.TestCase):
    """The typed argument views of a played table and how the call and pass
    actions get them."""

    ROWS = ('| 2 | glA_v1 | 1-5 | "" | TuintType<21> name=program | - | t:GLuint name=texture; x:GLclampf | call PlayA |\n'
            '| 2 | glA_v6 | 6- | "" | TuintType<21> name=program | - | t:GLuint name=texture; x:GLclampf | call PlayA |\n'
            '| 3 | glB_v1 | 1-5 | "" | - | - | n:GLsizei; v:SArrayPtr<GLuint,1,1> name=buffer twin | call PlayB |\n'
            '| 3 | glB_v6 | 6- | "" | - | - | n:GLsizei; v:SArrayPtr<GLuint,1,1> name=buffer twin; h:GLint | call PlayB |\n'
            '| 4 | glC_v1 | 1- | "" | - | - | t:TGLenum; b:GLuint name=buffer | pass |\n'
            '| 5 | glD_v1 | 1- | "" | - | - | a:GLint | call TstAccept |\n'
            '| 6 | glE_v1 | 1- | "" | - | - | b:GLint | call TstAccept |\n')

    def generate(self):
        out, err = generate(HEAD + PLAY + self.ROWS, ("TstCallArgs.h", "TstPlayActions.h", "TstPlayActions.cpp"))
        self.assertIsNotNone(out, err)
        return out["TstCallArgs.h"], out["TstPlayActions.h"], out["TstPlayActions.cpp"]

    def test_layouts_with_the_same_fields_share_a_view_and_others_get_one_each(self):
        views, _, _ = self.generate()
        self.assertIn("class STstArgs_glA\n", views)
        self.assertIn("explicit STstArgs_glA(CTst_glA_v1& call)", views)
        self.assertIn("explicit STstArgs_glA(CTst_glA_v6& call)", views)
        self.assertIn("class STstArgs_glB_v1\n", views)
        self.assertIn("class STstArgs_glB_v6\n", views)

    def test_fields_are_named_typed_and_names_are_recorded_names(self):
        views, _, _ = self.generate()
        self.assertIn("TRecordedName<ENameKind::kTexture> t() const", views)
        self.assertIn("GLclampf x() const", views)
        self.assertIn("TRecordedName<ENameKind::kProgram> result() const", views)
        # A name array is counted by the count before it, and the trace must hold it.
        self.assertIn("TRecordedNames<ENameKind::kBuffer> v() const { return TRecordedNames<ENameKind::kBuffer>("
                      "gx_view::Held(m_recorded, m_v_).m_items, GlBoundedCount(m_n_.GetValue(), "
                      "GlItemCount(gx_view::Held(m_recorded, m_v_))));", views)
        self.assertIn("TPointer& vPtr() const", views)
        self.assertIn("names() const { return v(); }", views)

    def test_a_name_array_recorded_as_enums_keeps_its_item_type(self):
        rows = '| 2 | glA_v1 | 1- | "" | - | - | n:GLsizei; v:SArrayPtr<TGLenum,1,1> name=vertexArray | call PlayA |\n'
        out, err = generate(HEAD + PLAY + rows, ("TstCallArgs.h",))
        self.assertIsNotNone(out, err)
        self.assertIn("TRecordedNames<ENameKind::kVertexArray, TGLenum> v() const { return "
                      "TRecordedNames<ENameKind::kVertexArray, TGLenum>(m_v_.m_items, "
                      "GlBoundedCount(m_n_.GetValue(), GlItemCount(m_v_)));", out["TstCallArgs.h"])

    def test_the_call_actions_take_their_view(self):
        _, header, code = self.generate()
        self.assertIn("ETstActionResult PlayA(STstCallContext& call, const STstArgs_glA& args);", header)
        self.assertIn("ETstActionResult PlayB(STstCallContext& call, const STstArgs_glB_v1& args);", header)
        self.assertIn("ETstActionResult PlayB(STstCallContext& call, const STstArgs_glB_v6& args);", header)
        # An action named by several IDs is a template of the play headers.
        self.assertNotIn("TstAccept(", header)
        self.assertIn("return PlayA(call, STstArgs_glA::From(*call.record->m_call));", code)
        self.assertLess(code.index("gx_view::CallAs<CTst_glB_v6>(layout)"),
                        code.index("gx_view::CallAs<CTst_glB_v1>(layout)"))
        self.assertIn("return PlayB(call, STstArgs_glB_v6(*c));", code)
        self.assertIn("call.host->glC(args.t(), TstLiveBuffer(args.b()));", code)

    def test_use_over_layouts_whose_fields_differ_is_refused(self):
        rows = ('| 2 | glA_v1 | 1-5 | "" | - | - | a:GLint | use TstT |\n'
                '| 2 | glA_v6 | 6- | "" | - | - | a:GLint; b:GLint | use TstT |\n')
        out, err = generate(HEAD + PLAY + rows)
        self.assertIsNone(out)
        self.assertIn("calls.tbl:7: use over layouts of ID 2 whose arguments differ", err)


class MissingEntryResult(unittest.TestCase):
    def test_pass_gives_the_named_result_for_a_null_entry_point(self):
        rows = '| 2 | glA_v1 | 1- | "" | - | - | t:GLuint | pass |\n'
        out, err = generate(HEAD + PLAY + "missing kTstMissing\n" + rows, ("TstPlayActions.cpp",))
        self.assertIsNotNone(out, err)
        self.assertIn("if (!call.host || !call.host->glA)\n        return kTstMissing;", out["TstPlayActions.cpp"])
        out, err = generate(HEAD + PLAY + rows, ("TstPlayActions.cpp",))
        self.assertIn("return kTstReturnFalse;", out["TstPlayActions.cpp"])

    def test_the_result_is_one_name(self):
        out, err = generate(HEAD + PLAY + "missing k Tst\n")
        self.assertIsNone(out)
        self.assertIn("missing names one action result", err)


class CallTraits(unittest.TestCase):
    def test_a_draw_writes_too_and_ids_without_rows_count(self):
        out, err = generate(HEAD + "draws 2-3\nwrites 5 3\n" '| 2 | glA_v1 | 1- | "" | - | - | - |\n',
                            ("TstCallNames.h", "TstCallNames.cpp"))
        self.assertIsNotNone(out, err)
        self.assertIn("u8 GetTstCallTraits(u32 id);", out["TstCallNames.h"])
        text = out["TstCallNames.cpp"]
        body = text[text.index("u8 GetTstCallTraits(u32 id)"):]
        self.assertIn("    case 2:\n    case 3:\n        return kCallDraws | kCallWritesFramebuffer;", body)
        self.assertIn("    case 5:\n        return kCallWritesFramebuffer;", body)
        self.assertIn("    default:\n        return 0;", body)

    def test_a_table_without_traits_answers_none(self):
        out, err = generate(HEAD, ("TstCallNames.cpp",))
        self.assertIsNotNone(out, err)
        self.assertIn("u8 GetTstCallTraits(u32 id)\n{\n    (void)id;\n    return 0;\n}", out["TstCallNames.cpp"])


class HostEntries(unittest.TestCase):
    def test_the_lists_follow_their_ranges_in_the_order_given(self):
        out, err = generate(HEAD + "host TstExt 3-3 1-2\n"
                            '| 1 | glA_v1 | 1- | "" | - | - | - |\n| 2 | eglB |\n| 3 | glC |\n',
                            ("TstHostEntries.h",))
        self.assertIsNotNone(out, err)
        text = out["TstHostEntries.h"]
        self.assertIn("#define GX_TST_EXT_HOST_ENTRIES(X)", text)
        body = text[text.index("GX_TST_EXT_HOST_ENTRIES"):]
        self.assertLess(body.index("X(3, glC, PFNGLCPROC)"), body.index("X(1, glA, PFNGLAPROC)"))
        self.assertLess(body.index("X(1, glA, PFNGLAPROC)"), body.index("X(2, eglB, PFNEGLBPROC)"))


if __name__ == "__main__":
    GENCALLS = sys.argv.pop(1)
    unittest.main()
