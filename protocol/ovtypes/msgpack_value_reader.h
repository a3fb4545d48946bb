// ValueFromMsgPack: decodes one MessagePack item against an expected type.
#pragma once

#include <string_view>

#include "common/result.h"
#include "protocol/ovtypes/decode_limits.h"
#include "protocol/ovtypes/type.h"
#include "protocol/ovtypes/value.h"

namespace ovtypes {

// Decodes the first MessagePack item of `data` against `type`, starting with
// the empty path; bytes after the item are ignored. Extension items of any
// form are unknown values; nil is a null value; a DynamicPseudoType slot
// carries a two-element array of the JSON type form and the value. Errors
// carry the path of the item at fault (AttributePathError). Composite items
// nested deeper than kMaxMsgPackNestingDepth are refused, and so is an item
// that holds more than `limits.max_values` values, itself included.
zestor::Result<Value> ValueFromMsgPack(std::string_view data, const Type& type,
                                       const DecodeLimits& limits = DecodeLimits());

}  // namespace ovtypes
