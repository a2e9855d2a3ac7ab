#!/usr/bin/env bash
# Installs what is missing, builds everything and starts the launcher.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" "$root/build-release" RelWithDebInfo
program="$root/build-release/app/VeltraneClient"
exec "$program" "$@"
