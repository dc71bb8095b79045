#!/usr/bin/env python3
"""Generates one family of call classes from its table (src/<folder>/calls.tbl).

Writes into --out-dir, for the family prefix P (Egl, Es2, ...):
  PCallNames.h / PCallNames.cpp     the call-name list and the call traits
  PCalls.h / PCalls.cpp             the leaf classes
  PCallFactory.h / PCallFactory.cpp the factory
  PCallTable.inc                    a description of every record for the tests
  PPlayActions.h / PPlayActions.cpp the player's actions and dispatch (with a play directive)
  PHostEntries.h                    the host-table entry lists (with host directives; into
                                    --host-dir when given)
A table without a factory directive holds only names: it gives PCallNames.*.

The table format is described in tools/README-calls.md.
"""

import argparse
import copy
import os
import re
import sys

ALWAYS_OPEN = 0xFFFFFFFF


class TableError(Exception):
    pass


# ---------------------------------------------------------------- table model

class Item:
    """A member of a call class: the return value or one field."""

    FLAGS = {"twin", "hidden", "withData", "recorded", "isData", "unread",
             "readIfRecorded", "inherited", "after"}

    def __init__(self, field, member, ctype, flags, bare_field, name_kind=None):
        self.field = field            # name given to AddField ("" for the return value)
        self.name_kind = name_kind    # the object-name kind the value holds (name=...)
        self.member = member          # C++ member name
        self.ctype = ctype
        self.flags = flags
        self.bare_field = bare_field  # name of the bare-pointer form when it differs

    def has(self, flag):
        return flag in self.flags

    @property
    def twin_member(self):
        return self.member + "Ptr"


class PlayAction:
    """What the player does for a row: pass the fields to the entry point of the
    same name (some through a mapping function), run a shared action template
    with the entry point, call a hand-written action, or nothing (none)."""

    def __init__(self, kind, maps=None, function=None, text=""):
        self.kind = kind            # "pass", "use", "call" or "none"
        self.maps = maps or {}      # argument position -> mapping function (pass)
        self.function = function    # the template (use) or the hand-written action (call)
        self.text = text            # the cell, for comparing the layouts of one ID


def parse_play(text):
    words = text.split()
    if not words or words == ["-"]:
        return None
    norm = " ".join(words)
    if words[0] == "none":
        if len(words) != 1:
            raise TableError("a play cell 'none' takes nothing after it")
        return PlayAction("none", text=norm)
    if words[0] == "call":
        if len(words) != 2 or not re.match(r"^[A-Za-z_]\w*$", words[1]):
            raise TableError("a play cell 'call' names one action function")
        return PlayAction("call", function=words[1], text=norm)
    if words[0] == "use":
        template = resolve_type("".join(words[1:]))
        if not re.match(r"^[A-Za-z_]\w*(<[\w<>,:]+>)?$", template):
            raise TableError("a play cell 'use' names one action template, as Name<parameters>")
        return PlayAction("use", function=template, text=norm)
    if words[0] != "pass":
        raise TableError("unknown play action %r" % text)
    maps = {}
    for word in words[1:]:
        m = re.match(r"^(\d+)=([A-Za-z_]\w*)$", word)
        if not m:
            raise TableError("cannot read the mapping %r (position=Function)" % word)
        maps[int(m.group(1))] = m.group(2)
    return PlayAction("pass", maps, text=norm)


# The object names a field can hold (name=kind); pass maps each through the
# family's P<Kind>Live function on its way to the driver.
NAME_KINDS = ["program", "shader", "buffer", "texture", "framebuffer", "renderbuffer", "vertexArray",
              "sampler", "query", "sync", "transformFeedback", "fence", "uniform", "attrib"]


def live_function(prefix, kind):
    return "%sLive%s" % (prefix, kind[0].upper() + kind[1:])


class CallClass:
    def __init__(self, call_id, function, version, lo, hi, category, ret, hooks, fields, play=None):
        self.call_id = call_id
        self.function = function
        self.version = version
        self.lo = lo
        self.hi = hi
        self.category = category
        self.ret = ret
        self.hooks = hooks      # list of (kind, name, planned)
        self.fields = fields
        self.play = play        # PlayAction or None

    def items(self):
        return ([self.ret] if self.ret else []) + self.fields


class Family:
    def __init__(self):
        self.prefix = None
        self.base = None
        self.base_header = None
        self.includes = []
        self.factory = None
        self.names_function = None
        self.name_ranges = []
        self.aliases = []       # (lo, hi, function, first): row-less IDs named by another list
        self.alias_lines = []
        self.hook_decls = {}    # hook name -> declaration text
        self.play_header = None # header declaring what the generated actions use
        self.missing = None     # what a pass action gives for a null entry point (missing)
        self.hosts = []         # (list name, [(lo, hi)]): host-table entry lists
        self.traits = {}        # call ID -> set of traits (draws, writes)
        self.trait_lines = {}   # call ID -> line of the directive that first named it
        self.classes = []
        self.names = {}         # call ID -> function name
        self.name_lines = {}    # call ID -> line of its first row
        self.line = 0           # the table line being read

    def class_name(self, cls):
        return "C%s_%s_v%d" % (self.prefix, cls.function, cls.version)


def member_name(field):
    parts = [p for p in re.split(r"[^A-Za-z0-9]+", field) if p]
    if not parts:
        raise TableError("field %r gives no member name" % field)
    head = parts[0][0].lower() + parts[0][1:]
    return "m_" + head + "".join(p[0].upper() + p[1:] for p in parts[1:])


ITEM_RE = re.compile(r'^(?:"(?P<q>[^"]*)"|(?P<n>[A-Za-z_][A-Za-z0-9_]*))'
                     r'(?:=(?P<m>[A-Za-z_][A-Za-z0-9_]*))?:(?P<t>\S+)(?P<f>.*)$')


FLAG_TOKEN = r'[A-Za-z]+(?:="[^"]*"|=[A-Za-z]+)?'


def parse_flags(text, kinds=None):
    flags, bare = set(), None
    for tok in re.findall(FLAG_TOKEN, text):
        if tok.startswith("twin="):
            bare = tok[len('twin="'):-1]
            tok = "twin"
        if tok.startswith("name=") and kinds is not None:
            kind = tok[len("name="):]
            if kind not in NAME_KINDS:
                raise TableError("unknown name kind %r (one of %s)" % (kind, ", ".join(NAME_KINDS)))
            kinds.append(kind)
            continue
        if tok not in Item.FLAGS:
            raise TableError("unknown flag %r" % tok)
        flags.add(tok)
    leftover = re.sub(FLAG_TOKEN, "", text).strip()
    if leftover:
        raise TableError("cannot read flags %r" % text)
    return flags, bare


# Readable names of the scalar types whose API type fixes the type-size index.
TYPE_ALIASES = {
    "EGLint": "TintType<1>", "EGLConfig": "TuintType<4>", "EGLClientBuffer": "TuintType<8>",
    "GLint": "TintType<17>", "GLsizei": "TintType<18>", "GLubyte": "TuintType<19>",
    "GLuint": "TuintType<21>", "GLfloat": "TfloatType<22>", "GLclampf": "TfloatType<23>",
    "GLintptr": "TintType<25>", "GLsizeiptr": "TintType<26>", "EGLImageKHR": "TuintType<28>",
    "GLeglImageOES": "TuintType<29>", "GLint64": "TuintType<30>", "GLuint64": "TuintType<31>",
}
ALIAS_RE = re.compile(r"\b(%s)\b" % "|".join(TYPE_ALIASES))


def resolve_type(text):
    return ALIAS_RE.sub(lambda m: TYPE_ALIASES[m.group(1)], text)


# Plain numbers a hand-written part keeps in the call (never read by the
# generated constructor, never visited; they start at 0).
PLAIN_TYPES = {"u8", "u16", "u32", "u64", "i8", "i16", "i32", "i64", "bool"}


def parse_field(text):
    m = ITEM_RE.match(text.strip())
    if not m:
        raise TableError("cannot read field %r" % text)
    field = m.group("q") if m.group("q") is not None else m.group("n")
    kinds = []
    flags, bare = parse_flags(m.group("f"), kinds)
    if "inherited" in flags:
        # A base's member keeps the base's spelling.
        member = m.group("m") or field
    elif m.group("m"):
        member = m.group("m") if m.group("m").startswith("m_") else "m_" + m.group("m")
    else:
        member = member_name(field)
    if m.group("t") in PLAIN_TYPES and not {"unread", "hidden"} <= flags:
        raise TableError("the plain member %r is neither read nor visited: give it 'unread hidden'" % field)
    return Item(field, member, resolve_type(m.group("t")), flags, bare, kinds[0] if kinds else None)


def parse_return(text):
    text = text.strip()
    if text == "-":
        return None
    ctype, _, rest = text.partition(" ")
    ctype = resolve_type(ctype)
    kinds = []
    flags, bare = parse_flags(rest, kinds)
    if bare or "twin" in flags:
        raise TableError("a return value has no bare-pointer form")
    if kinds and scalar_form(ctype) is None:
        raise TableError("the return value holds a %s name but is a %s" % (kinds[0], ctype))
    return Item("", "m_return", ctype, flags, None, kinds[0] if kinds else None)


def parse_versions(text):
    m = re.match(r"^(\d+)(-(\d+)?)?$", text)
    if not m:
        raise TableError("cannot read versions %r" % text)
    lo = int(m.group(1))
    if m.group(2) is None:
        return lo, lo
    return lo, int(m.group(3)) if m.group(3) else ALWAYS_OPEN


def parse_hooks(text, family):
    hooks = []
    for tok in [t.strip() for t in text.split(",") if t.strip() and t.strip() != "-"]:
        planned = tok.endswith("?")
        tok = tok.rstrip("?")
        kind, _, name = tok.partition(":")
        if not name:
            kind, name = "member", kind
        if kind == "member" and name != "Visit" and name not in family.hook_decls:
            raise TableError("hook %r has no 'hook' line" % name)
        if kind == "member" and name == "Visit":
            kind = "visit"
        if kind not in ("member", "visit", "read", "destroy", "base"):
            raise TableError("unknown hand-written part %r" % tok)
        hooks.append((kind, name, planned))
    # A reading part qualified by a base of the row is that base's own member.
    bases = [h[1] for h in hooks if h[0] == "base"]
    for kind, name, _ in hooks:
        if kind == "read" and "::" in name and name.split("::")[0] not in bases:
            raise TableError("%s is no member of a base of the row" % name)
    return hooks


def parse_table(path):
    fam = Family()
    fam.path = path
    with open(path, encoding="utf-8") as f:
        lines = f.read().splitlines()
    for number, raw in enumerate(lines, 1):
        line = raw.strip()
        if not line or line.startswith("#"):
            continue
        fam.line = number
        try:
            if line.startswith("|"):
                parse_row(fam, [c.strip() for c in line.strip("|").split("|")])
            else:
                parse_directive(fam, line)
        except TableError as e:
            raise TableError("%s:%d: %s" % (path, number, e))
    required = ["prefix", "names_function"]
    if fam.factory is not None:
        required.append("base")
    elif fam.classes:
        raise TableError("%s: class rows need a factory directive" % path)
    for what in required:
        if getattr(fam, what) is None:
            raise TableError("%s: the table names no %s" % (path, what))
    try:
        check_family(fam)
    except TableError as e:
        raise TableError("%s:%s" % (path, e))
    return fam


def parse_directive(fam, line):
    key, _, rest = line.partition(" ")
    rest = rest.strip()
    if key == "family":
        fam.prefix = rest
    elif key == "base":
        fam.base, fam.base_header = rest.split()
    elif key == "include":
        fam.includes.append(rest)
    elif key == "factory":
        fam.factory = rest
    elif key == "names":
        words = rest.split()
        fam.names_function = words[0]
        for r in words[1:]:
            lo, hi = parse_versions(r)
            fam.name_ranges.append((lo, hi))
    elif key == "alias":
        words = rest.split()
        if len(words) != 3 or not re.match(r"^[A-Za-z_]\w*$", words[1]) or not words[2].isdigit():
            raise TableError("alias reads 'alias LO-HI Function FIRST'")
        lo, hi = parse_versions(words[0])
        if hi == ALWAYS_OPEN:
            raise TableError("an alias range is closed")
        fam.aliases.append((lo, hi, words[1], int(words[2])))
        fam.alias_lines.append(fam.line)
    elif key == "play":
        if not rest:
            raise TableError("play names the headers the actions need")
        fam.play_header = rest.split()
    elif key == "missing":
        if not re.match(r"^[A-Za-z_]\w*$", rest):
            raise TableError("missing names one action result")
        fam.missing = rest
    elif key == "host":
        words = rest.split()
        if len(words) < 2 or not re.match(r"^[A-Za-z]\w*$", words[0]):
            raise TableError("host reads 'host List LO-HI ...'")
        ranges = []
        for r in words[1:]:
            lo, hi = parse_versions(r)
            if hi == ALWAYS_OPEN:
                raise TableError("a host range is closed")
            ranges.append((lo, hi))
        if any(h[0] == words[0] for h in fam.hosts):
            raise TableError("host list %s twice" % words[0])
        fam.hosts.append((words[0], ranges, fam.line))
    elif key == "hook":
        name, _, decl = rest.partition(" ")
        fam.hook_decls[name] = decl.strip()
    elif key in TRAITS:
        parse_traits(fam, key, rest)
    else:
        raise TableError("unknown directive %r" % key)


# What a call does to the picture, by ID, for the frame seeking: a draw it
# counts against its draw limit (which writes the framebuffer too) and any
# other call that writes the framebuffer (clears, blits, other draws).
TRAITS = {"draws": ("kCallDraws", "kCallWritesFramebuffer"), "writes": ("kCallWritesFramebuffer",)}


def parse_traits(fam, key, rest):
    if not rest:
        raise TableError("%s lists call IDs and ID ranges" % key)
    for word in rest.split():
        lo, hi = parse_versions(word)
        if hi == ALWAYS_OPEN:
            raise TableError("a %s range is closed" % key)
        for call_id in range(lo, hi + 1):
            fam.traits.setdefault(call_id, set()).add(key)
            fam.trait_lines.setdefault(call_id, fam.line)


def parse_row(fam, cells):
    call_id = int(cells[0])
    m = re.match(r"^(\w+?)_v(\d+)$", cells[1])
    if not m:
        # A name without a class: the call-name list only.
        if len(cells) != 2:
            raise TableError("a row without a layout version holds only the ID and the name")
        fam.names.setdefault(call_id, cells[1])
        fam.name_lines.setdefault(call_id, fam.line)
        return
    function, version = m.group(1), int(m.group(2))
    if len(cells) == 4 and cells[3].startswith("as "):
        add_borrowed_row(fam, call_id, function, version, cells)
        return
    if len(cells) not in (7, 8):
        raise TableError("a class row has 7 columns (8 with a play action), this one %d" % len(cells))
    lo, hi = parse_versions(cells[2])
    category = cells[3]
    if not (category.startswith('"') and category.endswith('"')):
        raise TableError("the category is a quoted text")
    fields = [] if cells[6] == "-" else [parse_field(t) for t in cells[6].split(";")]
    play = parse_play(cells[7]) if len(cells) == 8 else None
    if play and fam.play_header is None:
        raise TableError("a play action needs a play directive")
    if fam.play_header is not None and play is None:
        raise TableError("%s_v%d has no player action (pass, use, call or none)" % (function, version))
    cls = CallClass(call_id, function, version, lo, hi, category[1:-1],
                    parse_return(cells[4]), parse_hooks(cells[5], fam), fields, play)
    if play and play.kind == "pass":
        shown = played_fields(cls)
        for it in shown:
            if scalar_form(it.ctype) is None:
                raise TableError("pass hands on scalars only; %s is a %s" % (it.field, it.ctype))
        for k in play.maps:
            if k >= len(shown):
                raise TableError("mapping of position %d, the call has %d arguments" % (k, len(shown)))
    for it in cls.fields:
        if it.name_kind and scalar_form(it.ctype) is None and not re.match(r"^S(ArrayPtr|Ptr)<", it.ctype):
            raise TableError("%s holds a %s name but is a %s" % (it.field, it.name_kind, it.ctype))
    cls.line = fam.line
    fam.classes.append(cls)
    fam.name_lines.setdefault(call_id, fam.line)
    if fam.names.setdefault(call_id, function) != function:
        raise TableError("ID %d is already named %s" % (call_id, fam.names[call_id]))


# Tables read for their rows, by path; None while one is being read.
BORROWED_TABLES = {}


def add_borrowed_row(fam, call_id, function, version, cells):
    """A class whose category, return value and fields are those of a class row
    of another family's table: | id | function_vN | versions | as <folder> <class_vN> |.
    Its versions are its own; it has no hand-written parts and no play action."""
    words = cells[3].split()
    if len(words) != 3 or not re.match(r"^\w+$", words[1]) or not re.match(r"^\w+_v\d+$", words[2]):
        raise TableError("a borrowed layout reads 'as <folder> <function_vN>'")
    folder, twin_name = words[1], words[2]
    path = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(fam.path)), "..", folder, "calls.tbl"))
    if path not in BORROWED_TABLES:
        if not os.path.exists(path):
            raise TableError("no table %s to borrow %s from" % (path, twin_name))
        BORROWED_TABLES[path] = None
        BORROWED_TABLES[path] = parse_table(path)
    other = BORROWED_TABLES[path]
    if other is None:
        raise TableError("%s borrows from a table that borrows from it" % twin_name)
    twins = [c for c in other.classes if "%s_v%d" % (c.function, c.version) == twin_name]
    if not twins:
        raise TableError("%s has no class row %s" % (path, twin_name))
    twin = twins[0]
    if any(it.has("inherited") for it in twin.items()):
        raise TableError("%s keeps members in a base of its own; its layout cannot be borrowed" % twin_name)
    lo, hi = parse_versions(cells[2])
    fam.classes.append(CallClass(call_id, function, version, lo, hi, twin.category, copy.deepcopy(twin.ret),
                                 [], copy.deepcopy(twin.fields)))
    if fam.names.setdefault(call_id, function) != function:
        raise TableError("ID %d is already named %s" % (call_id, fam.names[call_id]))


def played_fields(cls):
    """The fields a player finds in the field list, in order: those a visit with
    data of a trace recorded with data gives (the return value is not one)."""
    return [it for it in cls.fields if not it.has("hidden")]


def describe_args(args):
    return "(%s)" % ", ".join(t + (" name=" + k if k else "") for t, k in args)


def check_family(fam):
    """Checks across rows; each message begins with the line it is about."""
    played = {}
    for cls in fam.classes:
        if not cls.play:
            continue
        first = played.setdefault(cls.call_id, cls)
        if first is cls:
            continue
        if first.play.text != cls.play.text:
            raise TableError("%d: %s and %s give ID %d different actions" % (
                cls.line, fam.class_name(first), fam.class_name(cls), cls.call_id))
        if cls.play.kind == "pass":
            a = [(it.ctype, it.name_kind) for it in played_fields(first)]
            b = [(it.ctype, it.name_kind) for it in played_fields(cls)]
            if a != b:
                raise TableError("%d: pass over %s and %s, whose arguments differ: %s against %s" % (
                    cls.line, fam.class_name(first), fam.class_name(cls), describe_args(a), describe_args(b)))
    if fam.play_header is not None:
        for call_id, views in view_groups(fam).items():
            play = views[0][1][0].play
            if play.kind == "use" and len(views) > 1:
                raise TableError("%d: use over layouts of ID %d whose arguments differ" % (
                    views[1][1][0].line, call_id))
    by_id = {}
    for cls in fam.classes:
        name = fam.class_name(cls)
        members = set()
        for it in cls.items():
            for mem in [it.member] + ([it.twin_member] if it.has("twin") else []):
                if mem in members:
                    raise TableError("%d: %s: member %s twice" % (cls.line, name, mem))
                members.add(mem)
        for other in by_id.setdefault(cls.call_id, []):
            if cls.lo <= other.hi and other.lo <= cls.hi:
                raise TableError("%d: %s and %s share trace versions" % (cls.line, name, fam.class_name(other)))
        by_id[cls.call_id].append(cls)
    for call_id in fam.names:
        if not any(lo <= call_id <= hi for lo, hi in fam.name_ranges):
            raise TableError("%d: ID %d lies outside the name ranges" % (fam.name_lines[call_id], call_id))
    for list_name, ranges, line in fam.hosts:
        for lo, hi in ranges:
            for call_id in range(lo, hi + 1):
                if call_id not in fam.names:
                    raise TableError("%d: host list %s: ID %d has no name" % (line, list_name, call_id))
    check_traits(fam)
    for i, (lo, hi, function, _) in enumerate(fam.aliases):
        line = fam.alias_lines[i]
        if not any(nlo <= lo and hi <= nhi for nlo, nhi in fam.name_ranges):
            raise TableError("%d: alias %d-%d lies outside one name range" % (line, lo, hi))
        for olo, ohi, _, _ in fam.aliases[:i]:
            if lo <= ohi and olo <= hi:
                raise TableError("%d: aliases %d-%d and %d-%d overlap" % (line, olo, ohi, lo, hi))


def check_traits(fam):
    for call_id in sorted(fam.traits):
        if not any(lo <= call_id <= hi for lo, hi in fam.name_ranges):
            raise TableError("%d: ID %d lies outside the name ranges" % (fam.trait_lines[call_id], call_id))


# ---------------------------------------------------------------- C++ output

HEADER_NOTE = "// Generated by tools/gencalls.py from %s; edit the table, not this file.\n"


def c_string(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def read_statement(it):
    if it.has("unread"):
        return []
    if it.has("twin"):
        return ["    if (recorded)",
                "        trace >> %s;" % it.member,
                "    else",
                "        trace >> %s;" % it.twin_member]
    if it.has("readIfRecorded"):
        return ["    if (recorded)", "        trace >> %s;" % it.member]
    return ["    trace >> %s;" % it.member]


def visit_condition(it):
    conds = []
    if it.has("withData"):
        conds.append("withData")
    if it.has("recorded"):
        conds.append("recorded")
    return " && ".join(conds)


def visit_statements(it):
    data = "true" if it.has("isData") else "false"
    if it.field == "" and it.member == "m_return":
        body = ["info->SetReturn(&m_return);"]
    elif it.has("twin"):
        body = ["if (recorded)",
                "    info->AddField(%s, &%s, %s);" % (c_string(it.field), it.member, data),
                "else",
                "    info->AddField(%s, &%s, %s);" % (c_string(it.bare_field or it.field),
                                                    it.twin_member, data)]
    else:
        body = ["info->AddField(%s, &%s, %s);" % (c_string(it.field), it.member, data)]
    cond = visit_condition(it)
    if cond:
        if len(body) > 1:
            return ["    if (%s) {" % cond] + ["        " + b for b in body] + ["    }"]
        return ["    if (%s)" % cond, "        " + body[0]]
    return ["    " + b for b in body]


def visited(it):
    return not it.has("hidden")


def class_decl(fam, cls):
    name = fam.class_name(cls)
    bases = ["public %s" % h[1] for h in cls.hooks if h[0] == "base"] + ["public %s" % fam.base]
    out = ["class %s : %s" % (name, ", ".join(bases)), "{", "public:",
           "    explicit %s(CTrace& trace);" % name]
    destroy = [h for h in cls.hooks if h[0] == "destroy"]
    if destroy:
        out.append("    ~%s() override;" % name)
    out += ["",
            "    void Visit(CCallInfo* info, bool withData) override;",
            "    const char* GetName() const override { return %s; }" % c_string(cls.function)]
    for kind, hook, planned in cls.hooks:
        if kind == "member":
            if planned:
                out.append("    // %s is not written yet: the %s default applies." % (hook, fam.base))
            else:
                out.append("    %s;" % fam.hook_decls[hook])
    out += ["    virtual unsigned GetId() const { return %d; }" % cls.call_id,
            "    virtual const char* GetCategory() const { return %s; }" % c_string(cls.category)]
    private = ["    void %s(CTrace& trace);" % h[1] for h in cls.hooks if h[0] == "read" and "::" not in h[1]]
    private += ["    void %s();" % h[1] for h in destroy]
    members = [it for it in cls.items() if not it.has("inherited")]
    if members:
        out.append("")
    for it in members:
        init = "{}" if it.ctype in PLAIN_TYPES else ""
        out.append("    %s %s%s;" % (it.ctype, it.member, init))
    twins = [it for it in cls.items() if it.has("twin")]
    if twins:
        out.append("    // The bare recorded pointers of traces recorded without client data.")
        for it in twins:
            out.append("    TPointer %s;" % it.twin_member)
    if private:
        out += ["", "private:"] + private
    out.append("};")
    return out


def class_defs(fam, cls):
    name = fam.class_name(cls)
    items = cls.items()
    out = ["%s::%s(CTrace& trace) : %s(trace)" % (name, name, fam.base), "{"]
    reads = [it for it in items if not it.has("unread")]
    if any(it.has("twin") or it.has("readIfRecorded") for it in reads):
        out.append("    const bool recorded = trace.IsRecordedWithData() != 0;")
    for it in reads:
        out += read_statement(it)
    for kind, hook, _ in cls.hooks:
        if kind == "read":
            out.append("    %s(trace);" % hook)
    out.append("}")
    for kind, hook, _ in cls.hooks:
        if kind == "destroy":
            out += ["", "%s::~%s()" % (name, name), "{", "    %s();" % hook, "}"]
    if any(h[0] == "visit" for h in cls.hooks):
        return out
    shown = [it for it in items if visited(it)]
    ret = [it for it in shown if it is cls.ret]
    fields = [it for it in shown if it is not cls.ret]
    order = (fields + ret) if ret and ret[0].has("after") else (ret + fields)
    out += ["", "void %s::Visit(CCallInfo* info, bool withData)" % name, "{",
            "    %s::Visit(info, withData);" % fam.base]
    if any(it.has("twin") or it.has("recorded") for it in shown):
        out.append("    const bool recorded = m_trace->IsRecordedWithData() != 0;")
    for it in order:
        out += visit_statements(it)
    out.append("}")
    return out


def emit_calls(fam, table_name):
    h = [HEADER_NOTE % table_name, "#pragma once", "", '#include "%s"' % fam.base_header]
    h += ['#include "%s"' % inc for inc in fam.includes]
    h += ['#include "core/Trace.h"', '#include "model/CallInfo.h"', ""]
    cpp = [HEADER_NOTE % table_name, '#include "%s/%sCalls.h"' % (fam.folder, fam.prefix)]
    for cls in fam.classes:
        h += class_decl(fam, cls) + [""]
        cpp += [""] + class_defs(fam, cls)
    return "\n".join(h), "\n".join(cpp) + "\n"


def emit_factory(fam, table_name):
    h = [HEADER_NOTE % table_name, "#pragma once", "", '#include "core/Types.h"',
         '#include "%s/%sCallNames.h"' % (fam.folder, fam.prefix), "",
         "class CApiCall;", "class CTrace;", "",
         "// Builds the call of this ID from the record at the stream position, choosing the",
         "// layout by the trace version; null (nothing read) when none fits.",
         "CApiCall* %s(CTrace& trace, u16 id);" % fam.factory, ""]
    cpp = [HEADER_NOTE % table_name,
           '#include "%s/%sCallFactory.h"' % (fam.folder, fam.prefix), "",
           '#include "%s/%sCalls.h"' % (fam.folder, fam.prefix), "",
           "CApiCall* %s(CTrace& trace, u16 id)" % fam.factory, "{",
           "    const u32 v = trace.m_version;", "    switch (id) {"]
    by_id = {}
    for cls in fam.classes:
        by_id.setdefault(cls.call_id, []).append(cls)
    for call_id in sorted(by_id):
        cpp.append("    case %d:" % call_id)
        for cls in sorted(by_id[call_id], key=lambda c: -c.lo):
            conds = []
            if cls.lo == cls.hi:
                conds.append("v == %d" % cls.lo)
            else:
                if cls.lo > 0:
                    conds.append("v >= %d" % cls.lo)
                if cls.hi != ALWAYS_OPEN:
                    conds.append("v <= %d" % cls.hi)
            if conds:
                cpp.append("        if (%s)" % " && ".join(conds))
                cpp.append("            return new %s(trace);" % fam.class_name(cls))
            else:
                cpp.append("        return new %s(trace);" % fam.class_name(cls))
        cpp.append("        break;")
    cpp += ["    default:", "        break;", "    }", "    return nullptr;", "}", ""]
    return "\n".join(h), "\n".join(cpp)


def alias_of(fam, call_id):
    if call_id in fam.names:
        return None
    for alias in fam.aliases:
        if alias[0] <= call_id <= alias[1]:
            return alias
    return None


def emit_names(fam, table_name):
    h = [HEADER_NOTE % table_name, "#pragma once", "", '#include "core/Types.h"', "",
         "// The function name of a call ID (empty at the range starts), or null outside the ranges.",
         "const char* %s(u32 id);" % fam.names_function, ""]
    cpp = [HEADER_NOTE % table_name,
           '#include "%s/%sCallNames.h"' % (fam.folder, fam.prefix), "", '#include "core/CallFamily.h"', ""]
    others = sorted({a[2] for a in fam.aliases if a[2] != fam.names_function})
    for function in others:
        cpp.append("const char* %s(u32 id);" % function)
    if others:
        cpp.append("")
    for lo, hi in fam.name_ranges:
        cpp.append("static const char* const kNames%d[] = {" % lo)
        for call_id in range(lo, hi + 1):
            alias = alias_of(fam, call_id)
            if alias:
                cpp.append("    nullptr, // %d: %s(%d)" % (call_id, alias[2], call_id - alias[0] + alias[3]))
            else:
                cpp.append("    %s, // %d" % (c_string(fam.names.get(call_id, "")), call_id))
        cpp += ["};", ""]
    cpp += ["const char* %s(u32 id)" % fam.names_function, "{"]
    for lo, hi in fam.name_ranges:
        inside = [a for a in fam.aliases if lo <= a[0] and a[1] <= hi]
        if not inside:
            cpp += ["    if (id >= %d && id <= %d)" % (lo, hi),
                    "        return kNames%d[id - %d];" % (lo, lo)]
            continue
        cpp += ["    if (id >= %d && id <= %d) {" % (lo, hi),
                "        if (const char* name = kNames%d[id - %d])" % (lo, lo),
                "            return name;"]
        for alo, ahi, function, first in inside:
            delta = alo - first
            arg = "id - %d" % delta if delta >= 0 else "id + %d" % -delta
            cpp += ["        if (id >= %d && id <= %d) {" % (alo, ahi),
                    "            const char* name = %s(%s);" % (function, arg),
                    "            return name ? name : \"\";",
                    "        }"]
        cpp += ["        return \"\";", "    }"]
    cpp += ["    return nullptr;", "}", ""]
    return "\n".join(h), "\n".join(cpp)


def traits_function(fam):
    return "Get%sCallTraits" % fam.prefix


def emit_traits(fam):
    """The declaration and the definition of the traits lookup, for the names files."""
    h = ["// The ECallTrait bits of a call ID (core/CallFamily.h): 0 for an ID without any.",
         "u8 %s(u32 id);" % traits_function(fam), ""]
    cpp = ["u8 %s(u32 id)" % traits_function(fam), "{"]
    by_bits = {}
    for call_id in sorted(fam.traits):
        bits = sorted({b for t in fam.traits[call_id] for b in TRAITS[t]})
        by_bits.setdefault(" | ".join(bits), []).append(call_id)
    if by_bits:
        cpp.append("    switch (id) {")
        for bits in sorted(by_bits):
            cpp += ["    case %d:" % call_id for call_id in by_bits[bits]]
            cpp.append("        return %s;" % bits)
        cpp += ["    default:", "        return 0;", "    }"]
    else:
        cpp += ["    (void)id;", "    return 0;"]
    cpp += ["}", ""]
    return h, cpp


def host_macro(list_name):
    return "GX_%s_HOST_ENTRIES" % re.sub(r"(?<=[a-z0-9])(?=[A-Z])", "_", list_name).upper()


def emit_hosts(fam, table_name):
    """One X-macro per host list: X(id, name, type) for every entry in table order,
    typed with the function-pointer type of the Khronos headers."""
    out = [HEADER_NOTE % table_name, "#pragma once", "",
           "// Each list gives X(call ID, entry point, function-pointer type) in host-table order;",
           "// a host table declares and looks up its members from it."]
    for list_name, ranges, _ in fam.hosts:
        out += ["", "#define %s(X) \\" % host_macro(list_name)]
        for lo, hi in ranges:
            for call_id in range(lo, hi + 1):
                name = fam.names[call_id]
                out.append("    X(%d, %s, PFN%sPROC) \\" % (call_id, name, name.upper()))
        out.append("    /* end */")
    return "\n".join(out) + "\n"


def play_rows(fam):
    """One class per call ID with an action (the layouts of an ID share it)."""
    rows = {}
    for cls in fam.classes:
        if cls.play:
            rows.setdefault(cls.call_id, cls)
    return [rows[k] for k in sorted(rows)]


def emit_play_header(fam, table_name):
    p = fam.prefix
    out = [HEADER_NOTE % table_name, "#pragma once", ""]
    out += ['#include "%s"' % h for h in fam.play_header]
    out.append('#include "%s/%sCallArgs.h"' % (fam.folder, p))
    out += ["", "// The hand-written actions the table names; each is defined beside the table."]
    out += call_declarations(fam)
    out += ["", "// The action of a call ID; null for an ID without one, which fails.",
            "%sAction Find%sAction(u16 id);" % (p, p), ""]
    return "\n".join(out)


def call_declarations(fam):
    """The hand-written call actions: each named by one ID takes the view of the
    call (one overload per view of the ID); one named by several IDs is a
    template the play headers declare."""
    p = fam.prefix
    ids = {}
    for cls in play_rows(fam):
        if cls.play.kind == "call":
            ids.setdefault(cls.play.function, []).append(cls.call_id)
    views = view_groups(fam)
    out = []
    for function, call_ids in ids.items():
        if len(call_ids) > 1:
            continue
        for name, _, _ in views[call_ids[0]]:
            out.append("E%sActionResult %s(S%sCallContext& call, const %s& args);" % (p, function, p, name))
    return out


def pass_through_view(fam, cls, name, entry, views):
    """A pass action: the fields read by name from the call's view, names
    through their kind's live-name function."""
    p = fam.prefix
    args = []
    for k, it in enumerate(played_fields(cls)):
        value = "args.%s()" % accessor_name(it.member)
        if k in cls.play.maps:
            value = "%s(%s)" % (cls.play.maps[k], value)
        elif it.name_kind:
            value = "%s(%s)" % (live_function(p, it.name_kind), value)
        args.append(value)
    call = "    %s(%s);" % (entry, ",\n        ".join(args) if len(args) > 2 else ", ".join(args))
    missing = ["    if (!call.host || !%s)" % entry, "        return %s;" % (fam.missing or "k%sReturnFalse" % p)]
    if len(views) == 1:
        body = missing[:]
        if args:
            body.append("    const %s args = %s::From(*call.record->m_call);" % (views[0][0], views[0][0]))
        return ["E%sActionResult %s(S%sCallContext& call)" % (p, name, p), "{"] + body + [
            call, "    return k%sContinue;" % p, "}", ""]
    helper = "Play_%s" % cls.function
    return (["template <typename Args>",
             "E%sActionResult %s(S%sCallContext& call, const Args& args)" % (p, helper, p), "{", call,
             "    return k%sContinue;" % p, "}", "",
             "E%sActionResult %s(S%sCallContext& call)" % (p, name, p), "{"] + missing +
            view_call(fam, views, helper) + ["}", ""])


def emit_play(fam, table_name):
    p = fam.prefix
    out = [HEADER_NOTE % table_name,
           '#include "%s/%sPlayActions.h"' % (fam.folder, p), "",
           '#include "core/TraceModel.h"', '#include "%s/%sCalls.h"' % (fam.folder, p), "",
           "namespace {", ""]
    rows = play_rows(fam)
    views = view_groups(fam)
    actions = {}
    for cls in rows:
        kind = cls.play.kind
        entry = "call.host->%s" % cls.function
        if kind == "none":
            continue
        if kind in ("call", "use"):
            name = ("Use_%s" if kind == "use" else "Call_%s") % cls.function
            out += ["E%sActionResult %s(S%sCallContext& call)" % (p, name, p), "{"]
            out += view_call(fam, views[cls.call_id], cls.play.function, ", " + entry if kind == "use" else "")
            out += ["}", ""]
            actions[cls.call_id] = name
            continue
        name = "Pass_%s" % cls.function
        actions[cls.call_id] = name
        out += pass_through_view(fam, cls, name, entry, views[cls.call_id])
    if rows:
        first, last = rows[0].call_id, rows[-1].call_id
        out += ["// Indexed by call ID - %d." % first,
                "const %sAction kActions[] = {" % p]
        named = {cls.call_id: cls.function for cls in rows}
        for call_id in range(first, last + 1):
            out.append("    %s,  // %d %s" % (actions.get(call_id, "nullptr"), call_id,
                                              named.get(call_id, fam.names.get(call_id, ""))))
        out += ["};", "", "}  // namespace", "",
                "%sAction Find%sAction(u16 id)" % (p, p), "{",
                "    const u32 index = static_cast<u32>(id) - %d;" % first,
                "    return index < sizeof(kActions) / sizeof(kActions[0]) ? kActions[index] : nullptr;",
                "}", ""]
    else:
        out += ["}  // namespace", "", "%sAction Find%sAction(u16) { return nullptr; }" % (p, p), ""]
    return "\n".join(out)


# ------------------------------------------------------- argument views

# Scalar types whose value is exactly a GL or EGL type; the others give the
# value type of their class.
VIEW_SCALARS = {
    "TintType<1>": "EGLint", "TintType<17>": "GLint", "TintType<18>": "GLsizei", "TuintType<21>": "GLuint",
    "TfloatType<22>": "GLfloat", "TfloatType<23>": "GLclampf", "TGLenum": "GLenum", "TGLbitfield": "GLbitfield",
    "TGLBeginMode": "GLenum", "TEGLenum": "EGLenum", "TEGLBoolean": "EGLBoolean",
}
# Arrays of names: GLuint items, or GLenum items where a recorder typed them so.
NAME_ARRAYS = {"SArrayPtr<TuintType<21>,1,1>": "", "SArrayPtr<TGLenum,1,1>": ", TGLenum"}
VIEW_RESERVED = {"recorded", "names", "result", "From"}


def kind_enum(kind):
    return "ENameKind::k%s" % (kind[0].upper() + kind[1:])


def accessor_name(member):
    name = member[2:] if member.startswith("m_") else member
    return name


class ViewField:
    """One accessor of a view: what it is called, what it gives, how it reads."""

    def __init__(self, name, member, ctype, decl, body, guarded):
        self.name, self.member, self.ctype = name, member, ctype
        self.decl, self.body, self.guarded = decl, body, guarded

    def key(self):
        return (self.name, self.member, self.ctype, self.decl, self.guarded)


def view_fields(cls):
    """The accessors of a layout's view, in record order (the return value first)."""
    out = []
    items = ([cls.ret] if cls.ret else []) + cls.fields
    for i, it in enumerate(items):
        name = "result" if it is cls.ret else accessor_name(it.member)
        guarded = it.has("twin") or it.has("recorded")
        ref = "m_" + name + "_"
        read = "gx_view::Held(m_recorded, %s)" % ref if guarded else ref
        wide = it.ctype.startswith("TuintWideType<")
        if it.ctype in PLAIN_TYPES:
            decl, body = it.ctype, ref
        elif it.name_kind and scalar_form(it.ctype) and not wide:
            decl = "TRecordedName<%s>" % kind_enum(it.name_kind)
            body = "%s(%s.GetValue())" % (decl, read)
        elif it.name_kind and it.ctype in NAME_ARRAYS:
            decl = "TRecordedNames<%s%s>" % (kind_enum(it.name_kind), NAME_ARRAYS[it.ctype])
            prev = items[i - 1] if i > 0 and items[i - 1] is not cls.ret else None
            array = read
            if prev is not None and prev.ctype == "TintType<18>" and not prev.name_kind:
                count = "GlBoundedCount(m_%s_.GetValue(), GlItemCount(%s))" % (accessor_name(prev.member), array)
            else:
                count = "GlItemCount(%s)" % array
            body = "%s(%s.m_items, %s)" % (decl, array, count)
        elif scalar_form(it.ctype) and not wide:
            decl = VIEW_SCALARS.get(it.ctype, "auto")
            body = "%s.GetValue()" % read
        else:
            decl, body = it.ctype + "&", read
        out.append(ViewField(name, it.member, it.ctype, decl, body, guarded))
        if it.has("twin"):
            out.append(ViewField(name + "Ptr", it.twin_member, "TPointer", "TPointer&", "m_%sPtr_" % name, False))
    names = [f.name for f in out]
    for f in out:
        if names.count(f.name) > 1 or (f.name in VIEW_RESERVED and f.name != "result") or \
                (f.name == "result" and f.member != "m_return"):
            raise TableError("%d: %s_v%d: the view would give %s() twice" % (cls.line, cls.function, cls.version, f.name))
    arrays = [f for f in out if f.decl.startswith("TRecordedNames<")]
    if len(arrays) == 1:
        out.append(ViewField("names", None, None, arrays[0].decl, arrays[0].name + "()", False))
    return out


def view_groups(fam):
    """Per played call ID (none left out): its views, each with the layouts it
    reads and its accessors. Layouts with the same accessors share one view,
    named for the function; else each view is named for its first layout."""
    by_id = {}
    for cls in fam.classes:
        if cls.play and cls.play.kind != "none":
            by_id.setdefault(cls.call_id, []).append(cls)
    groups = {}
    for call_id, classes in sorted(by_id.items()):
        views = []
        for cls in classes:
            fields = view_fields(cls)
            key = [f.key() for f in fields]
            for v in views:
                if v[2] == key:
                    v[1].append(cls)
                    break
            else:
                views.append([None, [cls], key, fields])
        for v in views:
            v[0] = "S%sArgs_%s" % (fam.prefix, classes[0].function)
            if len(views) > 1:
                v[0] += "_v%d" % v[1][0].version
        groups[call_id] = [(v[0], v[1], v[3]) for v in views]
    return groups


def emit_view(fam, name, classes, fields):
    out = ["// The arguments of %s as the call holds them." % ", ".join(fam.class_name(c) for c in classes),
           "class %s" % name, "{", "public:"]
    for cls in classes:
        out.append("    explicit %s(%s& call) : %s(call, 0) {}" % (name, fam.class_name(cls), name))
    out += ["    // The view of a call of this ID; a call of another class throws std::logic_error.",
            "    static %s From(CApiCall& call)" % name, "    {"]
    for cls in sorted(classes, key=lambda c: -c.lo):
        cn = fam.class_name(cls)
        out += ["        if (%s* layout = gx_view::CallAs<%s>(call))" % (cn, cn),
                "            return %s(*layout);" % name]
    out += ["        gx_view::WrongClass();", "    }", "",
            "    // Whether the trace holds the client data (the fields it alone records).",
            "    bool recorded() const { return m_recorded; }"]
    for f in fields:
        out.append("    %s %s() const { return %s; }" % (f.decl, f.name, f.body))
    held = [f for f in fields if f.member]
    out += ["", "private:", "    template <typename Call>",
            "    %s(Call& call, int)" % name,
            "        : m_recorded(call.m_trace.IsRecordedWithData() != 0)%s" % (
                "".join(", m_%s_(call.%s)" % (f.name, f.member) for f in held)),
            "    {", "    }", "", "    bool m_recorded;"]
    for f in held:
        out.append("    %s& m_%s_;" % (f.ctype if f.ctype not in PLAIN_TYPES else f.ctype, f.name))
    out += ["};", ""]
    return out


def emit_views(fam, table_name):
    body = []
    for call_id, views in view_groups(fam).items():
        for name, classes, fields in views:
            body += emit_view(fam, name, classes, fields)
    text = "\n".join(body)
    apis = [h for h, used in (("EGL/egl.h", re.search(r"\bEGL\w+ \w+\(\) const", text)),
                               ("GLES2/gl2.h", re.search(r"\bGL\w+ \w+\(\) const", text))) if used]
    out = [HEADER_NOTE % table_name, "#pragma once",
           "// The typed argument views: one per call ID (per layout where the layouts of",
           "// an ID differ), reading the fields of the call by name.", ""]
    out += ["#include <%s>" % h for h in apis] + ([""] if apis else [])
    out += ['#include "gl/GlRecordedCounts.h"', '#include "model/ApiCall.h"', '#include "model/RecordedName.h"',
            '#include "%s/%sCalls.h"' % (fam.folder, fam.prefix), ""]
    return "\n".join(out) + "\n" + text


def view_call(fam, views, function, extra=""):
    """The statements that build the call's view and hand it to function."""
    if len(views) == 1:
        return ["    return %s(call, %s::From(*call.record->m_call)%s);" % (function, views[0][0], extra)]
    out = ["    CApiCall& layout = *call.record->m_call;"]
    # The newest layout first: most traces are recent.
    layouts = sorted([(cls, name) for name, classes, _ in views for cls in classes], key=lambda v: -v[0].lo)
    for cls, name in layouts:
        cn = fam.class_name(cls)
        out += ["    if (%s* c = gx_view::CallAs<%s>(layout))" % (cn, cn),
                "        return %s(call, %s(*c)%s);" % (function, name, extra)]
    out.append("    gx_view::WrongClass();")
    return out


# ------------------------------------------------------- test description

# The recorded form of each value type, for the tests that write records: a
# kind, and for scalars and arrays the type-size index and values per item.
NAMED_SCALARS = {
    "TPointer": ("U32", 0), "TEGLintEnum": ("I32", 1), "TEGLBoolean": ("U32", 2),
    "TEGLenum": ("U32", 3), "TEGLContext": ("U32", 5), "TEGLDisplay": ("U32", 6),
    "TEGLSurface": ("U32", 7), "TEGLNativeDisplayType": ("U32", 9),
    "TGLenum": ("U32", 12), "TGLError": ("U32", 12), "TGLBeginMode": ("U32", 12),
    "TGLBlendFactor": ("U32", 12), "TGLboolean": ("U32", 13), "TGLbitfield": ("U32", 14),
    "TGLfixed": ("I32", 24), "TGLclampx": ("I32", 27),
}
LAYOUTS = {
    "SString": "String", "SDataPtr": "Block", "SImage2D": "Image", "SImage3D": "Image",
    "SEglNativeWindowDesc": "Window", "SEglNativeWindowDesc6": "Window6",
    "SEglNativePixmapDesc": "Pixmap", "SEglSurfaceDesc": "Empty",
    "SEglSurfaceShortDesc": "Empty", "SEglDisplayDesc": "Empty",
}


def scalar_form(ctype):
    if ctype in NAMED_SCALARS:
        return NAMED_SCALARS[ctype]
    m = re.match(r"^T(uint|int|float|uintWide)Type<(\d+)>$", ctype)
    if m:
        return {"uint": "U32", "int": "I32", "float": "F32", "uintWide": "U32"}[m.group(1)], int(m.group(2))
    return None


def recorded_form(ctype):
    """(kind, element kind, type index, values per item) of a value type."""
    s = scalar_form(ctype)
    if s:
        return s[0], "None", s[1], 1
    if ctype == "SEglAttribList":
        ctype = "SArrayPtr<TintType<1>,1,1>"
    m = re.match(r"^S(ArrayPtr|Ptr)<(.+),(\d+),(\d+)>$", ctype)
    if m:
        kind = "Array" if m.group(1) == "ArrayPtr" else "Item"
        elem = scalar_form(m.group(2))
        if elem:
            return kind, elem[0], elem[1], int(m.group(3)) * int(m.group(4))
        if m.group(2) == "SString":
            return kind, "String", 0, int(m.group(3)) * int(m.group(4))
    if ctype in LAYOUTS:
        return LAYOUTS[ctype], "None", 0, 1
    return "Opaque", "None", 0, 1


FLAG_NAMES = [("hidden", "GX_HIDDEN"), ("withData", "GX_WITHDATA"), ("recorded", "GX_RECORDED"),
              ("isData", "GX_ISDATA"), ("twin", "GX_TWIN"), ("unread", "GX_UNREAD"),
              ("readIfRecorded", "GX_READIFRECORDED"), ("after", "GX_AFTER")]

TABLE_PROLOGUE = """\
// A description of every call record of the family, for tests that write one
// record of each class and read it back. Included without GX_CALL defined it
// gives only the flag and kind names. Define the macros, then include:
//   GX_CALL(Class, id, "name", "category", lowest version, highest version, visit hand-written,
//           reading extended by hand)
//   GX_ITEM(Class, member, twin member, "field", "bare field", kind, element kind,
//           type index, values per item, flags)   -- the record items, in record order
//   GX_END(Class)
// The return value is the item with GX_RETURN; twin member is the member itself
// for items without a bare-pointer form.
#ifndef GX_CALL_TABLE_DEFS
#define GX_CALL_TABLE_DEFS
enum GxItemFlag : unsigned {
    GX_RETURN = 1u << 0,
    GX_HIDDEN = 1u << 1,         // read, not visited
    GX_WITHDATA = 1u << 2,       // visited only when Visit is asked for data
    GX_RECORDED = 1u << 3,       // visited only when the trace is recorded with data
    GX_ISDATA = 1u << 4,         // visited with isData true
    GX_TWIN = 1u << 5,           // a bare pointer is read instead without recorded data
    GX_UNREAD = 1u << 6,         // not part of the record
    GX_READIFRECORDED = 1u << 7, // read only when the trace is recorded with data
    GX_AFTER = 1u << 8,          // return value visited after the fields
};
enum class GxKind { None, U32, I32, F32, String, Array, Item, Block, Image, Window, Window6, Pixmap, Empty, Opaque };
#endif
"""


def emit_test_table(fam, table_name):
    out = [HEADER_NOTE % table_name + TABLE_PROLOGUE, "#ifdef GX_CALL"]
    for cls in fam.classes:
        name = fam.class_name(cls)
        hand_visit = "true" if any(h[0] == "visit" for h in cls.hooks) else "false"
        hand_read = "true" if any(h[0] == "read" for h in cls.hooks) else "false"
        out.append("GX_CALL(%s, %d, %s, %s, %du, 0x%Xu, %s, %s)" % (
            name, cls.call_id, c_string(cls.function), c_string(cls.category), cls.lo, cls.hi,
            hand_visit, hand_read))
        # Plain members are no record items: nothing to write or compare.
        for it in [i for i in cls.items() if i.ctype not in PLAIN_TYPES]:
            kind, elem, index, per = recorded_form(it.ctype)
            flags = ["GX_RETURN"] if it is cls.ret else []
            flags += [c for f, c in FLAG_NAMES if it.has(f)]
            twin = it.twin_member if it.has("twin") else it.member
            out.append("GX_ITEM(%s, %s, %s, %s, %s, GxKind::%s, GxKind::%s, %d, %d, %s)" % (
                name, it.member, twin, c_string(it.field), c_string(it.bare_field or it.field),
                kind, elem, index, per, " | ".join(flags) or "0u"))
        out.append("GX_END(%s)" % name)
    out.append("#endif")
    return "\n".join(out) + "\n"


# ---------------------------------------------------------------- main

def write(path, text):
    # An unchanged output keeps its time, so nothing built from it is rebuilt.
    try:
        with open(path, encoding="utf-8") as f:
            if f.read() == text:
                return
    except OSError:
        pass
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("table")
    ap.add_argument("--out-dir", required=True)
    ap.add_argument("--folder", required=True, help="source folder of the family (egl, gles2 ...)")
    ap.add_argument("--prefix", required=True, help="family prefix the table must declare")
    ap.add_argument("--host-dir", help="where the host-table entry lists go (default: the out dir)")
    args = ap.parse_args()
    try:
        fam = parse_table(args.table)
    except TableError as e:
        sys.exit("gencalls: %s" % e)
    if fam.prefix != args.prefix:
        sys.exit("gencalls: %s declares family %s, not %s" % (args.table, fam.prefix, args.prefix))
    fam.folder = args.folder
    table_name = "src/%s/%s" % (args.folder, os.path.basename(args.table))
    os.makedirs(args.out_dir, exist_ok=True)
    base = os.path.join(args.out_dir, fam.prefix)
    h, cpp = emit_names(fam, table_name)
    traits_h, traits_cpp = emit_traits(fam)
    write(base + "CallNames.h", h + "\n".join(traits_h))
    write(base + "CallNames.cpp", cpp + "\n".join(traits_cpp))
    if fam.hosts:
        host_dir = args.host_dir or args.out_dir
        os.makedirs(host_dir, exist_ok=True)
        write(os.path.join(host_dir, fam.prefix + "HostEntries.h"), emit_hosts(fam, table_name))
    if fam.factory is None:
        return
    h, cpp = emit_calls(fam, table_name)
    write(base + "Calls.h", h)
    write(base + "Calls.cpp", cpp)
    h, cpp = emit_factory(fam, table_name)
    write(base + "CallFactory.h", h)
    write(base + "CallFactory.cpp", cpp)
    write(base + "CallTable.inc", emit_test_table(fam, table_name))
    if fam.play_header is not None:
        write(base + "CallArgs.h", emit_views(fam, table_name))
        write(base + "PlayActions.h", emit_play_header(fam, table_name))
        write(base + "PlayActions.cpp", emit_play(fam, table_name))


if __name__ == "__main__":
    main()
