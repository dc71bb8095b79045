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
include gles2. The bottom folders include only one another, except the files
of core's frame seeking and per-frame states (ENGINE), which also include
state and gl (never a family), and which only the engine itself includes.
Includes known to cross would be listed in KNOWN. Prints every other crossing
and exits 1 when there is one; with --list, prints the include counts per
folder.
Arguments: the folders to read (src/ by default; the generated sources too).
"""
import os
import re
import sys

RANK = {"core": 0, "model": 0, "platform": 0, "state": 1, "gl": 2,
        "egl": 3, "gles1": 3, "gles2": 3, "ext": 3, "gles3": 4, "families": 5}
# The bottom files that keep the tracked states of every frame and seek frames:
# they sit on state and gl, under the families (which they reach through the
# registry), and nothing below them includes them.
ENGINE = {"core/TraceModel.cpp", "core/AnalysisPlayback.h", "core/AnalysisPlayback.cpp",
          "core/AdvancedPlaybackInterface.cpp", "core/RenderTargetReplay.cpp"}
ENGINE_RANK = 2.5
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
                    here = "%s/%s" % (folder, name)
                    there = "%s/%s" % (to, m.group(2))
                    rank = ENGINE_RANK if here in ENGINE else RANK.get(folder, 0)
                    if there in ENGINE:
                        if here in ENGINE or here.endswith(".cpp") and there == here[:-4] + ".h":
                            continue
                    elif folder == to or (to in RANK and (RANK[to] < rank or to in ALSO.get(folder, ()))):
                        continue
                    elif to in RANK and RANK[to] == 0 and rank == 0:
                        continue
                    if (here, there) in KNOWN:
                        continue
                    bad.append("%s includes %s" % (here, there))
    if "--list" in sys.argv:
        for folder in sorted({f for f, _ in counts}):
            print("%-9s %s" % (folder, " ".join("%s:%d" % (t, n) for (f, t), n in sorted(counts.items())
                                                if f == folder)))
    for line in bad:
        print(line)
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
