#!/usr/bin/env python3
"""Checks that the includes of src/ run one way through the layers.

  core, model, platform   the bottom: reaches the families only through the
                          registered family descriptions (core/CallFamily.h)
  state                   the tracked EGL/GL state
  gl                      what every GL family shares: host tables, name maps,
                          buffer and image bookkeeping, restore helpers
  egl, gles1, gles2, ext  the families, side by side
  gles3                   builds on gles2
  families                the list of the registered families

A file may include its own folder and any layer below its own; gles3 may also
include gles2. The bottom folders may include one another, state and gl, but
no family. Includes known to cross would be listed in KNOWN. Prints
every other crossing and exits 1 when there is one; with --list, prints the
include counts per folder.
Arguments: the folders to read (src/ by default; the generated sources too).
"""
import os
import re
import sys

RANK = {"core": 0, "model": 0, "platform": 0, "state": 1, "gl": 2,
        "egl": 3, "gles1": 3, "gles2": 3, "ext": 3, "gles3": 4, "families": 5}
# What the bottom folders must not include.
ABOVE_BOTTOM = 3
ALSO = {"gles3": {"gles2"}}

# Includes known to cross, as (file, included) pairs: none left.
KNOWN = set()

INCLUDE = re.compile(r'^\s*#\s*include\s+"([a-z0-9]+)/([^"]+)"')


def main():
    roots = [a for a in sys.argv[1:] if not a.startswith("-")] or \
        [os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "src")]
    counts = {}
    bad = []
    for src, folder in sorted((r, f) for r in roots for f in os.listdir(r)):
        path = os.path.join(src, folder)
        if not os.path.isdir(path):
            continue
        for name in sorted(os.listdir(path)):
            if not name.endswith((".h", ".cpp", ".inc")):
                continue
            with open(os.path.join(path, name), encoding="utf-8") as f:
                for line in f:
                    m = INCLUDE.match(line)
                    if not m:
                        continue
                    to = m.group(1)
                    counts[(folder, to)] = counts.get((folder, to), 0) + 1
                    if folder == to or (RANK.get(folder, 0) == 0 and RANK.get(to, 0) < ABOVE_BOTTOM):
                        continue
                    if to in RANK and (RANK[to] < RANK[folder] or to in ALSO.get(folder, ())):
                        continue
                    if ("%s/%s" % (folder, name), "%s/%s" % (to, m.group(2))) in KNOWN:
                        continue
                    bad.append("%s/%s includes %s/%s" % (folder, name, to, m.group(2)))
    if "--list" in sys.argv:
        for folder in sorted({f for f, _ in counts}):
            print("%-9s %s" % (folder, " ".join("%s:%d" % (t, n) for (f, t), n in sorted(counts.items())
                                                if f == folder)))
    for line in bad:
        print(line)
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
