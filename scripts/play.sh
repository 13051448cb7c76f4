#!/usr/bin/env bash
# scripts/play.sh -- installs what building and playing need (no test tools), builds the game, and
# starts it from the pictures' folder.
# Its arguments go to the game (--scale N, --help).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh --play
bash scripts/build.sh --play
cd assets
exec ../build/nubirateo "$@"
