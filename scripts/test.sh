#!/usr/bin/env bash
# Installs the dependencies, configures, builds and runs the test suite.
#   scripts/test.sh                 the dev preset (debug, warnings as errors)
#   scripts/test.sh asan            the same suite under AddressSanitizer + UBSan
#   scripts/test.sh asan-ci         the tests labelled asan-ci under AddressSanitizer + UBSan (CI)
#   scripts/test.sh tsan            the tests labelled tsan, our concurrent code, under ThreadSanitizer
#   scripts/test.sh PRESET ARGS...  passes ARGS to ctest (-L LABEL, -E REGEX, -R REGEX, ...)
# Exits non-zero when the build or any test fails; ctest's summary closes the output.
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-dev}"
shift || true
bash scripts/install-deps.sh
cmake --preset "$preset"
cmake --build --preset "$preset"
ctest --preset "$preset" "$@"
