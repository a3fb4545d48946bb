// CIDR prefix texts ("address/length") and the prefix checks built on them.
#pragma once

#include <string_view>

#include "common/result.h"
#include "internal/provider/ip_address.h"

namespace provider {

// A prefix parsed from text. Host bits beyond the length are kept as written:
// 192.0.2.1/24 is a prefix whose address is 192.0.2.1.
class IPPrefix {
 public:
  // Splits the text at its first "/". The part before it must be an address that
  // IPAddress::Parse accepts; the part after it one or more ASCII digits (leading
  // zeros allowed, so "/08" is 8) whose value does not exceed the address's
  // bit length (32 when written in IPv4 form, else 128). Runs in time linear in
  // the text's length.
  static zestor::Result<IPPrefix> Parse(std::string_view text);

  const IPAddress& address() const { return address_; }
  int length() const { return length_; }

 private:
  IPPrefix(const IPAddress& address, int length) : address_(address), length_(length) {}

  IPAddress address_;
  int length_;
};

// The prefix checks. Unacceptable text gives false; none of them fails.
// True when the text is an acceptable prefix.
bool IsCIDR(std::string_view text);
// True when the text is an acceptable prefix whose address counts as IPv4
// (IPv4-mapped), such as 10.0.0.0/8 or ::ffff:10.0.0.0/104.
bool IsCIDRv4(std::string_view text);
// True when the text is an acceptable prefix whose address does not count as IPv4.
bool IsCIDRv6(std::string_view text);

}  // namespace provider
