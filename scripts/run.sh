#!/usr/bin/env bash
# Sets everything up and starts the application.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh
exec build/bin/quendra "$@"
