#!/usr/bin/env bash
# Installs the dependencies, builds everything in release mode, then calls
# the plug-in's "between" function with 1, 10 and 5 through zestor-call,
# which starts the plug-in the way the Orvane host does (magic cookie,
# private socket directory, automatic mutual TLS) and prints the result: true.
#
# Other calls: scripts/run.sh FUNCTION JSON-ARGUMENT...  (or any zestor-call
# command line)
#   scripts/run.sh ip '"10.0.0.1"'          # true
#   scripts/run.sh regex '"^a+$"' '"aaa"'   # true
#   scripts/run.sh list                     # the 36 functions
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release
if [ $# -eq 0 ]; then set -- between 1 10 5; fi
exec ./build/release/zestor-call "$@"
