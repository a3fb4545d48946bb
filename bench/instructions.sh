#!/usr/bin/env bash
# Instructions per CallFunction under callgrind: the plug-in (default logging,
# so with its records written, and with logging off) and the floor, each for
# the sequential "between" and "regex" calls. The servers run under callgrind,
# the driver (plugin_bench's sequential phase, one round) outside it.
#
# Per call = (instructions of a run with 2N calls - those of a run with N
# calls) / N, for each server and function: start-up, warm-up and Shutdown
# cancel out. "fixed" is what the N-call run spent besides its N + 200 calls
# (200 are the phase's warm-up): start-up and Shutdown.
#
#   bench/instructions.sh                  # N = 2000, pinned to cores 0,1
#   BENCH_CPUS=12,13 bench/instructions.sh
#   BENCH_CALLS=1000 bench/instructions.sh
#   BENCH_BUILD_DIR=DIR                    # release build (default: build/release)
#   BENCH_JOBS=N                           # build jobs (default: nproc)
#   BENCH_KEEP=DIR                         # keep the callgrind files in DIR
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(realpath -m "${BENCH_BUILD_DIR:-$root/build/release}")"
cpus="${BENCH_CPUS:-0,1}"
calls="${BENCH_CALLS:-2000}"

cd "$root"
cmake --preset release -B "$build" >/dev/null
cmake --build "$build" -j"${BENCH_JOBS:-$(nproc)}" --target orvane-provider-zestor \
  zestor_floor_server plugin_bench >/dev/null

work="${BENCH_KEEP:-$(mktemp -d /tmp/zestor-instructions.XXXXXX)}"
mkdir -p "$work"
[[ -z "${BENCH_KEEP:-}" ]] && trap 'rm -rf "$work"' EXIT

# The driver starts servers with only the host's environment, so each run's
# wrappers carry their paths in themselves. One server runs under callgrind
# per driver run, the other two natively: a server waiting for the others'
# calls under callgrind would count its idle wake-ups as well. The plug-in is
# started three ways: once to save the listing answers for the floor (no
# canned directory set yet, never measured), with default logging ("default")
# and with logging off ("off").
wrappers() {
  local dir="$1" measured="$2"
  local cg="valgrind -q --tool=callgrind --callgrind-out-file=$dir/$measured.out"
  local ours_default="" ours_off="" floor=""
  case "$measured" in
    default) ours_default="$cg" ;;
    off) ours_off="$cg" ;;
    floor) floor="$cg" ;;
  esac
  printf '%s\n' '#!/bin/sh' \
    "if [ -z \"\$ZESTOR_FLOOR_CANNED_DIR\" ]; then exec \"$build/orvane-provider-zestor\" \"\$@\"; fi" \
    "if [ -n \"\$OV_LOG_SDK\" ]; then exec $ours_off \"$build/orvane-provider-zestor\" \"\$@\"; fi" \
    "exec $ours_default \"$build/orvane-provider-zestor\" \"\$@\"" >"$dir/ours.sh"
  printf '%s\n' '#!/bin/sh' "exec $floor \"$build/bench/zestor_floor_server\" \"\$@\"" \
    >"$dir/floor.sh"
  chmod +x "$dir/ours.sh" "$dir/floor.sh"
}

# Total instructions of one callgrind file.
total() { sed -n 's/^summary: *//p' "$1"; }

echo "machine: $(nproc) cores online, pinned to cores $cpus; $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | xargs); load $(cut -d' ' -f1-3 /proc/loadavg)"
echo "source: $(git log -1 --format='%h %cd' --date=iso 2>/dev/null || echo unknown)"
echo "N = $calls calls (runs of N and 2N, each after 200 warm-up calls)"
for function in between regex; do
  for n in "$calls" "$((2 * calls))"; do
    for server in default off floor; do
      dir="$work/$function-$n-$server"
      mkdir -p "$dir"
      wrappers "$dir" "$server"
      taskset -c "$cpus" "$build/bench/plugin_bench" --plugin "$dir/ours.sh" \
        --floor "$dir/floor.sh" --phases sequential --functions "$function" --calls "$n" \
        --rounds 1 >"$dir/driver.txt"
    done
  done
done

declare -A name=([default]="ours, default logging" [off]="ours, logging off" [floor]="floor")
declare -A per
printf '\n%-8s %-22s %14s %14s %10s %9s\n' function server "N calls" "2N calls" "per call" fixed
for function in between regex; do
  for server in default off floor; do
    one="$(total "$work/$function-$calls-$server/$server.out")"
    two="$(total "$work/$function-$((2 * calls))-$server/$server.out")"
    per[$function-$server]=$(((two - one) / calls))
    fixed=$((one - (calls + 200) * per[$function-$server]))
    printf '%-8s %-22s %14d %14d %10d %8.1fM\n' "$function" "${name[$server]}" "$one" "$two" \
      "${per[$function-$server]}" "$(awk "BEGIN { print $fixed / 1e6 }")"
  done
done

printf '\ninstructions per CallFunction\n%-22s %10s %10s %10s %14s\n' server between regex mean \
  "mean / floor"
for server in default off floor; do
  mean=$(((per[between-$server] + per[regex-$server]) / 2))
  floor_mean=$(((per[between-floor] + per[regex-floor]) / 2))
  printf '%-22s %10d %10d %10d %14.3f\n' "${name[$server]}" "${per[between-$server]}" \
    "${per[regex-$server]}" "$mean" "$(awk "BEGIN { print $mean / $floor_mean }")"
done
