#!/usr/bin/env bash
# Reads the includes of the tree and checks the layering:
#   common -> engine -> store -> batch -> windows/painting -> windows/platform -> windows/design
#   -> windows/records -> windows/shell
# A folder includes headers of its own layer and of the layers before it, never of a later one;
# common, engine, store and batch include no Qt header. Tests, benchmarks and fuzz targets may use
# the layer they test and those before it (tests/<layer>; tests/windows and tests/doubles any); the
# Python module the batch library and those before it.
# With the path of a built tessavar-calc it also checks that the program links no Qt, SQLite or NLopt library.
set -euo pipefail
cd "$(dirname "$0")/.."

status=0
grep -rn -E '^#include' --include='*.h' --include='*.cpp' common engine store batch windows tests bench fuzz python |
  LC_ALL=C sort | awk '
  BEGIN {
    n = split("common engine store batch windows/painting windows/platform windows/design windows/records windows/shell", layer, " ")
    qtFree = 4  # the first four layers
    faults = 0
  }
  # Rank (1-based) of a path in the layers, or 0 for a path in none of them.
  function rankOf(path,    i) {
    for (i = 1; i <= n; ++i) if (index(path, layer[i] "/") == 1) return i
    return 0
  }
  # The highest layer a file may include.
  function limitOf(path) {
    if (path ~ /^tests\/common\//) return 1
    if (path ~ /^tests\/engine\//) return 2
    if (path ~ /^tests\/(store|fixtures)\//) return 3
    if (path ~ /^(tests\/(batch|fault)|bench|fuzz|python)\//) return 4
    if (path ~ /^tests\//) return n
    return rankOf(path)
  }
  {
    split($0, part, ":")
    file = part[1]; line = part[2]
    text = substr($0, length(file) + length(line) + 3)
    own = rankOf(file)
    if (text ~ /^#include </) {
      if (own >= 1 && own <= qtFree && text ~ /^#include <Q/) {
        print file ":" line ": a Qt-free layer includes " substr(text, 10); ++faults
      }
      next
    }
    header = text; sub(/^#include "/, "", header); sub(/".*/, "", header)
    rank = rankOf(header)
    if (rank == 0) {
      if (own >= 1) { print file ":" line ": includes \"" header "\", which belongs to no layer"; ++faults }
    } else if (rank > limitOf(file)) {
      print file ":" line ": includes \"" header "\" from " layer[rank] ", a later layer than its own"; ++faults
    }
  }
  END {
    if (faults) { print faults " layering fault(s)"; exit 1 }
  }' || status=1

# It starts as fast as a small program: no Qt, and neither the store's SQLite nor the search's NLopt
# (the sibling programs carry those).
if (($# > 0)) && ldd "$1" | grep -i -E 'libQt|libsqlite|libnlopt'; then
  echo "$1 links Qt, SQLite or NLopt"
  status=1
fi
((status == 0)) && echo "layers kept"
exit "$status"
