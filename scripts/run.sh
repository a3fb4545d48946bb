#!/usr/bin/env bash
# Installs the dependencies, builds everything in release mode and runs the
# plug-in executable (arguments are passed on; default: -h).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release
if [ $# -eq 0 ]; then set -- -h; fi
exec ./build/release/orvane-provider-zestor "$@"
