#!/usr/bin/env bash
# Remakes examples/sample.ebk2 from examples/sample-text.txt (the first book of the Analects,
# public domain) with our own book builder, in blocks of 256 bytes so the book has several.
#   examples/make_sample.sh [BUILD_DIR]     (default build/default, configured and built as needed)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build/default}"
[ -f "$build/CMakeCache.txt" ] || cmake --preset default -B "$build" >/dev/null
cmake --build "$build" --target make_book >/dev/null
"$build/tests/make_book" --block-size 256 examples/sample-text.txt examples/sample.ebk2
