// Argument masking: function error texts often quote the argument that
// failed ("error parsing \"...\" as number"), and the host's argument values
// can be secrets. The error goes back to the host unchanged; the copy written
// to the log has every argument text masked.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "protocol/ovprotov6/dynamic_value.h"

namespace ov6server {

// Every text the arguments carry: each text and binary item of their
// MessagePack bytes and each string of their JSON bytes (as written and
// with its escapes decoded), once each, longest first. Bytes that do not
// decode end the walk through that argument; nothing here can fail.
std::vector<std::string> ArgumentTexts(
    const std::vector<std::optional<ovprotov6::DynamicValue>>& arguments);

// `text` with each of `texts` replaced by "***": its quoted form everywhere,
// the text itself where it is at least kMinMaskedLength bytes long (shorter
// ones would mask the words of the message around them).
std::string MaskArgumentTexts(std::string text, const std::vector<std::string>& texts);

inline constexpr size_t kMinMaskedLength = 4;

}  // namespace ov6server
