#!/usr/bin/env bash
# Writes THIRD_PARTY_NOTICES for a statically linked executable from the
# linker's map file (-Wl,-Map=MAP): every archive that gave the link a member
# and every object file the link loaded, outside the build tree, is traced to
# its Debian package, and the notices list per package its name, version, the
# linked files and the package's copyright file, then the text of each licence
# in /usr/share/common-licenses that those copyright files point to.
#
#   third_party_notices.sh [--build-dir DIR] [--source-url URL] [--version V]
#                          [--derived-from FILE]... MAP OUT
#
#   --build-dir   the link's build tree, whose files are the project's own and
#                 are left out (default: the directory holding MAP); relative
#                 paths in the map are inside it too
#   --source-url  where the project's source is, for the relinking notice of
#                 the LGPL libraries (default: $ZESTOR_SOURCE_URL, else "zestor")
#   --version     the project version the executable was built as
#   --derived-from  a file outside the build tree that a build step turned into
#                 something linked from inside it (a cut-down data archive);
#                 traced to its package like the linked files
#
# Fails, writing nothing, when a linked file has no owning package or its
# package has no copyright file: the build must not ship an executable whose
# notices miss a library.
set -euo pipefail

die() {
  echo "third_party_notices: $*" >&2
  exit 1
}

build_dir=""
source_url="${ZESTOR_SOURCE_URL:-zestor}"
version=""
derived=()
while [ $# -gt 0 ]; do
  case "$1" in
    --build-dir) build_dir="${2:?--build-dir needs a directory}"; shift 2 ;;
    --source-url) source_url="${2:?--source-url needs a value}"; shift 2 ;;
    --version) version="${2:?--version needs a value}"; shift 2 ;;
    --derived-from) derived+=("${2:?--derived-from needs a file}"); shift 2 ;;
    --) shift; break ;;
    -*) die "unknown option $1" ;;
    *) break ;;
  esac
done
[ $# -eq 2 ] || die "usage: $0 [--build-dir DIR] [--source-url URL] [--version V] [--derived-from FILE]... MAP OUT"
map="$1"
out="$2"
[ -f "$map" ] || die "no map file $map"
[ -n "$build_dir" ] || build_dir="$(dirname "$map")"
build_dir="$(realpath -- "$build_dir")"

# The linked files, one per line, as the map names them. The first section
# of a GNU ld map lists each archive member the link took, as
# "ARCHIVE(MEMBER)" at the start of a line; objects on the command line
# appear as "LOAD FILE.o" in the memory map.
for file in "${derived[@]}"; do
  [ -f "$file" ] || die "no file $file (--derived-from)"
done
linked="$(
  {
    awk '
      /^Archive member included to satisfy reference/ { members = 1; next }
      /^(As-needed library included|Allocating common symbols|Discarded input sections|Memory Configuration)/ { members = 0 }
      members && match($0, /^[^ \t(]+\.a\(/) { print substr($0, 1, RLENGTH - 1); next }
      /^LOAD [^ ]+\.o$/ { print $2 }
    ' "$map"
    for file in "${derived[@]}"; do
      realpath -- "$file"
    done
  } | LC_ALL=C sort -u
)"
grep -q '^LOAD ' "$map" || die "$map is not a GNU ld map file (no LOAD lines)"

# Keep what lies outside the build tree, resolved to the installed file.
files=()
while IFS= read -r path; do
  [ -n "$path" ] || continue
  case "$path" in
    /*) ;;
    *) continue ;; # relative to the link's directory, the build tree
  esac
  resolved="$(realpath -- "$path" 2>/dev/null)" || die "linked file $path does not exist"
  case "$resolved/" in
    "$build_dir"/*) continue ;;
  esac
  files+=("$resolved")
done <<<"$linked"
[ ${#files[@]} -gt 0 ] || die "$map names no linked file outside $build_dir"
mapfile -t files < <(printf '%s\n' "${files[@]}" | LC_ALL=C sort -u)

# The packages that own each file, from one dpkg query for all of them;
# lines are "pkg[:arch][, pkg2...]: /path".
declare -A owners
while IFS= read -r line; do
  owners["${line#*: }"]="${line%%: /*}"
done < <(dpkg -S "${files[@]}" 2>/dev/null | grep -v '^diversion by ' || true)

# The owners of a file that dpkg knows by another name: with merged /usr it
# may have recorded /lib rather than /usr/lib, or a symlink (the path as the
# map gave it) rather than its target.
owner_by_other_name() { # RESOLVED ORIGINAL
  local candidate found
  for candidate in "${1#/usr}" "$(realpath -s -- "$2")"; do
    found="$(dpkg -S "$candidate" 2>/dev/null | grep -v '^diversion by ' | head -n 1)" || continue
    [ -n "$found" ] && printf '%s\n' "${found%%: /*}" && return 0
  done
  return 1
}

declare -A original
while IFS= read -r path; do
  case "$path" in /*) original["$(realpath -- "$path")"]="$path" ;; esac
done <<<"$linked"
pairs=""
for file in "${files[@]}"; do
  found="${owners[$file]:-}"
  [ -n "$found" ] || found="$(owner_by_other_name "$file" "${original[$file]}")" ||
    die "no Debian package owns $file, linked into the executable (from $map)"
  while IFS= read -r package; do
    pairs+="${package}"$'\t'"${file}"$'\n'
  done < <(sed 's/, /\n/g' <<<"$found")
done
pairs="$(printf '%s' "$pairs" | LC_ALL=C sort -u)"
mapfile -t packages < <(cut -f1 <<<"$pairs" | LC_ALL=C sort -u)

# Each package's copyright file: the doc directory is named without the
# ":arch" of a multiarch package, and may be a symlink to another package's.
declare -A copyright
for package in "${packages[@]}"; do
  file="/usr/share/doc/${package%%:*}/copyright"
  [ -r "$file" ] || die "package $package (of $(grep -P "^\Q$package\E\t" <<<"$pairs" | cut -f2 | head -n 1)) has no copyright file $file"
  copyright["$package"]="$file"
done

# The packages whose copyright names the LGPL, for the relinking notice.
lgpl=()
for package in "${packages[@]}"; do
  if grep -qiE 'Lesser General Public|LGPL' "${copyright[$package]}"; then
    lgpl+=("$package")
  fi
done

# The licence texts the copyright files point to, each once; the LGPL 3 is
# an addition to the GPL 3, so its text comes with it.
mapfile -t licences < <(
  {
    cat "${copyright[@]}" | grep -oE '/usr/share/common-licenses/[A-Za-z0-9.+-]*[A-Za-z0-9+]' || true
  } | sed 's|.*/||' | LC_ALL=C sort -u
)
declare -A licence_files
for name in "${licences[@]}"; do
  [ -r "/usr/share/common-licenses/$name" ] || continue
  licence_files["$(realpath "/usr/share/common-licenses/$name")"]=1
done
if [ -n "${licence_files[/usr/share/common-licenses/LGPL-3]:-}" ] && [ -r /usr/share/common-licenses/GPL-3 ]; then
  licence_files[/usr/share/common-licenses/GPL-3]=1
fi
licence_list=()
if [ ${#licence_files[@]} -gt 0 ]; then
  mapfile -t licence_list < <(printf '%s\n' "${!licence_files[@]}" | LC_ALL=C sort)
fi

# The shared objects the link was given: loaded at run time, not contained.
mapfile -t shared < <(awk '/^LOAD [^ ]+\.so(\.[0-9]+)*$/ { n = split($2, p, "/"); print p[n] }' "$map" | LC_ALL=C sort -u)

rule="================================================================================"
tmp="$(mktemp "${out}.XXXXXX")"
trap 'rm -f "$tmp"' EXIT
{
  echo "THIRD-PARTY NOTICES for orvane-provider-zestor${version:+ $version}"
  echo
  echo "orvane-provider-zestor is distributed under the Mozilla Public License 2.0 (the"
  echo "file LICENSE beside this one). The executable is statically linked: besides the"
  echo "project's own code it contains the code of the libraries below, taken from the"
  echo "Debian packages named here. For each package this file gives its version, the"
  echo "files the link took from it and its copyright file, and at the end the full"
  echo "text of every licence those copyright files refer to."
  echo
  if [ ${#shared[@]} -gt 0 ]; then
    echo "Not contained: the shared libraries the link was given, which are loaded, where"
    echo "used, from the machine the executable runs on:"
    echo
    printf '  %s\n' "${shared[@]}"
    echo
  fi
  echo "Packages:"
  for package in "${packages[@]}"; do
    echo "  $package $(dpkg-query -W -f='${Version}' "$package")"
  done
  echo
  if [ ${#lgpl[@]} -gt 0 ]; then
    echo "$rule"
    echo "Libraries under the GNU Lesser General Public License"
    echo "$rule"
    echo
    echo "The copyright files of these packages name the GNU Lesser General Public"
    echo "License (LGPL):"
    echo
    for package in "${lgpl[@]}"; do
      echo "  $package"
    done
    echo
    echo "You may replace them with modified versions and relink the executable. The"
    echo "complete source of orvane-provider-zestor${version:+ $version} is at:"
    echo
    echo "  $source_url"
    echo
    echo "From it the project's object files are rebuilt and linked with the libraries"
    echo "on a Debian 12 machine:"
    echo
    echo "  bash scripts/install-deps.sh"
    echo "  cmake --preset static-amd64 && cmake --build --preset static-amd64"
    echo
    echo "(static-arm64 for linux_arm64). The link takes each library from the file"
    echo "listed below under its package; install your modified library's static archive"
    echo "in its place, or point the build at it, and build again: the new executable is"
    echo "build/static-amd64/orvane-provider-zestor (build/static-arm64/... for arm64)."
    echo
  fi
  for package in "${packages[@]}"; do
    echo "$rule"
    echo "Package: $package"
    echo "Version: $(dpkg-query -W -f='${Version}' "$package")"
    echo "Linked files:"
    grep -P "^\Q$package\E\t" <<<"$pairs" | cut -f2 | sed 's/^/  /'
    echo "Copyright file: ${copyright[$package]}"
    echo "$rule"
    echo
    cat "${copyright[$package]}"
    echo
  done
  for file in "${licence_list[@]}"; do
    echo "$rule"
    echo "Licence text: $file"
    echo "$rule"
    echo
    cat "$file"
    echo
  done
} >"$tmp"
chmod 0644 "$tmp"
mv -- "$tmp" "$out"
trap - EXIT
