#!/usr/bin/env bash
# Makes the release files of one version: the one way to release.
#
#   scripts/release.sh [--out DIR] VERSION
#
# VERSION must equal the project version (project(zestor VERSION ...) in
# CMakeLists.txt) and have a section ("## VERSION ...") in CHANGELOG.md.
# Builds the static-amd64 and static-arm64 presets, then writes into DIR
# (default build/release-files):
#
#   orvane-provider-zestor_VERSION_linux_amd64.zip   the executable, LICENSE,
#   orvane-provider-zestor_VERSION_linux_arm64.zip   THIRD_PARTY_NOTICES
#   orvane-provider-zestor_VERSION_manifest.json     the plug-in protocol versions
#   orvane-provider-zestor_VERSION_SHA256SUMS        sha256sum of the three above
#   orvane-provider-zestor_VERSION_SHA256SUMS.sig    detached gpg signature of the
#                                                    sums, when a key is named
#
# The zips are reproducible: entries, modes and timestamps (the last commit's
# time, or SOURCE_DATE_EPOCH) are fixed, see packaging/reproducible_zip.sh.
#
# Environment:
#   ZESTOR_SIGNING_KEY         gpg key id (or fingerprint) to sign SHA256SUMS
#                              with; unset or empty: no signature
#   ZESTOR_RELEASE_SKIP_BUILD  1: package the trees as they are, without building
#                              (they must be configured by the static presets and
#                              up to date)
#   ZESTOR_RELEASE_BUILD_ROOT  with ZESTOR_RELEASE_SKIP_BUILD=1, the directory
#                              holding static-amd64/ and static-arm64/ (default
#                              build/; the presets always build there)
#   SOURCE_DATE_EPOCH          the zip entries' time (default: the last commit's)
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
name=orvane-provider-zestor
archs=(amd64 arm64)

die() {
  echo "release: $*" >&2
  exit 1
}

out="$root/build/release-files"
version=""
while [ $# -gt 0 ]; do
  case "$1" in
    --out) out="${2:?--out needs a directory}"; shift 2 ;;
    -h | --help) sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//'; exit 0 ;;
    -*) die "unknown option $1" ;;
    *) [ -z "$version" ] || die "one VERSION only"; version="$1"; shift ;;
  esac
done
[ -n "$version" ] || die "usage: scripts/release.sh [--out DIR] VERSION"

# The one source of the version is the project() call.
project_version="$(sed -nE 's/^[[:space:]]*project\([[:space:]]*zestor[[:space:]]+VERSION[[:space:]]+([0-9][0-9.]*).*/\1/p' "$root/CMakeLists.txt" | head -n 1)"
[ -n "$project_version" ] || die "cannot read the project version from $root/CMakeLists.txt"
[ "$version" = "$project_version" ] ||
  die "VERSION $version differs from the project version $project_version in CMakeLists.txt"
grep -qE "^## \[?${version//./\\.}\]?([[:space:]]|$)" "$root/CHANGELOG.md" 2>/dev/null ||
  die "CHANGELOG.md has no section for $version (a line \"## $version - DATE\")"

# Every input must be there before anything is built or written.
for tool in zip sha256sum od; do
  command -v "$tool" >/dev/null || die "$tool is not installed (scripts/install-deps.sh installs it)"
done
if [ -n "${ZESTOR_SIGNING_KEY:-}" ]; then
  command -v gpg >/dev/null || die "ZESTOR_SIGNING_KEY is set but gpg is not installed"
  gpg --batch --list-secret-keys -- "$ZESTOR_SIGNING_KEY" >/dev/null 2>&1 ||
    die "no secret gpg key $ZESTOR_SIGNING_KEY (ZESTOR_SIGNING_KEY) in ${GNUPGHOME:-~/.gnupg}"
fi
[ -r "$root/LICENSE" ] || die "no LICENSE at $root"

if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH="$(git -C "$root" log -1 --format=%ct)" || die "no commit in $root to date the release by"
fi
export SOURCE_DATE_EPOCH
if [ -n "$(git -C "$root" status --porcelain --untracked-files=no 2>/dev/null)" ]; then
  echo "release: warning: $root has uncommitted changes; the release is not of commit $(git -C "$root" rev-parse --short HEAD)" >&2
fi

build_root="$root/build"
if [ "${ZESTOR_RELEASE_SKIP_BUILD:-}" = 1 ]; then
  build_root="${ZESTOR_RELEASE_BUILD_ROOT:-$build_root}"
else
  for arch in "${archs[@]}"; do
    (cd "$root" && cmake --preset "static-$arch" && cmake --build --preset "static-$arch") ||
      die "the static-$arch build failed"
  done
fi

# The ELF machine of each platform (e_machine, little-endian, at byte 18).
declare -A machine=([amd64]=003e [arm64]=00b7)
for arch in "${archs[@]}"; do
  tree="$build_root/static-$arch"
  exe="$tree/$name"
  [ -f "$exe" ] && [ -x "$exe" ] || die "no executable $exe (build the static-$arch preset)"
  [ -r "$tree/THIRD_PARTY_NOTICES" ] || die "no $tree/THIRD_PARTY_NOTICES beside the executable"
  [ "$(od -An -tx1 -N4 "$exe" | tr -d ' ')" = 7f454c46 ] || die "$exe is not an ELF file"
  got="$(od -An -tx2 -j18 -N2 "$exe" | tr -d ' ')"
  [ "$got" = "${machine[$arch]}" ] || die "$exe has ELF machine 0x$got, not linux_$arch's 0x${machine[$arch]}"
  # A tree configured otherwise would carry "dev" or the dynamic libraries.
  for setting in "ZESTOR_STATIC:[A-Z]+=(ON|TRUE|YES|1)" "ZESTOR_RELEASE_VERSION:[A-Z]+=(ON|TRUE|YES|1)" \
    "CMAKE_PROJECT_VERSION:STATIC=${version//./\\.}"; do
    grep -qxE "$setting" "$tree/CMakeCache.txt" 2>/dev/null ||
      die "$tree is not a static release build of $version (its CMakeCache.txt does not match $setting)"
  done
  # Both are build outputs: nothing may be left to rebuild.
  if [ -f "$tree/build.ninja" ] && command -v ninja >/dev/null; then
    ninja -C "$tree" -n "$name" THIRD_PARTY_NOTICES 2>&1 | grep -q '^ninja: no work to do' ||
      die "$tree is not up to date with the sources (ninja -n has work to do): build the static-$arch preset"
  fi
done

# Written into a staging directory beside OUT, then moved in, so that a
# failure leaves no half-made set behind.
base="${name}_${version}"
mkdir -p "$out"
out="$(cd "$out" && pwd)"
stage="$(mktemp -d "$out/.release.XXXXXX")"
trap 'rm -rf "$stage"' EXIT

files=()
for arch in "${archs[@]}"; do
  tree="$build_root/static-$arch"
  zip_name="${base}_linux_${arch}.zip"
  bash "$root/packaging/reproducible_zip.sh" "$stage/$zip_name" \
    0755 "$name" "$tree/$name" \
    0644 LICENSE "$root/LICENSE" \
    0644 THIRD_PARTY_NOTICES "$tree/THIRD_PARTY_NOTICES" || die "cannot write $zip_name"
  files+=("$zip_name")
done
cp "$root/packaging/manifest.json" "$stage/${base}_manifest.json"
files+=("${base}_manifest.json")

sums="${base}_SHA256SUMS"
mapfile -t files < <(printf '%s\n' "${files[@]}" | LC_ALL=C sort)
(cd "$stage" && sha256sum -- "${files[@]}") >"$stage/$sums"
files+=("$sums")

if [ -n "${ZESTOR_SIGNING_KEY:-}" ]; then
  gpg --batch --yes --local-user "$ZESTOR_SIGNING_KEY" --detach-sign \
    --output "$stage/$sums.sig" "$stage/$sums" || die "gpg could not sign $sums with $ZESTOR_SIGNING_KEY"
  files+=("$sums.sig")
fi
chmod 0644 "${files[@]/#/$stage/}"

rm -f -- "$out/${base}_"*
mv -- "${files[@]/#/$stage/}" "$out/"
echo "release: $version written to $out:"
printf '  %s\n' "${files[@]}"
