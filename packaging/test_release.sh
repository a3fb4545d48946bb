#!/usr/bin/env bash
# Test of the release step, on trees the static presets have already built
# (build/static-amd64 and build/static-arm64, or ZESTOR_RELEASE_BUILD_ROOT):
#
#   packaging/test_release.sh
#
# Runs scripts/release.sh with ZESTOR_RELEASE_SKIP_BUILD=1 into a scratch
# folder, signing with a throw-away key in a scratch GNUPGHOME, and checks
#   - the signature (gpg --verify), and that it fails for altered sums;
#   - SHA256SUMS: every zip and the manifest listed, sha256sum -c passes;
#   - each zip: exactly the executable (0755, the right ELF machine), LICENSE
#     and THIRD_PARTY_NOTICES (0644), equal to what was packaged;
#   - no absolute path of the source root or the build trees in the
#     executables or the notices;
#   - a second release, unsigned and under another umask, gives the same zips
#     and sums;
#   - the zip writer gives the same bytes for two copies of the same files
#     that differ in timestamps, creation order, umask, owner and time zone;
#   - the refusals: a VERSION other than the project version, or one without
#     a CHANGELOG.md section.
# Builds nothing. Exits non-zero, saying what failed, on any failure.
set -uo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_root="$(realpath -- "${ZESTOR_RELEASE_BUILD_ROOT:-$root/build}")"
name=orvane-provider-zestor
archs=(amd64 arm64)
declare -A machine=([amd64]=003e [arm64]=00b7)

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
fatal() {
  echo "FAIL: $*" >&2
  exit 1
}

for tool in gpg zip unzip sha256sum od; do
  command -v "$tool" >/dev/null || fatal "$tool is not installed (scripts/install-deps.sh installs it)"
done

scratch="$(mktemp -d)"
export GNUPGHOME="$scratch/gnupg"
cleanup() {
  gpgconf --kill gpg-agent >/dev/null 2>&1
  rm -rf "$scratch"
}
trap cleanup EXIT
mkdir -m 0700 "$GNUPGHOME"

version="$(sed -nE 's/^project\(zestor VERSION ([0-9.]+).*/\1/p' "$root/CMakeLists.txt")"
[ -n "$version" ] || fatal "no project version in $root/CMakeLists.txt"
base="${name}_${version}"
sums="${base}_SHA256SUMS"

# --- a signed release of the built trees -----------------------------------
gpg --batch --passphrase '' --quick-gen-key 'Zestor test <test@invalid>' ed25519 sign never \
  >/dev/null 2>&1 || fatal "cannot make a throw-away gpg key in $GNUPGHOME"
key="$(gpg --batch --with-colons --list-secret-keys 2>/dev/null | awk -F: '$1 == "fpr" { print $10; exit }')"
[ -n "$key" ] || fatal "the throw-away gpg key has no fingerprint"

out="$scratch/out"
if ! ZESTOR_SIGNING_KEY="$key" ZESTOR_RELEASE_SKIP_BUILD=1 ZESTOR_RELEASE_BUILD_ROOT="$build_root" \
  bash "$root/scripts/release.sh" --out "$out" "$version" >"$scratch/release.log" 2>&1; then
  cat "$scratch/release.log" >&2
  fatal "scripts/release.sh $version failed on the trees in $build_root"
fi

expected="$(printf '%s\n' "${base}_linux_amd64.zip" "${base}_linux_arm64.zip" \
  "${base}_manifest.json" "$sums" "$sums.sig" | LC_ALL=C sort)"
produced="$(cd "$out" && find . -mindepth 1 -printf '%P\n' | LC_ALL=C sort)"
[ "$produced" = "$expected" ] || fail "the release folder holds [$produced], want [$expected]"

# --- signature and checksums --------------------------------------------------
gpg --batch --verify "$out/$sums.sig" "$out/$sums" >/dev/null 2>&1 ||
  fail "gpg --verify rejects $sums.sig"
{ cat "$out/$sums"; echo "0000000000000000000000000000000000000000000000000000000000000000  extra"; } \
  >"$scratch/altered_sums"
if gpg --batch --verify "$out/$sums.sig" "$scratch/altered_sums" >/dev/null 2>&1; then
  fail "gpg --verify accepts $sums.sig for altered sums"
fi
[ "$(od -An -tx1 -N1 "$out/$sums.sig" | tr -d ' ')" != 2d ] || fail "$sums.sig is ASCII-armoured, not binary"

(cd "$out" && sha256sum --quiet -c "$sums") >&2 || fail "sha256sum -c $sums fails"
listed="$(cd "$out" && for f in "${base}_linux_amd64.zip" "${base}_linux_arm64.zip" "${base}_manifest.json"; do
  sha256sum -- "$f"
done)"
[ "$(cat "$out/$sums")" = "$listed" ] || fail "$sums is [$(cat "$out/$sums")], want [$listed]"

want_manifest=$'{\n  "version": 1,\n  "metadata": {\n    "protocol_versions": ["6.0"]\n  }\n}'
[ "$(cat "$out/${base}_manifest.json")" = "$want_manifest" ] ||
  fail "the manifest is [$(cat "$out/${base}_manifest.json")]"

# --- the zips' contents ----------------------------------------------------------
for arch in "${archs[@]}"; do
  zip="$out/${base}_linux_${arch}.zip"
  tree="$build_root/static-$arch"
  [ -f "$zip" ] || continue
  entries="$(unzip -Z1 "$zip" | LC_ALL=C sort | tr '\n' ' ')"
  [ "$entries" = "LICENSE THIRD_PARTY_NOTICES $name " ] || fail "$(basename "$zip") holds [$entries]"
  modes="$(unzip -Z "$zip" | awk 'NF >= 9 && $2 ~ /^[0-9]/ { print $1, $NF }' | LC_ALL=C sort | tr '\n' ' ')"
  [ "$modes" = "-rw-r--r-- LICENSE -rw-r--r-- THIRD_PARTY_NOTICES -rwxr-xr-x $name " ] ||
    fail "$(basename "$zip") entry modes are [$modes]"
  x="$scratch/unzipped-$arch"
  mkdir "$x" && unzip -q "$zip" -d "$x" || { fail "cannot unpack $(basename "$zip")"; continue; }
  got="$(od -An -tx2 -j18 -N2 "$x/$name" | tr -d ' ')"
  [ "$got" = "${machine[$arch]}" ] || fail "the linux_$arch executable has ELF machine 0x$got, want 0x${machine[$arch]}"
  cmp -s "$x/$name" "$tree/$name" || fail "the linux_$arch executable differs from $tree/$name"
  cmp -s "$x/LICENSE" "$root/LICENSE" || fail "LICENSE in the linux_$arch zip differs from $root/LICENSE"
  cmp -s "$x/THIRD_PARTY_NOTICES" "$tree/THIRD_PARTY_NOTICES" ||
    fail "THIRD_PARTY_NOTICES in the linux_$arch zip differs from the tree's"
  grep -q '^Package: ' "$x/THIRD_PARTY_NOTICES" || fail "the linux_$arch THIRD_PARTY_NOTICES names no package"

  # Build paths stay out of what ships.
  for path in "$root" "$(realpath -- "$tree")"; do
    for file in "$name" THIRD_PARTY_NOTICES; do
      count="$(grep -c -a -F -- "$path" "$x/$file")"
      [ "$count" = 0 ] || fail "$path appears on $count lines of the linux_$arch $file"
    done
  done
done

# --- the same release again: unsigned, another umask ---------------------------
again="$scratch/again"
if (umask 077 && ZESTOR_RELEASE_SKIP_BUILD=1 ZESTOR_RELEASE_BUILD_ROOT="$build_root" \
  env -u ZESTOR_SIGNING_KEY bash "$root/scripts/release.sh" --out "$again" "$version") >/dev/null 2>&1; then
  [ ! -e "$again/$sums.sig" ] || fail "a release without ZESTOR_SIGNING_KEY wrote $sums.sig"
  for f in "${base}_linux_amd64.zip" "${base}_linux_arm64.zip" "${base}_manifest.json" "$sums"; do
    cmp -s "$out/$f" "$again/$f" || fail "a second release of the same trees gives another $f"
  done
else
  fail "scripts/release.sh without a signing key failed"
fi

# --- the zip writer ----------------------------------------------------------------
# Two copies of the same three files: made in opposite orders, under other
# umasks, with other timestamps and (as root) another owner, zipped in
# another time zone.
zipper="$root/packaging/reproducible_zip.sh"
head -c 20000 /dev/urandom >"$scratch/exe.bin"
make_copy() { # DIR UMASK FILE... (in the order given)
  local dir="$1" mask="$2"
  shift 2
  mkdir -p "$dir"
  (
    umask "$mask"
    for f in "$@"; do
      case "$f" in
        exe) cp "$scratch/exe.bin" "$dir/exe" ;;
        LICENSE) printf 'licence text\n' >"$dir/LICENSE" ;;
        NOTICES) seq 1 2000 >"$dir/NOTICES" ;;
      esac
    done
  )
}
make_copy "$scratch/copy1" 022 exe LICENSE NOTICES
make_copy "$scratch/copy2" 077 NOTICES LICENSE exe
chmod 0600 "$scratch/copy2/exe"
touch -d '2001-02-03 04:05:06' "$scratch/copy1/LICENSE"
touch -d '2030-01-01 00:00:00' "$scratch/copy2/exe"
epoch=1700000000 # even: a DOS time holds only even seconds
as_other_user=()
if [ "$(id -u)" = 0 ] && command -v setpriv >/dev/null; then
  chown -R 65534:65534 "$scratch/copy2"
  chmod 0755 "$scratch"
  mkdir -m 0777 "$scratch/nobody-tmp"
  as_other_user=(setpriv --reuid=65534 --regid=65534 --clear-groups env TMPDIR="$scratch/nobody-tmp")
  # The checkout may sit in a folder only root can enter (a clone in a
  # mktemp directory): the other user runs a copy of the writer.
  cp "$zipper" "$scratch/reproducible_zip.sh"
  chmod 0644 "$scratch/reproducible_zip.sh"
fi
zipper_for_other_user="$zipper"
[ ${#as_other_user[@]} -eq 0 ] || zipper_for_other_user="$scratch/reproducible_zip.sh"
SOURCE_DATE_EPOCH=$epoch bash "$zipper" "$scratch/one.zip" \
  0755 exe "$scratch/copy1/exe" 0644 LICENSE "$scratch/copy1/LICENSE" 0644 NOTICES "$scratch/copy1/NOTICES" ||
  fail "the zip writer failed on the first copy"
(umask 077 && export TZ=XYZ-9 SOURCE_DATE_EPOCH=$epoch && "${as_other_user[@]}" bash "$zipper_for_other_user" "$scratch/copy2/two.zip" \
  0644 NOTICES "$scratch/copy2/NOTICES" 0644 LICENSE "$scratch/copy2/LICENSE" 0755 exe "$scratch/copy2/exe") ||
  fail "the zip writer failed on the second copy"
cmp -s "$scratch/one.zip" "$scratch/copy2/two.zip" ||
  fail "two copies of the same files zip to different bytes: $(cmp "$scratch/one.zip" "$scratch/copy2/two.zip" 2>&1)"

# What the equal bytes hold: the files, the given modes, the given time.
stamp="$(TZ=UTC date -d "@$epoch" +%Y%m%d.%H%M%S)"
listing="$(TZ=UTC unzip -Z -T "$scratch/one.zip" | awk 'NF >= 8 && $2 ~ /^[0-9]/ { print $1, $(NF-1), $NF }' | tr '\n' ' ')"
[ "$listing" = "-rw-r--r-- $stamp LICENSE -rw-r--r-- $stamp NOTICES -rwxr-xr-x $stamp exe " ] ||
  fail "the zip writer's entries are [$listing], want the modes given, time $stamp, sorted by name"
mkdir "$scratch/check" && unzip -q "$scratch/one.zip" -d "$scratch/check" &&
  for f in exe LICENSE NOTICES; do cmp -s "$scratch/check/$f" "$scratch/copy1/$f" || fail "zipped $f differs from its source"; done
SOURCE_DATE_EPOCH=$((epoch + 3600)) bash "$zipper" "$scratch/later.zip" \
  0755 exe "$scratch/copy1/exe" 0644 LICENSE "$scratch/copy1/LICENSE" 0644 NOTICES "$scratch/copy1/NOTICES"
! cmp -s "$scratch/one.zip" "$scratch/later.zip" || fail "the zip writer ignores SOURCE_DATE_EPOCH"

# --- refusals -----------------------------------------------------------------------
# In a copy of the files the release reads, with CHANGELOG.md edited per case.
refusal() { # CASE VERSION CHANGELOG_SED MESSAGE
  local label="$1" asked="$2" edit="$3" message="$4" copy="$scratch/refusal"
  rm -rf "$copy"
  mkdir -p "$copy/scripts" "$copy/packaging"
  cp "$root/CMakeLists.txt" "$root/LICENSE" "$copy/"
  sed "$edit" "$root/CHANGELOG.md" >"$copy/CHANGELOG.md"
  cp "$root/scripts/release.sh" "$copy/scripts/"
  cp "$root/packaging/reproducible_zip.sh" "$root/packaging/manifest.json" "$copy/packaging/"
  local status=0
  ZESTOR_RELEASE_SKIP_BUILD=1 ZESTOR_RELEASE_BUILD_ROOT="$build_root" SOURCE_DATE_EPOCH=$epoch \
    bash "$copy/scripts/release.sh" --out "$copy/out" "$asked" >"$copy/log" 2>&1 || status=$?
  if [ "$status" = 0 ]; then
    fail "$label: release.sh $asked was not refused"
  elif ! grep -qF -- "$message" "$copy/log"; then
    fail "$label: release.sh $asked said [$(cat "$copy/log")], want [$message]"
  elif [ -n "$(ls -A "$copy/out" 2>/dev/null)" ]; then
    fail "$label: the refused release wrote $(ls -A "$copy/out")"
  fi
}
v="${version//./\\.}"
refusal "other version" 9.9.9 "" "VERSION 9.9.9 differs from the project version $version"
refusal "version prefix" "${version%.*}" "" "differs from the project version $version"
refusal "no changelog section" "$version" "/^## $v/d" "CHANGELOG.md has no section for $version"
refusal "only a longer version's section" "$version" "s/^## $v/## ${version}1/" \
  "CHANGELOG.md has no section for $version"

if [ "$failures" -gt 0 ]; then
  echo "test_release: $failures check(s) failed" >&2
  exit 1
fi
echo "test_release: all checks passed for $version (trees in $build_root)"
