// Texts sent to the host must be valid UTF-8: the host rejects a message
// whose text fields are not.
#pragma once

#include <string>
#include <string_view>

namespace ov6server {

// `text` unchanged when it is valid UTF-8; otherwise rebuilt character by
// character, each byte that does not start a valid sequence becoming U+FFFD.
std::string ValidUTF8(std::string_view text);

}  // namespace ov6server
