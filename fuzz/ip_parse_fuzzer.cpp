// Fuzzes the address and prefix parsers behind "ip", "ipv4", "ipv6", "cidr",
// "cidrv4" and "cidrv6". The address grammar is the one the C library's
// inet_pton reads (dotted quads without leading zeros, RFC 4291 colon forms),
// so inet_pton serves as a second, independent parser: both must agree on
// every text and on the 16 bytes of every address.
#include <arpa/inet.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "internal/provider/ip_address.h"
#include "internal/provider/ip_prefix.h"

namespace {

constexpr uint8_t kMappedPrefix[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};

// The 16-byte form by inet_pton, or false when it accepts neither family.
bool ReferenceParse(std::string_view text, uint8_t (&bytes)[16], bool& ipv4_form) {
  if (text.find('\0') != std::string_view::npos) return false;
  const std::string c_text(text);
  uint8_t v4[4];
  if (inet_pton(AF_INET, c_text.c_str(), v4) == 1) {
    std::memcpy(bytes, kMappedPrefix, 12);
    std::memcpy(bytes + 12, v4, 4);
    ipv4_form = true;
    return true;
  }
  if (inet_pton(AF_INET6, c_text.c_str(), bytes) == 1) {
    ipv4_form = false;
    return true;
  }
  return false;
}

void CheckAddress(std::string_view text) {
  const zestor::Result<provider::IPAddress> parsed = provider::IPAddress::Parse(text);
  uint8_t want[16];
  bool want_ipv4_form = false;
  const bool reference = ReferenceParse(text, want, want_ipv4_form);
  if (parsed.ok() != reference) __builtin_trap();
  const bool is_ip = provider::IsIP(text);
  const bool is_v4 = provider::IsIPv4(text);
  const bool is_v6 = provider::IsIPv6(text);
  if (is_ip != parsed.ok() || (is_v4 && is_v6) || (is_ip != (is_v4 || is_v6))) __builtin_trap();
  if (!parsed.ok()) {
    if (parsed.error().Message().empty()) __builtin_trap();
    return;
  }
  if (std::memcmp(parsed->bytes().data(), want, 16) != 0) __builtin_trap();
  if ((parsed->form() == provider::IPAddress::Form::kIPv4) != want_ipv4_form) __builtin_trap();
  const bool mapped = std::memcmp(want, kMappedPrefix, 12) == 0;
  if (parsed->IsIPv4Mapped() != mapped || is_v4 != mapped) __builtin_trap();
}

void CheckPrefix(std::string_view text) {
  const zestor::Result<provider::IPPrefix> parsed = provider::IPPrefix::Parse(text);
  const bool is_cidr = provider::IsCIDR(text);
  const bool is_v4 = provider::IsCIDRv4(text);
  const bool is_v6 = provider::IsCIDRv6(text);
  if (is_cidr != parsed.ok() || (is_v4 && is_v6) || (is_cidr != (is_v4 || is_v6))) __builtin_trap();

  // The same decision made from the parts: an address before the first "/",
  // one or more digits after it, a length within the written form's bits.
  const size_t slash = text.find('/');
  bool want = false;
  if (slash != std::string_view::npos) {
    const zestor::Result<provider::IPAddress> address =
        provider::IPAddress::Parse(text.substr(0, slash));
    const std::string_view digits = text.substr(slash + 1);
    bool all_digits = !digits.empty();
    unsigned long long length = 0;
    for (const char c : digits) {
      all_digits = all_digits && c >= '0' && c <= '9';
      if (all_digits && length <= 1000) length = length * 10 + static_cast<unsigned>(c - '0');
    }
    want = address.ok() && all_digits && length <= static_cast<unsigned>(address->BitLength());
    if (want && parsed.ok()) {
      if (parsed->length() != static_cast<int>(length) ||
          parsed->address().bytes() != address->bytes() ||
          parsed->address().form() != address->form() || is_v4 != address->IsIPv4Mapped()) {
        __builtin_trap();
      }
    }
  }
  if (parsed.ok() != want) __builtin_trap();
  if (!parsed.ok() && parsed.error().Message().empty()) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  CheckAddress(text);
  CheckPrefix(text);
  return 0;
}
