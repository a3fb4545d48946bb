#include "internal/provider/ip_address.h"

#include <algorithm>
#include <string>

namespace provider {
namespace {

// The sub-parsers report why a text was refused as a fixed reason; the public
// parser turns it into an Error once.
using Reason = const char*;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Parses the whole of `text` as a dotted IPv4 address into out[0..3].
Reason ParseIPv4(std::string_view text, std::uint8_t* out) {
  size_t pos = 0;
  for (int field = 0; field < 4; ++field) {
    if (field > 0) {
      if (pos == text.size() || text[pos] != '.') {
        return pos == text.size() ? "IPv4 address too short" : "unexpected character";
      }
      ++pos;
    }
    const size_t start = pos;
    int value = 0;
    // At most three digits are read, so the value stays small.
    while (pos < text.size() && IsDigit(text[pos]) && pos - start < 3) {
      value = value * 10 + (text[pos] - '0');
      ++pos;
    }
    if (pos == start) return "IPv4 field must have at least one digit";
    if (pos < text.size() && IsDigit(text[pos])) return "IPv4 field has too many digits";
    if (pos - start > 1 && text[start] == '0') return "IPv4 field has a leading zero";
    if (value > 255) return "IPv4 field has value > 255";
    out[field] = static_cast<std::uint8_t>(value);
  }
  if (pos != text.size()) {
    return text[pos] == '.' ? "IPv4 address too long" : "unexpected character";
  }
  return nullptr;
}

// Parses the whole of `text` as an IPv6 address into `out`.
Reason ParseIPv6(std::string_view text, IPAddress::Bytes& out) {
  out.fill(0);
  int groups = 0;     // 16-bit groups stored so far (an IPv4 tail counts two)
  int ellipsis = -1;  // group index where "::" stands, or -1
  size_t pos = 0;

  if (text.substr(0, 2) == "::") {
    ellipsis = 0;
    pos = 2;
  }
  while (pos < text.size()) {
    // One group: hex digits, or the IPv4 tail when a "." follows them.
    // Reading stops after five digits: one too many is enough to refuse.
    const size_t start = pos;
    int value = 0;
    while (pos < text.size() && pos - start < 5) {
      const int digit = HexValue(text[pos]);
      if (digit < 0) break;
      value = value * 16 + digit;
      ++pos;
    }
    if (pos < text.size() && text[pos] == '.') {
      // The tail takes the last two groups: at most six may come before it.
      if (groups > 6) return "IPv4 tail after too many groups";
      if (Reason r = ParseIPv4(text.substr(start), &out[static_cast<size_t>(groups) * 2])) return r;
      groups += 2;
      break;
    }
    if (pos == start) return "empty group";
    if (pos - start > 4) return "group has more than four hex digits";
    if (groups == 8) return "too many groups";
    out[static_cast<size_t>(groups) * 2] = static_cast<std::uint8_t>(value >> 8);
    out[static_cast<size_t>(groups) * 2 + 1] = static_cast<std::uint8_t>(value & 0xff);
    ++groups;

    if (pos == text.size()) break;
    if (text[pos] == '%') return "zones are not accepted";
    if (text[pos] != ':') return "unexpected character";
    ++pos;
    if (pos < text.size() && text[pos] == ':') {
      if (ellipsis >= 0) return "more than one \"::\"";
      ellipsis = groups;
      ++pos;
    } else if (pos == text.size()) {
      return "trailing \":\"";
    }
  }

  if (ellipsis < 0) {
    if (groups != 8) return "too few groups";
    return nullptr;
  }
  // "::" stands for at least one zero group.
  if (groups > 7) return "\"::\" must stand for at least one group";
  const int zeros = 8 - groups;
  const auto tail_begin = out.begin() + ellipsis * 2;
  const auto tail_end = out.begin() + groups * 2;
  std::copy_backward(tail_begin, tail_end, tail_end + zeros * 2);
  std::fill(tail_begin, tail_begin + zeros * 2, std::uint8_t{0});
  return nullptr;
}

}  // namespace

zestor::Result<IPAddress> IPAddress::Parse(std::string_view text) {
  // Which form is meant is told by the first "." or ":"; each form's parser
  // refuses every byte that does not belong to it.
  const size_t mark = text.find_first_of(".:");
  if (mark == std::string_view::npos) {
    return zestor::Error::New("invalid IP address: no \".\" or \":\"");
  }
  Bytes bytes{};
  Reason reason = nullptr;
  Form form = Form::kIPv6;
  if (text[mark] == '.') {
    form = Form::kIPv4;
    bytes[10] = 0xff;
    bytes[11] = 0xff;
    reason = ParseIPv4(text, &bytes[12]);
  } else {
    reason = ParseIPv6(text, bytes);
  }
  if (reason != nullptr) return zestor::Error::New(std::string("invalid IP address: ") + reason);
  return IPAddress(bytes, form);
}

bool IPAddress::IsIPv4Mapped() const {
  for (size_t i = 0; i < 10; ++i) {
    if (bytes_[i] != 0) return false;
  }
  return bytes_[10] == 0xff && bytes_[11] == 0xff;
}

bool IsIP(std::string_view text) { return IPAddress::Parse(text).ok(); }

bool IsIPv4(std::string_view text) {
  const auto address = IPAddress::Parse(text);
  return address.ok() && address->IsIPv4Mapped();
}

bool IsIPv6(std::string_view text) {
  const auto address = IPAddress::Parse(text);
  return address.ok() && !address->IsIPv4Mapped();
}

}  // namespace provider
