// ExpectedOutput: a text compared with a file committed beside the test, or
// written to it on purpose when ZESTOR_PINNED_UPDATE is 1.
#pragma once

#include <filesystem>
#include <string>

#include "common/error.h"

namespace zestor::pinned {

inline constexpr char kUpdateVariable[] = "ZESTOR_PINNED_UPDATE";

// Whether kUpdateVariable asks for the file to be written.
bool UpdateRequested();

// Writes `actual` to `path`.
zestor::Error WriteExpected(const std::filesystem::path& path, const std::string& actual);

// Compares `actual` with the contents of `path`. A difference is an error
// naming the first differing line, with a few lines of both around it.
zestor::Error CompareWithExpected(const std::filesystem::path& path, const std::string& actual);

}  // namespace zestor::pinned
