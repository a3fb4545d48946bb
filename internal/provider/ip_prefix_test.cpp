#include "internal/provider/ip_prefix.h"

#include <gtest/gtest.h>

#include <string>

namespace provider {
namespace {

TEST(IPPrefixTest, AcceptedTextsAndTheirLengths) {
  const struct {
    std::string text;
    int length;
  } cases[] = {
      {"10.0.0.0/8", 8},
      {"10.0.0.1/8", 8},  // host bits may be set
      {"192.0.2.1/24", 24},
      {"10.0.0.0/0", 0},
      {"10.0.0.0/32", 32},
      {"10.0.0.0/08", 8},
      {"10.0.0.0/00", 0},
      {"10.0.0.0/032", 32},
      {"10.0.0.0/" + std::string(1000, '0') + "32", 32},
      {"2001:db8::/32", 32},
      {"::/0", 0},
      {"::1/128", 128},
      {"::1/0128", 128},
      {"::ffff:10.0.0.0/104", 104},
      {"::ffff:10.0.0.0/128", 128},  // written in IPv6 form: 128 bits
      {"::ffff:10.0.0.0/24", 24},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 40));
    const auto prefix = IPPrefix::Parse(c.text);
    ASSERT_TRUE(prefix.ok()) << prefix.error().Message();
    EXPECT_EQ(prefix->length(), c.length);
  }
  const auto prefix = IPPrefix::Parse("192.0.2.1/24");
  ASSERT_TRUE(prefix.ok());
  // The last byte stays 1: a parser that cleared the host bits of a /24 would give 0.
  EXPECT_EQ(prefix->address().bytes()[15], 1);
}

TEST(IPPrefixTest, RefusedTexts) {
  const struct {
    std::string text;
    const char* reason;
  } cases[] = {
      {"", "no \"/\""},
      {"/", "invalid IP address: no \".\" or \":\""},
      {"/8", "invalid IP address: no \".\" or \":\""},
      {"10.0.0.0", "no \"/\""},
      {"10.0.0.0/", "missing length"},
      {"10.0.0.0/33", "length exceeds the address's 32 bits"},
      {"10.0.0.0/0033", "length exceeds the address's 32 bits"},
      {"10.0.0.0/99999999999999999999999", "length exceeds the address's 32 bits"},
      {"10.0.0.0/+8", "length is not a number"},
      {"10.0.0.0/-0", "length is not a number"},
      {"10.0.0.0/8/8", "length is not a number"},
      {"10.0.0.0/ 8", "length is not a number"},
      {"10.0.0.0/8 ", "length is not a number"},
      {" 10.0.0.0/8", "invalid IP address: IPv4 field must have at least one digit"},
      {"10.0.0.0 /8", "invalid IP address: unexpected character"},
      {"10.0.0.0/0x8", "length is not a number"},
      {"10.0.0.0/8%eth0", "length is not a number"},
      {"10.0.0/8", "invalid IP address: IPv4 address too short"},
      {"10.0.0.00/8", "invalid IP address: IPv4 field has a leading zero"},
      {"2001:db8::/129", "length exceeds the address's 128 bits"},
      {"::ffff:10.0.0.0/129", "length exceeds the address's 128 bits"},
      {"fe80::%eth0/64", "invalid IP address: empty group"},
      {"fe80::/64%eth0", "length is not a number"},
      {"not-a-prefix", "no \"/\""},
      {"1::2::3/64", "invalid IP address: more than one \"::\""},
      {"\xff/8", "invalid IP address: no \".\" or \":\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto prefix = IPPrefix::Parse(c.text);
    ASSERT_FALSE(prefix.ok());
    EXPECT_EQ(prefix.error().Message(), std::string("invalid prefix: ") + c.reason);
  }
}

// The prefix length has no say in the sorting: ::/0 covers the mapped range, yet it counts as v6
// because its own address is not mapped.
TEST(IPPrefixTest, ChecksClassifyByTheMappedRange) {
  const struct {
    std::string text;
    bool cidr, cidrv4, cidrv6;
  } cases[] = {
      {"10.0.0.0/8", true, true, false},
      {"::ffff:10.0.0.0/104", true, true, false},
      {"::ffff:a00:0/96", true, true, false},
      {"2001:db8::/32", true, false, true},
      {"::10.0.0.0/104", true, false, true},
      {"::/0", true, false, true},
      {"10.0.0.0/33", false, false, false},
      {"2001:db8::/129", false, false, false},
      {"not-a-prefix", false, false, false},
      {"10.0.0.0", false, false, false},
      {"", false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(IsCIDR(c.text), c.cidr);
    EXPECT_EQ(IsCIDRv4(c.text), c.cidrv4);
    EXPECT_EQ(IsCIDRv6(c.text), c.cidrv6);
  }
}

TEST(IPPrefixTest, LongTexts) {
  const size_t size = 8 << 20;
  // The zeros keep the length at 0, and the last three digits then bring it to 1, 12 and 128, just
  // within the limit.
  EXPECT_TRUE(IsCIDR("::/" + std::string(size, '0') + "128"));
  // Eight million nines would overflow an int without the cap; held at 129, the length is refused
  // as over 128.
  EXPECT_FALSE(IsCIDR("::/" + std::string(size, '9')));
  EXPECT_FALSE(IsCIDR("::/" + std::string(size, '/')));
  EXPECT_FALSE(IsCIDR(std::string(size, '/')));
  EXPECT_FALSE(IsCIDR(std::string(size, ':') + "/8"));
}

}  // namespace
}  // namespace provider
