#!/usr/bin/env bash
# Checks that a release executable runs on any Linux with a recent enough C
# library:
#   - it is an ELF executable for ARCH (amd64 or arm64);
#   - its DT_NEEDED list names only the C library's own files (libc, libm,
#     the dynamic loader) and libgcc_s;
#   - the highest GLIBC_ symbol version it imports is at most the floor
#     (default 2.34; the last argument overrides it, which the self-test uses).
# readelf reads both architectures' files, so the check needs no cross tools.
#   bash packaging/check_linkage.sh EXECUTABLE ARCH [FLOOR]
set -euo pipefail

if [ $# -lt 2 ] || [ $# -gt 3 ]; then
  echo "usage: $0 EXECUTABLE amd64|arm64 [GLIBC_FLOOR]" >&2
  exit 2
fi
exe="$1"
arch="$2"
floor="${3:-2.34}"

case "$arch" in
  amd64) machine="Advanced Micro Devices X86-64"; loader="ld-linux-x86-64.so.2" ;;
  arm64) machine="AArch64"; loader="ld-linux-aarch64.so.1" ;;
  *) echo "check_linkage: unknown architecture $arch" >&2; exit 2 ;;
esac

fail() {
  echo "check_linkage: $exe: $*" >&2
  exit 1
}

[ -f "$exe" ] || fail "no such file"
header="$(readelf -hW "$exe" 2>/dev/null)" || fail "not an ELF file"
got_machine="$(sed -n 's/^ *Machine: *//p' <<<"$header")"
[ "$got_machine" = "$machine" ] || fail "machine is '$got_machine', want '$machine'"

allowed=(libc.so.6 libm.so.6 libgcc_s.so.1 "$loader")
needed="$(readelf -dW "$exe" | sed -n 's/.*(NEEDED).*\[\(.*\)\]$/\1/p')"
[ -n "$needed" ] || fail "no DT_NEEDED entries: not a dynamically linked executable"
while read -r lib; do
  ok=0
  for a in "${allowed[@]}"; do
    if [ "$lib" = "$a" ]; then ok=1; fi
  done
  [ "$ok" -eq 1 ] || fail "needs $lib; only ${allowed[*]} are allowed"
done <<<"$needed"

# Every GLIBC_x.y[.z] version named in the version-needs section.
highest="$(readelf -VW "$exe" | sed -n 's/.*Name: GLIBC_\([0-9.]*\).*/\1/p' | sort -uV | tail -n 1)"
[ -n "$highest" ] || fail "imports no GLIBC_ symbol version"
top="$(printf '%s\n%s\n' "$highest" "$floor" | sort -V | tail -n 1)"
if [ "$top" != "$floor" ]; then
  symbols="$(readelf --dyn-syms -W "$exe" | grep -o "[^ ]*@GLIBC_${highest}\b" | sort -u | tr '\n' ' ')"
  fail "imports GLIBC_$highest, above the floor $floor: $symbols"
fi
echo "check_linkage: $exe: $arch, needs $(tr '\n' ' ' <<<"$needed")glibc $highest (floor $floor)"
