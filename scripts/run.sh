#!/usr/bin/env bash
# Installs the dependencies, builds everything in release mode, then starts
# the plug-in the way the Orvane host does (magic cookie, private socket
# directory, automatic mutual TLS), calls its "between" function with 1, 10
# and 5 and prints the result: true.
#
# Other calls: scripts/run.sh FUNCTION JSON-ARGUMENT...
#   scripts/run.sh ip '"10.0.0.1"'          # true
#   scripts/run.sh regex '"^a+$"' '"aaa"'   # true
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release
if [ $# -eq 0 ]; then set -- between 1 10 5; fi
exec ./build/release/tests/host/zestor-host-call ./build/release/orvane-provider-zestor "$@"
