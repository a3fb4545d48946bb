// Fuzzes ValueFromMsgPack: the first byte picks the expected type, the rest is
// the MessagePack item. Whatever decodes must encode again and decode to an
// equal value.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/fuzz_types.h"
#include "protocol/ovtypes/msgpack_value_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const ovtypes::Type& type = zestor_fuzz::PickType(data, size);
  const std::string_view item =
      size == 0 ? std::string_view()
                : std::string_view(reinterpret_cast<const char*>(data + 1), size - 1);
  const zestor::Result<ovtypes::Value> value = ovtypes::ValueFromMsgPack(item, type);
  if (!value.ok()) {
    (void)value.error().Message();
    return 0;
  }
  (void)value->String();
  const zestor::Result<std::string> bytes = value->MarshalMsgPack(type);
  if (!bytes.ok()) {
    if (!zestor_fuzz::IsNumberTooLongForText(bytes.error())) __builtin_trap();
    return 0;
  }
  const zestor::Result<ovtypes::Value> again = ovtypes::ValueFromMsgPack(*bytes, type);
  if (!again.ok() || !again->Equal(*value)) __builtin_trap();
  return 0;
}
