// IP address texts: a strict parser for the IPv4 dotted form and the IPv6
// colon forms, and the address checks built on it.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "common/result.h"

namespace provider {

// An address parsed from text. Every address is held in its 16-byte form (an
// IPv4 address as the IPv4-mapped IPv6 address ::ffff:a.b.c.d) together with the
// form it was written in, because prefix lengths are bounded by the written form.
class IPAddress {
 public:
  enum class Form { kIPv4, kIPv6 };
  using Bytes = std::array<std::uint8_t, 16>;

  // Accepts exactly:
  //  - IPv4: four decimal fields 0-255 joined by ".", no leading zeros
  //    ("0" alone is fine, "00" and "01" are not), nothing else around them;
  //  - IPv6: eight groups of 1-4 hex digits joined by ":", where one "::" may
  //    stand for one or more zero groups and the last two groups may be written
  //    as an IPv4 address under the rules above.
  // Zones ("%eth0"), blanks, signs and every other byte make the text
  // unacceptable. Runs in time linear in the text's length.
  static zestor::Result<IPAddress> Parse(std::string_view text);

  const Bytes& bytes() const { return bytes_; }
  Form form() const { return form_; }

  // Whether the 16-byte form lies in the IPv4-mapped range ::ffff:0:0/96,
  // whichever form the text was written in.
  bool IsIPv4Mapped() const;

  // The bit length for prefix lengths: 32 when written in IPv4 form, else 128
  // (also for an IPv4-mapped address written in IPv6 form).
  int BitLength() const { return form_ == Form::kIPv4 ? 32 : 128; }

 private:
  IPAddress(const Bytes& bytes, Form form) : bytes_(bytes), form_(form) {}

  Bytes bytes_;
  Form form_;
};

// The address checks. Unacceptable text gives false; none of them fails.
// True when the text is an acceptable address.
bool IsIP(std::string_view text);
// True when the text is an acceptable address that counts as IPv4 (IPv4-mapped).
bool IsIPv4(std::string_view text);
// True when the text is an acceptable address that does not count as IPv4.
bool IsIPv6(std::string_view text);

}  // namespace provider
