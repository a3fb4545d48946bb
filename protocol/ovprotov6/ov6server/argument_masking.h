// Argument masking: function error texts often quote the argument that
// failed ("error parsing \"...\" as number"), and the host's argument values
// can be secrets. The error goes back to the host unchanged; the copy written
// to the log has every argument text masked.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/ovprotov6/dynamic_value.h"
#include "protocol/ovtypes/decode_limits.h"

namespace ov6server {

// Items of one argument looked at, at most: decoding an argument builds at
// most ovtypes::kMaxDecodedValues values (each a few items at most: a map
// key, a dynamic value's header and type), so no error can quote a text
// beyond them, and a message full of small texts stays a bounded walk.
inline constexpr size_t kMaxScannedItems = 4 * ovtypes::kMaxDecodedValues;

// Every text the arguments carry: each text and binary item of their
// MessagePack bytes and each string of their JSON bytes (as written and
// with its escapes decoded), once each, longest first. With `within`, only
// the texts that occur in it, as they are or quoted, so that what is kept is
// bounded by `within` rather than by the arguments. The walk through each
// argument ends after `max_items` items, or at bytes that do not decode;
// nothing here can fail.
std::vector<std::string> ArgumentTexts(
    const std::vector<std::optional<ovprotov6::DynamicValue>>& arguments,
    std::optional<std::string_view> within = std::nullopt, size_t max_items = kMaxScannedItems);

// `text` with each of `texts` replaced by "***": its quoted form everywhere,
// the text itself where it is at least kMinMaskedLength bytes long (shorter
// ones would mask the words of the message around them).
std::string MaskArgumentTexts(std::string text, const std::vector<std::string>& texts);

inline constexpr size_t kMinMaskedLength = 4;

}  // namespace ov6server
