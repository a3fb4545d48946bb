#!/usr/bin/env bash
# Builds the release preset and runs every benchmark: the plug-in against the
# floor server (session, sequential calls, throughput, memory) and the logging
# micro-benchmarks. Everything runs pinned to the same cores.
#
#   bench/run.sh                 # full run
#   BENCH_CPUS=2,3 bench/run.sh  # other cores (default: 0,1)
#   BENCH_QUICK=1 bench/run.sh   # fewer sessions and calls, for a smoke run
#   BENCH_JOBS=3 bench/run.sh    # fewer build jobs (default: nproc), on a shared machine
#   BENCH_BUILD_DIR=DIR          # build directory (default: build/release)
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BENCH_BUILD_DIR:-$root/build/release}"
cpus="${BENCH_CPUS:-0,1}"

cd "$root"
cmake --preset release -B "$build" >/dev/null
cmake --build "$build" -j"${BENCH_JOBS:-$(nproc)}" --target orvane-provider-zestor \
  zestor_floor_server plugin_bench logger_bench request_logging_bench text_checks_bench

args=()
if [[ -n "${BENCH_QUICK:-}" ]]; then
  args=(--sessions 6 --calls 2000 --rounds 3 --seconds 0.5 --growth-calls 30000)
fi

echo "machine: $(nproc) cores online, pinned to cores $cpus; $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | xargs)"
taskset -c "$cpus" "$build/bench/plugin_bench" \
  --plugin "$build/orvane-provider-zestor" --floor "$build/bench/zestor_floor_server" "${args[@]}"

echo
echo "== 5. logging micro-benchmarks"
taskset -c "$cpus" "$build/bench/logger_bench" \
  --benchmark_min_time=0.2
taskset -c "$cpus" "$build/bench/request_logging_bench" --benchmark_min_time=0.2

echo
echo "== check functions' own logic (text checks)"
taskset -c "$cpus" "$build/bench/text_checks_bench" --benchmark_min_time=0.2
