// ElfDependencies: what the dynamic loader must find before a 64-bit
// little-endian ELF executable can run: its program interpreter (PT_INTERP)
// and the shared objects its dynamic section names (DT_NEEDED).
#pragma once

#include <string>
#include <vector>

#include "common/result.h"

namespace zestor::release {

struct ElfDependencies {
  std::string interpreter;          // empty for a fully static executable
  std::vector<std::string> needed;  // in the order of the dynamic section
};

// Reads the file at `path`; fails unless it is a well-formed 64-bit
// little-endian ELF file.
zestor::Result<ElfDependencies> ReadElfDependencies(const std::string& path);

}  // namespace zestor::release
