# Cross build for linux_arm64 on a Debian amd64 machine (scripts/install-deps.sh
# installs everything named here):
#   cmake -S . -B build/arm64 -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake
#
# The compiler is Debian's aarch64-linux-gnu-g++. The libraries are the arm64
# builds of the Debian packages, installed beside the amd64 ones (Multi-Arch):
# archives and shared objects in /usr/lib/aarch64-linux-gnu, the few
# architecture-dependent headers in /usr/include/aarch64-linux-gnu, the rest in
# the shared /usr/include. There is no separate sysroot: everything sits under
# the machine's own /usr, so the search is kept off the amd64 directories
# instead. The code generators run at build time, so they are the host's
# programs (/usr/bin/protoc, /usr/bin/grpc_cpp_plugin); the arm64 gRPC package's
# CMake config already points its plug-in target there.

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

# The compiler already searches /usr/include/aarch64-linux-gnu and /usr/include,
# and links from /usr/lib/aarch64-linux-gnu after its own C library and
# libstdc++. find_library and find_package take lib/aarch64-linux-gnu under
# /usr from CMAKE_LIBRARY_ARCHITECTURE; the amd64 library directories are
# ignored outright, so that no amd64 library is picked up by mistake.
set(CMAKE_IGNORE_PATH /usr/lib/x86_64-linux-gnu /lib/x86_64-linux-gnu)

# Programs (protoc, grpc_cpp_plugin, pkg-config) come from the host.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)

# pkg-config reads only the arm64 .pc files and the architecture-independent
# ones. PKG_CONFIG_LIBDIR replaces the default search list, which would
# otherwise start with the amd64 directory.
set(ENV{PKG_CONFIG_LIBDIR} "/usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")

# Tests and tools built for arm64 run on this machine under user-mode qemu.
find_program(ZESTOR_QEMU_AARCH64 qemu-aarch64)
if(ZESTOR_QEMU_AARCH64)
  set(CMAKE_CROSSCOMPILING_EMULATOR "${ZESTOR_QEMU_AARCH64}")
endif()
