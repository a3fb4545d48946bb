#!/usr/bin/env bash
# Start-up of the static release executable against the dynamic release build
# of the same source: interleaved pairs of whole runs (exec, handshake over
# mutual TLS, one CallFunction, Shutdown, exit status 0), pinned to the same
# cores, timed by plugin_bench's session phase.
#
#   bench/startup.sh                    # 100 pairs on cores 0,1
#   BENCH_CPUS=12,13 bench/startup.sh   # other cores
#   BENCH_PAIRS=30 bench/startup.sh     # fewer pairs
#   BENCH_RUNS=3 bench/startup.sh       # the whole comparison three times
#   BENCH_STATIC=PATH                   # static executable (default: build/static-amd64's)
#   BENCH_BUILD_DIR=DIR                 # dynamic release build (default: build/release)
#   BENCH_JOBS=N                        # build jobs (default: nproc)
#
# The static executable is not built here: build it with the static-amd64
# preset first.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BENCH_BUILD_DIR:-$root/build/release}"
static="${BENCH_STATIC:-$root/build/static-amd64/orvane-provider-zestor}"
cpus="${BENCH_CPUS:-0,1}"
pairs="${BENCH_PAIRS:-100}"
runs="${BENCH_RUNS:-1}"

cd "$root"
if [[ ! -x "$static" ]]; then
  echo "startup.sh: no static executable at $static" >&2
  echo "  build it: cmake --preset static-amd64 && cmake --build --preset static-amd64" >&2
  exit 1
fi
cmake --preset release -B "$build" >/dev/null
cmake --build "$build" -j"${BENCH_JOBS:-$(nproc)}" --target orvane-provider-zestor plugin_bench
dynamic="$build/orvane-provider-zestor"

# Each side must be what its name says, or the ratios mean nothing.
needed() { readelf -d "$1" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | tr '\n' ' '; }
static_needs="$(needed "$static")"
dynamic_needs="$(needed "$dynamic")"
if [[ "$static_needs" == *libgrpc* ]]; then
  echo "startup.sh: $static loads gRPC as a shared library: not the static build" >&2
  exit 1
fi
if [[ "$dynamic_needs" != *libgrpc* ]]; then
  echo "startup.sh: $dynamic does not load gRPC as a shared library: not the dynamic build" >&2
  exit 1
fi

echo "machine: $(nproc) cores online, pinned to cores $cpus; $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | xargs); load $(cut -d' ' -f1-3 /proc/loadavg)"
echo "source: $(git log -1 --format='%h %cd' --date=iso 2>/dev/null || echo unknown)"
echo "static:  $(stat -c '%s bytes, built %y' "$static"), needs $static_needs: $static"
echo "dynamic: $(stat -c '%s bytes, built %y' "$dynamic"), needs $(wc -w <<<"$dynamic_needs") shared objects, $(ldd "$dynamic" | grep -c '=>') with theirs: $dynamic"

for ((run = 1; run <= runs; run++)); do
  [[ "$runs" -gt 1 ]] && echo && echo "-- run $run of $runs"
  taskset -c "$cpus" "$build/bench/plugin_bench" --phases startup --sessions "$pairs" \
    --plugin "$static" --baseline "$dynamic"
done
