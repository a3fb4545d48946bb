// StringKind: how a description text is meant to be read.
#pragma once

#include <cstdint>
#include <string_view>

namespace ovprotov6 {

enum class StringKind : int32_t {
  kPlain = 0,
  kMarkdown = 1,
};

// "PLAIN", "MARKDOWN", or "UNKNOWN" for any other number.
std::string_view String(StringKind kind);

}  // namespace ovprotov6
