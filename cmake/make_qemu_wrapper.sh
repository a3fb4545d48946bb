#!/bin/sh
# make_qemu_wrapper.sh OUT BINARY
#
# Writes OUT, an executable script that runs the arm64 program BINARY under
# user-mode qemu with the arguments it is given, so that a test which starts
# "an executable" can start an arm64 build on this machine. Both paths in OUT
# are absolute: the tests start the plug-in with an environment that has no
# PATH. qemu runs without -L: the arm64 loader at /lib/ld-linux-aarch64.so.1
# (libc6:arm64) then finds the arm64 libraries of the machine, the ones the
# program was built against.
set -eu

if [ $# -ne 2 ]; then
  echo "usage: $0 OUT BINARY" >&2
  exit 2
fi
out=$1
binary=$2

qemu=$(command -v qemu-aarch64) || {
  echo "make_qemu_wrapper: qemu-aarch64 not found (Debian package qemu-user)" >&2
  exit 1
}
qemu=$(realpath "$qemu")
if [ ! -f "$binary" ] || [ ! -x "$binary" ]; then
  echo "make_qemu_wrapper: $binary is not an executable file" >&2
  exit 1
fi
binary=$(realpath "$binary")

# Single-quoted for the shell, so that any character of a path survives.
quote() {
  printf "'%s'" "$(printf '%s' "$1" | sed "s/'/'\\\\''/g")"
}

tmp="$out.tmp.$$"
trap 'rm -f "$tmp"' EXIT
{
  echo '#!/bin/sh'
  echo '# Written by cmake/make_qemu_wrapper.sh: runs an arm64 build under qemu.'
  echo "exec $(quote "$qemu") $(quote "$binary") \"\$@\""
} >"$tmp"
chmod 755 "$tmp"
mv -f "$tmp" "$out"
trap - EXIT
