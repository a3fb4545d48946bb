// Fuzzes the JSON value reader: the first byte picks the expected type, the
// rest is the JSON text. Whatever decodes must have a MessagePack form that
// reads back.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/fuzz_types.h"
#include "protocol/ovtypes/json_value_reader.h"
#include "protocol/ovtypes/msgpack_value_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const ovtypes::Type& type = zestor_fuzz::PickType(data, size);
  const std::string_view text =
      size == 0 ? std::string_view()
                : std::string_view(reinterpret_cast<const char*>(data + 1), size - 1);
  for (const bool ignore : {false, true}) {
    const zestor::Result<ovtypes::Value> value =
        ovtypes::jsonUnmarshal(text, type, ovtypes::AttributePath(),
                               ovtypes::ValueFromJSONOpts{.IgnoreUndefinedAttributes = ignore});
    if (!value.ok()) {
      (void)value.error().Message();
      continue;
    }
    (void)value->String();
    // The MessagePack form must be readable, and stable from then on. (The
    // first reading may settle a set's element type that the JSON reader
    // leaves open, so the first value is not compared.)
    const zestor::Result<std::string> bytes = value->MarshalMsgPack(type);
    if (!bytes.ok()) {
      if (!zestor_fuzz::IsNumberTooLongForText(bytes.error())) __builtin_trap();
      continue;
    }
    const zestor::Result<ovtypes::Value> again = ovtypes::ValueFromMsgPack(*bytes, type);
    if (!again.ok()) __builtin_trap();
    const zestor::Result<std::string> bytes_again = again->MarshalMsgPack(type);
    if (!bytes_again.ok()) __builtin_trap();
    const zestor::Result<ovtypes::Value> third = ovtypes::ValueFromMsgPack(*bytes_again, type);
    if (!third.ok() || !third->Equal(*again)) __builtin_trap();
  }
  return 0;
}
