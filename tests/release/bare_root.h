// BareRoot: a directory laid out as the root of a machine that has nothing
// but one executable and the C library files the dynamic loader needs to
// start it (at their usual paths), an empty /tmp (mode 1777), /dev/null and
// /dev/urandom. No /etc, no /proc, no /usr beyond those library files. A
// process started under chroot into it shows what the executable needs of
// the machine it runs on.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "common/result.h"
#include "tools/host/temp_dir.h"

namespace zestor::release {

// The names that the C library's own files go by; the loader is also
// named by the executable's program interpreter.
bool IsCLibraryFile(const std::string& name);

struct BareRoot {
  host::TempDir dir;
  // The executable's path inside the root ("/" + its file name).
  std::string executable;
  // Every file copied in, as a path inside the root.
  std::vector<std::string> files;
};

// Why a bare root cannot be used by this process, checked by making a
// device node in `scratch_dir` and changing a child's root to it (both need
// root's privileges); nullopt when both work.
std::optional<std::string> WhyNoBareRoot(const std::string& scratch_dir);

// Builds the root for `executable` (a dynamically linked 64-bit ELF file).
// Fails when it needs a shared object that is not a C library file, since
// the root would then hold more than the C library.
zestor::Result<BareRoot> MakeBareRoot(const std::string& executable);

}  // namespace zestor::release
