// Fuzzes the JSON type reader. A type that parses must write a form that
// parses to an equal type, and that form must be stable from then on (the
// first writing may replace invalid UTF-8 in names).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "protocol/ovtypes/json_type.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const zestor::Result<ovtypes::Type> type = ovtypes::ParseJSONType(text);
  if (!type.ok()) {
    (void)type.error().Message();
    return 0;
  }
  (void)type->String();
  const zestor::Result<ovtypes::Type> second = ovtypes::ParseJSONType(type->MarshalJSON());
  if (!second.ok()) __builtin_trap();
  const std::string form = second->MarshalJSON();
  const zestor::Result<ovtypes::Type> third = ovtypes::ParseJSONType(form);
  if (!third.ok() || !third->Equal(*second) || third->MarshalJSON() != form) __builtin_trap();
  return 0;
}
