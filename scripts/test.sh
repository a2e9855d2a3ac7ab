#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test. Needs no display.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
# Line tables are all a failing test's backtrace needs; full debug information makes every
# compile a fifth slower.
"$root/scripts/build.sh" "$root/build" Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1
cd "$root/build"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure --parallel "$(nproc)" --timeout 300
