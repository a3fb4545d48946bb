#!/usr/bin/env bash
# The release stage: makes the release with the one release command and tests
# what it made. Run after the dev stage (bash scripts/test.sh dev), whose
# build/dev holds the tests; this script builds nothing but what
# scripts/release.sh builds (build/static-amd64 and build/static-arm64).
#
#   scripts/test-release.sh
#
# Steps, each reported with its time; every step runs even when an earlier one
# failed, and the exit status is non-zero when any failed:
#   release         scripts/release.sh VERSION: both static executables, the
#                   zips, manifest and checksums in build/release-files
#   release-files   packaging/test_release.sh: the release step again, signed
#                   with a throw-away key, and checks of what it writes
#   linkage-amd64,  packaging/check_linkage.sh: each executable's DT_NEEDED
#   linkage-arm64   list and glibc floor
#   amd64           every test labelled executable, against the amd64 release
#                   executable (ZESTOR_TEST_PLUGIN)
#   amd64-release   the tests labelled release (the bare root under chroot;
#                   as root, which CI is: with CI=true they fail, not skip,
#                   without the privilege)
#   arm64-qemu      against the arm64 release executable under qemu-aarch64:
#                   the tests labelled executable but not load, of the
#                   documentation pages' tests only the zestor-call examples
#                   (every function is called there). That covers the
#                   handshake, mutual TLS, Shutdown and the exit status. The
#                   load and fault tests stay amd64-only: their memory bound
#                   would measure qemu's own translation cache, and they are
#                   among the slowest under emulation. The pages' other tests
#                   start a plug-in for each page and check text that does not
#                   depend on the machine; under qemu they would take minutes.
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1
root="$PWD"

status=0
results=()
step() {
  local name="$1"
  shift
  echo "=== ${name}: $*"
  local start=$SECONDS
  if "$@"; then
    results+=("${name}: passed ($((SECONDS - start)) s)")
  else
    results+=("${name}: FAILED ($((SECONDS - start)) s)")
    status=1
  fi
}

version="$(sed -nE 's/^[[:space:]]*project\([[:space:]]*zestor[[:space:]]+VERSION[[:space:]]+([0-9][0-9.]*).*/\1/p' CMakeLists.txt | head -n 1)"
amd64="$root/build/static-amd64/orvane-provider-zestor"
arm64="$root/build/static-arm64/orvane-provider-zestor"

# The tests of build/dev, with the plug-in under test named by $1 and the
# ctest arguments after it; no matching test is a failure, not a pass.
tests_against() {
  local plugin="$1"
  shift
  if [ ! -x "$plugin" ]; then
    echo "no executable at $plugin" >&2
    return 1
  fi
  ZESTOR_TEST_PLUGIN="$plugin" ctest --test-dir build/dev --output-on-failure --no-tests=error \
    --timeout 300 "$@"
}

# The arm64 executable through the qemu launcher that cmake/make_qemu_wrapper.sh
# writes, in a scratch directory of its own.
qemu_tests() {
  local scratch
  scratch="$(mktemp -d)" || return 1
  local wrapper="$scratch/orvane-provider-zestor-arm64"
  local result=0
  if sh cmake/make_qemu_wrapper.sh "$wrapper" "$arm64"; then
    tests_against "$wrapper" -j 2 -L executable -LE load -E '^Pages/' || result=1
    tests_against "$wrapper" -j 2 -L executable -R 'ExamplesPrintWhatThePageShows' || result=1
  else
    result=1
  fi
  rm -rf "$scratch"
  return "$result"
}

if [ ! -d build/dev ]; then
  echo "test-release: build/dev is missing; run the dev stage first (bash scripts/test.sh dev)" >&2
  exit 1
fi

step release bash scripts/release.sh "$version"
step release-files bash packaging/test_release.sh
step linkage-amd64 bash packaging/check_linkage.sh "$amd64" amd64
step linkage-arm64 bash packaging/check_linkage.sh "$arm64" arm64
step amd64 tests_against "$amd64" -j 3 -L executable
step amd64-release tests_against "$amd64" -L release
step arm64-qemu qemu_tests

echo "=== summary"
printf '%s\n' "${results[@]}"
exit "$status"
