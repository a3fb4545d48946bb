/*
 * Parses "address/length" by giving the part before the slash to IPAddress::Parse and reading the
 * rest as decimal digits. The three checks only ask whether that succeeded and, for the v4 and v6
 * ones, whether the address is IPv4-mapped.
 */
#include "internal/provider/ip_prefix.h"

#include <algorithm>
#include <string>

namespace provider {

zestor::Result<IPPrefix> IPPrefix::Parse(std::string_view text) {
  const size_t slash = text.find('/');
  if (slash == std::string_view::npos) return zestor::Error::New("invalid prefix: no \"/\"");
  auto address = IPAddress::Parse(text.substr(0, slash));
  if (!address.ok()) return zestor::Error::WrapPrefix("invalid prefix", address.error());

  const std::string_view digits = text.substr(slash + 1);
  if (digits.empty()) return zestor::Error::New("invalid prefix: missing length");
  // Leading zeros may be any number long, so the value saturates just above the
  // largest length instead of overflowing.
  constexpr int kSaturated = 129;
  int length = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return zestor::Error::New("invalid prefix: length is not a number");
    // For "999" the value goes 9, 99, then 129 instead of 999, and no later digit can bring it
    // back under 129.
    length = std::min(length * 10 + (c - '0'), kSaturated);
  }
  if (length > address->BitLength()) {
    return zestor::Error::New("invalid prefix: length exceeds the address's " +
                              std::to_string(address->BitLength()) + " bits");
  }
  return IPPrefix(*address, length);
}

bool IsCIDR(std::string_view text) { return IPPrefix::Parse(text).ok(); }

bool IsCIDRv4(std::string_view text) {
  const auto prefix = IPPrefix::Parse(text);
  return prefix.ok() && prefix->address().IsIPv4Mapped();
}

bool IsCIDRv6(std::string_view text) {
  const auto prefix = IPPrefix::Parse(text);
  return prefix.ok() && !prefix->address().IsIPv4Mapped();
}

}  // namespace provider
