#!/usr/bin/env bash
# Configures (once) and builds the tree into the given build folder. Later runs are incremental.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
type="${2:-Debug}"
shift $(( $# < 2 ? $# : 2 ))
# The precompiled header is shared by every target; ccache may cache what is built with it.
export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros}"
# Further arguments go to the first configure of the folder.
if [ ! -f "$build/build.ninja" ]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="$type" "$@"
fi
cmake --build "$build" --parallel "$(nproc)"
