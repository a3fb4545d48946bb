// Arguments as the host sends them, for the argument masking tests.
#pragma once

#include <string>

#include "protocol/ovprotov6/dynamic_value.h"

namespace ov6server::testing {

inline ovprotov6::DynamicValue MsgPack(std::string bytes) {
  ovprotov6::DynamicValue value;
  value.MsgPack = std::move(bytes);
  return value;
}

inline ovprotov6::DynamicValue Json(std::string text) {
  ovprotov6::DynamicValue value;
  value.JSON = std::move(text);
  return value;
}

// A MessagePack fixstr of `text` (at most 31 bytes).
inline std::string FixStr(const std::string& text) {
  return std::string(1, static_cast<char>(0xa0 | text.size())) + text;
}

}  // namespace ov6server::testing
