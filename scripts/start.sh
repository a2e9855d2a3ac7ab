#!/usr/bin/env bash
# Installs what is missing, builds everything and starts the launcher.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" "$root/build-release" RelWithDebInfo
program="$root/build-release/app/VeltraneClient"
if [ ! -x "$program" ]; then
    echo "Built everything. There is no launcher program to start yet: its entry point is still to come."
    exit 0
fi
exec "$program" "$@"
