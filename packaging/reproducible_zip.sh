#!/usr/bin/env bash
# Writes a zip archive whose bytes depend only on the entries' names, contents
# and the modes given here: not on the files' timestamps, owners, the umask or
# the order in which they were created on disk.
#
#   reproducible_zip.sh OUT.zip MODE NAME SOURCE [MODE NAME SOURCE]...
#
# Each triple adds SOURCE as the top-level entry NAME with permissions MODE
# (octal, e.g. 0755). Entries are written sorted by name (C locale), every
# timestamp is SOURCE_DATE_EPOCH (default: the time of the last commit of the
# repository this script lives in), read as UTC. `zip -X` leaves out the extra
# fields (Unix uid/gid, extended timestamps), so the archive holds for each
# entry only its name, mode, DOS time and data; -D writes no directory entries.
set -euo pipefail

die() {
  echo "reproducible_zip: $*" >&2
  exit 1
}

[ $# -ge 4 ] && [ $((($# - 1) % 3)) -eq 0 ] || die "usage: $0 OUT.zip MODE NAME SOURCE [MODE NAME SOURCE]..."
command -v zip >/dev/null || die "zip is not installed (scripts/install-deps.sh installs it)"

out="$1"
shift

if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
  SOURCE_DATE_EPOCH="$(git -C "$repo" log -1 --format=%ct 2>/dev/null)" ||
    die "SOURCE_DATE_EPOCH is unset and $repo has no commit to take the time from"
fi
[[ "$SOURCE_DATE_EPOCH" =~ ^[0-9]+$ ]] || die "SOURCE_DATE_EPOCH is not a number of seconds: $SOURCE_DATE_EPOCH"
# A zip entry's DOS time cannot say anything before 1980-01-01.
[ "$SOURCE_DATE_EPOCH" -ge 315532800 ] || die "SOURCE_DATE_EPOCH $SOURCE_DATE_EPOCH is before 1980, which a zip cannot hold"

stage="$(mktemp -d)"
trap 'rm -rf "$stage"' EXIT

names=()
while [ $# -gt 0 ]; do
  mode="$1" name="$2" source="$3"
  shift 3
  [[ "$mode" =~ ^0?[0-7]{3}$ ]] || die "bad mode $mode for $name"
  [[ -n "$name" && "$name" != */* && "$name" != .* ]] || die "entry name must be a plain file name: '$name'"
  [ -f "$source" ] || die "no file $source (for entry $name)"
  [ ! -e "$stage/$name" ] || die "entry $name given twice"
  cp -- "$source" "$stage/$name"
  chmod "$mode" "$stage/$name"
  names+=("$name")
done

mapfile -t names < <(printf '%s\n' "${names[@]}" | LC_ALL=C sort)
(cd "$stage" && touch -h -d "@$SOURCE_DATE_EPOCH" -- "${names[@]}")

# zip adds to an existing archive; start from nothing. It writes into a
# temporary file beside the output, so build in the stage and move it after.
rm -f -- "$out"
(cd "$stage" && TZ=UTC zip -X -D -q -9 .archive.zip -- "${names[@]}") || die "zip failed for $out"
chmod 0644 "$stage/.archive.zip"
mv -- "$stage/.archive.zip" "$out"
