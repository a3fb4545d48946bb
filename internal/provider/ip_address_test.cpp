/*
 * Checks the address parser and the three yes-or-no checks built on it. Tables fix the exact bytes
 * and written form of accepted texts, the exact message of refused ones, and how addresses divide
 * into IPv4 and IPv6. A randomized test then compares the parser with inet_pton, and a last test
 * feeds it texts of several megabytes. The tests share no state beyond the Mapped helper, so they
 * can run in any order.
 */
#include "internal/provider/ip_address.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <random>
#include <string>

namespace provider {
namespace {

using Bytes = IPAddress::Bytes;
using Form = IPAddress::Form;

// Expected 16-byte form of the IPv4 address a.b.c.d: ten zero bytes, two 0xff bytes, then the four
// fields. It also serves rows written in IPv6 form whose bytes fall in that range.
Bytes Mapped(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d) {
  return Bytes{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff, a, b, c, d};
}

// Several rows exercise the shifting done for "::". In "1:2::7:8" the parser stores four groups in
// bytes 0-7 and notes the gap at group 2; the four missing groups then move bytes 4-7 to 12-15 and
// leave 4-11 zero.
TEST(IPAddressTest, AcceptedTextsAndTheirBytes) {
  const struct {
    std::string text;
    Bytes bytes;
    Form form;
  } cases[] = {
      {"192.0.2.1", Mapped(192, 0, 2, 1), Form::kIPv4},
      {"0.0.0.0", Mapped(0, 0, 0, 0), Form::kIPv4},
      {"255.255.255.255", Mapped(255, 255, 255, 255), Form::kIPv4},
      {"10.200.0.9", Mapped(10, 200, 0, 9), Form::kIPv4},
      {"::", Bytes{}, Form::kIPv6},
      {"::1", Bytes{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, Form::kIPv6},
      {"1::", Bytes{0, 1}, Form::kIPv6},
      {"2001:DB8::1", Bytes{0x20, 1, 0x0d, 0xb8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, Form::kIPv6},
      {"2001:db8:0:0:0:0:0:1", Bytes{0x20, 1, 0x0d, 0xb8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1},
       Form::kIPv6},
      {"1:2:3:4:5:6:7:8", Bytes{0, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0, 7, 0, 8}, Form::kIPv6},
      {"FfFf:0:00:000:0000:abcd:ABCD:f",
       Bytes{0xff, 0xff, 0, 0, 0, 0, 0, 0, 0, 0, 0xab, 0xcd, 0xab, 0xcd, 0, 0x0f}, Form::kIPv6},
      // "::" standing for exactly one group, at the start, middle and end.
      {"::2:3:4:5:6:7:8", Bytes{0, 0, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0, 7, 0, 8}, Form::kIPv6},
      {"1:2:3::5:6:7:8", Bytes{0, 1, 0, 2, 0, 3, 0, 0, 0, 5, 0, 6, 0, 7, 0, 8}, Form::kIPv6},
      {"1:2:3:4:5:6:7::", Bytes{0, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0, 7, 0, 0}, Form::kIPv6},
      {"1:2::7:8", Bytes{0, 1, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 7, 0, 8}, Form::kIPv6},
      // IPv4 tails.
      {"::ffff:192.0.2.1", Mapped(192, 0, 2, 1), Form::kIPv6},
      {"::192.0.2.1", Bytes{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 192, 0, 2, 1}, Form::kIPv6},
      {"1:2:3:4:5:6:7.8.9.10", Bytes{0, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 7, 8, 9, 10}, Form::kIPv6},
      {"1:2:3:4:5::255.0.0.0", Bytes{0, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 0, 255, 0, 0, 0},
       Form::kIPv6},
      {"0:0:0:0:0:ffff:1.2.3.4", Mapped(1, 2, 3, 4), Form::kIPv6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto address = IPAddress::Parse(c.text);
    // ASSERT ends the test here on a refusal, so the lines below do not read an address that is
    // absent.
    ASSERT_TRUE(address.ok()) << address.error().Message();
    EXPECT_EQ(address->bytes(), c.bytes);
    EXPECT_EQ(address->form(), c.form);
    EXPECT_EQ(address->BitLength(), c.form == Form::kIPv4 ? 32 : 128);
  }
}

TEST(IPAddressTest, RefusedTexts) {
  const struct {
    // Held as std::string so that the row with an embedded NUL keeps its eighth byte; a plain C
    // string would end before it and look like a valid address.
    std::string text;
    const char* reason;
  } cases[] = {
      {"", "no \".\" or \":\""},
      {"1", "no \".\" or \":\""},
      {"abc", "no \".\" or \":\""},
      // IPv4 fields: count, range, digits, leading zeros, separators.
      {"1.2.3", "IPv4 address too short"},
      {"1.2.3.4.5", "IPv4 address too long"},
      {"256.0.0.1", "IPv4 field has value > 255"},
      {"1.2.3.256", "IPv4 field has value > 255"},
      {"1000.0.0.1", "IPv4 field has too many digits"},
      {"0255.0.0.1", "IPv4 field has too many digits"},
      {"192.0.2.01", "IPv4 field has a leading zero"},
      {"00.0.0.0", "IPv4 field has a leading zero"},
      {"01.2.3.4", "IPv4 field has a leading zero"},
      {"1..2.3", "IPv4 field must have at least one digit"},
      {".1.2.3", "IPv4 field must have at least one digit"},
      {"1.2.3.4.", "IPv4 address too long"},
      {"1.2.3.", "IPv4 field must have at least one digit"},
      {"+1.2.3.4", "IPv4 field must have at least one digit"},
      {"-1.2.3.4", "IPv4 field must have at least one digit"},
      {" 192.0.2.1", "IPv4 field must have at least one digit"},
      {"192.0.2.1 ", "unexpected character"},
      {"192.0 .2.1", "unexpected character"},
      {"1.2.3.4\n", "unexpected character"},
      {std::string("1.2.3.4\0", 8), "unexpected character"},
      {"0x1.2.3.4", "unexpected character"},
      {"1.2.3.4:80", "unexpected character"},
      {"1.2.3.4/8", "unexpected character"},
      {"1.2.3.4%eth0", "unexpected character"},
      // IPv6 group counts and "::".
      {"1:2:3:4:5:6:7", "too few groups"},
      {"1:2:3:4:5:6:7:8:9", "too many groups"},
      {"1:2:3:4:5:6:7:8::", "\"::\" must stand for at least one group"},
      {"::1:2:3:4:5:6:7:8", "\"::\" must stand for at least one group"},
      {"1:2:3:4::5:6:7:8", "\"::\" must stand for at least one group"},
      {"1::2::3", "more than one \"::\""},
      {"::1::", "more than one \"::\""},
      {":::", "empty group"},
      {"::::", "empty group"},
      {"1:::2", "empty group"},
      {":", "empty group"},
      {":1", "empty group"},
      {"1:", "trailing \":\""},
      {":1:2:3:4:5:6:7:8", "empty group"},
      {"1:2:3:4:5:6:7:8:", "trailing \":\""},
      {"1::2:", "trailing \":\""},
      {":1::2", "empty group"},
      // IPv6 group contents.
      {"12345::1", "group has more than four hex digits"},
      {"1:2:3:4:5:6:7:00000", "group has more than four hex digits"},
      {"g::1", "empty group"},
      {"::1:x", "empty group"},
      {"::-1", "empty group"},
      {":: 1", "empty group"},
      {"::1 ", "unexpected character"},
      {"1:2:3:4:5:6:7:8 ", "unexpected character"},
      // Zones.
      {"fe80::1%eth0", "zones are not accepted"},
      {"fe80::1%", "zones are not accepted"},
      {"::%1", "empty group"},
      // IPv4 tails: position, count, and the IPv4 rules.
      {"1:2:3:4:5:6:7:1.2.3.4", "IPv4 tail after too many groups"},
      {"1:2:3:4:5:6::1.2.3.4", "\"::\" must stand for at least one group"},
      {"::1.2.3.4:5", "unexpected character"},
      {"::1.2.3.4::", "unexpected character"},
      {"1.2.3.4::", "unexpected character"},
      {"::1.2.3", "IPv4 address too short"},
      {"::1.2.3.4.5", "IPv4 address too long"},
      {"::ffff:192.0.2.01", "IPv4 field has a leading zero"},
      {"::ffff:256.0.0.0", "IPv4 field has value > 255"},
      {"::ffff:1.2.3.04", "IPv4 field has a leading zero"},
      {"::a.1.2.3", "IPv4 field must have at least one digit"},
      {"::1234.1.2.3", "IPv4 field has too many digits"},
      {"::1.2.3.4%eth0", "unexpected character"},
      // Bytes outside ASCII.
      {"\xff::1", "empty group"},
      {"::\xc3\xa9", "empty group"},
      {"\xd9\xa1.2.3.4", "IPv4 field must have at least one digit"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto address = IPAddress::Parse(c.text);
    ASSERT_FALSE(address.ok());
    EXPECT_EQ(address.error().Message(), std::string("invalid IP address: ") + c.reason);
  }
}

TEST(IPAddressTest, ChecksClassifyByTheMappedRange) {
  const struct {
    std::string text;
    bool ip, ipv4, ipv6;
  } cases[] = {
      {"192.0.2.1", true, true, false},
      {"::ffff:192.0.2.1", true, true, false},
      {"::ffff:c000:201", true, true, false},
      {"0:0:0:0:0:FFFF:0:0", true, true, false},
      {"::1", true, false, true},
      {"::", true, false, true},
      {"2001:DB8::1", true, false, true},
      {"::192.0.2.1", true, false, true},
      {"::fffe:192.0.2.1", true, false, true},
      {"1::ffff:192.0.2.1", true, false, true},
      {"ffff::", true, false, true},
      {"192.0.2.01", false, false, false},
      {"256.0.0.1", false, false, false},
      {"1.2.3", false, false, false},
      {"1.2.3.4.5", false, false, false},
      {" 192.0.2.1", false, false, false},
      {"fe80::1%eth0", false, false, false},
      {"1:2:3:4:5:6:7:8:9", false, false, false},
      {"1::2::3", false, false, false},
      {"", false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(IsIP(c.text), c.ip);
    EXPECT_EQ(IsIPv4(c.text), c.ipv4);
    EXPECT_EQ(IsIPv6(c.text), c.ipv6);
  }
}

// Random address-like texts (fields and groups joined by separators, with the
// odd wrong piece), compared with the C library's parser. Both are meant to
// follow the same strict textual forms (no leading zeros in IPv4 fields, "::"
// for at least one group), so any disagreement is a fault in one of them and
// is shown with the text.
TEST(IPAddressTest, AgreesWithTheCLibraryOnRandomTexts) {
  // The empty piece puts two separators side by side or leaves one at an edge, which yields texts
  // such as "1::7" from single colons as well as malformed ones.
  const char* const pieces[] = {"0",  "1",  "7",   "10",    "99", "255", "ff",  "FfFf",
                                "00", "01", "256", "12345", "g",  "",    "abcd"};
  // Repeated entries weight the draw: a single ":" comes up three times in eight and "." twice,
  // while "%" and the blank, which spoil a text, come up once each. The empty strings in the ends
  // below work the same way, four in six.
  const char* const separators[] = {":", ":", ":", "::", ".", ".", "%", " "};
  const char* const ends[] = {"", "", "", "", ":", "::"};
  // The fixed seed makes a run repeatable, so a text that fails comes back on the next run of the
  // same build.
  std::mt19937 rng(20261220);
  // Up to nine pieces, one more than the eight groups an IPv6 address can hold, so that texts with
  // too many groups occur too.
  std::uniform_int_distribution<int> count_of(1, 9);
  std::uniform_int_distribution<size_t> piece_of(0, std::size(pieces) - 1);
  std::uniform_int_distribution<size_t> separator_of(0, std::size(separators) - 1);
  std::uniform_int_distribution<size_t> end_of(0, std::size(ends) - 1);
  int accepted = 0;
  for (int n = 0; n < 300000; ++n) {
    std::string text = ends[end_of(rng)];
    for (int i = count_of(rng); i > 0; --i) {
      text += pieces[piece_of(rng)];
      if (i > 1) text += separators[separator_of(rng)];
    }
    text += ends[end_of(rng)];
    unsigned char want[16] = {};
    bool want_ok;
    // inet_pton must be told the address family, so a colon anywhere selects IPv6. Parse goes by
    // the first mark instead, and for "1.2:3" the two choose differently; both still refuse it,
    // because a colon cannot follow a dotted part.
    if (text.find(':') != std::string::npos) {
      want_ok = inet_pton(AF_INET6, text.c_str(), want) == 1;
    } else {
      unsigned char v4[4];
      want_ok = inet_pton(AF_INET, text.c_str(), v4) == 1;
      want[10] = want[11] = 0xff;
      std::memcpy(want + 12, v4, 4);
    }
    const auto got = IPAddress::Parse(text);
    // Past this line both parsers agree, so got.ok() also means that the library accepted the text
    // and filled in the bytes to compare.
    ASSERT_EQ(got.ok(), want_ok) << text;
    if (got.ok()) {
      ++accepted;
      ASSERT_EQ(std::memcmp(got->bytes().data(), want, 16), 0) << text;
    }
  }
  // The comparison must have covered accepted texts too, not only refusals.
  EXPECT_GT(accepted, 1000);
}

TEST(IPAddressTest, LongTextsAreRefused) {
  // 8 << 20 is 8,388,608 bytes. Each row puts its long run in a different place: without any mark,
  // as separators alone, in a hex group, or in the first, second or last IPv4 field.
  const size_t size = 8 << 20;
  const std::string cases[] = {
      std::string(size, '1'),
      std::string(size, ':'),
      std::string(size, '.'),
      "::" + std::string(size, 'f'),
      std::string(size, '0') + ".0.0.0",
      "1." + std::string(size, '2'),
      "::ffff:1.2.3.4" + std::string(size, '5'),
  };
  for (const auto& text : cases) {
    // Just the first 16 characters go into the trace, so a failure does not print megabytes.
    SCOPED_TRACE(text.substr(0, 16));
    EXPECT_FALSE(IsIP(text));
  }
  std::string groups;
  // Adds 4,194,304 one-digit groups. Each is well formed on its own, so the refusal has to come
  // from the limit on the number of groups, reached at the ninth.
  for (size_t i = 0; i < size / 2; ++i) groups += "1:";
  EXPECT_FALSE(IsIP(groups + "1"));
}

}  // namespace
}  // namespace provider
