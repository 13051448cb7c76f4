#!/usr/bin/env bash
# scripts/play.sh -- installs what is needed, builds, and starts the game from the pictures' folder.
# Its arguments go to the game (--scale N, --help).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
cd assets
exec ../build/nubirateo "$@"
