#!/usr/bin/env bash
# Installs every Debian package that building, testing, fuzzing, benchmarking and
# releasing need, for both release platforms (linux_amd64 and the linux_arm64
# cross build). Idempotent: when every package is already present it changes nothing.
set -euo pipefail

# Host (amd64) packages: the build, the tests, the fuzzers, the benchmarks and the
# tools the release step and its tests call.
host_packages=(
  build-essential cmake ninja-build pkg-config git
  libgtest-dev libgmock-dev libbenchmark-dev
  libmpfr-dev libgmp-dev
  libre2-dev libicu-dev libfyaml-dev libssl-dev
  libgrpc++-dev protobuf-compiler-grpc libprotobuf-dev protobuf-compiler
  clang libclang-rt-14-dev
  icu-devtools
  qemu-user
  gnupg zip unzip
  strace binutils file
  python3
)

# The linux_arm64 cross build: Debian's cross compiler (a host program) and the
# arm64 builds of the libraries, whose -dev packages carry the static archives.
# c-ares, zlib and Abseil come in as their dependencies.
arm64_packages=(
  g++-aarch64-linux-gnu binutils-aarch64-linux-gnu
  libgrpc++-dev:arm64 libprotobuf-dev:arm64
  libicu-dev:arm64 libre2-dev:arm64 libfyaml-dev:arm64
  libmpfr-dev:arm64 libgmp-dev:arm64 libssl-dev:arm64
  libc-ares-dev:arm64 zlib1g-dev:arm64 libabsl-dev:arm64
)

host_arch="$(dpkg --print-architecture)"

# Whether NAME[:ARCH] is installed. A name without an architecture means the
# host's build (or an Architecture: all package), never only the arm64 one: the
# -dev libraries are Multi-Arch: same and can be present for arm64 alone.
installed() {
  local name="${1%%:*}" arch="${1#*:}"
  if [ "$arch" = "$1" ]; then arch="$host_arch"; fi
  dpkg-query -W -f='${db:Status-Status} ${Architecture}\n' "$name" 2>/dev/null |
    grep -qE "^installed (${arch}|all)\$"
}

missing=()
for p in "${host_packages[@]}" "${arm64_packages[@]}"; do
  if ! installed "$p"; then missing+=("$p"); fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all packages present"
  exit 0
fi

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
if ! dpkg --print-foreign-architectures | grep -qx arm64; then
  echo "install-deps: adding arm64 as a foreign architecture"
  $sudo dpkg --add-architecture arm64
fi
echo "install-deps: installing ${missing[*]}"
$sudo apt-get update
$sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
