// The address and prefix checks through the framework's call path. Texts that
// are not addresses or prefixes give false, never a function error.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "internal/provider/check_test_call.h"

namespace provider {
namespace {

using calltest::CheckCase;
using calltest::StringArgument;

// One row of a table: a text and the answers expected from three checks. The prefix test reuses
// the type, so there ip, ipv4 and ipv6 hold the answers for cidr, cidrv4 and cidrv6.
struct TextCase {
  std::string text;
  // In both tables ip is true exactly when one of the other two is, and those two are never true
  // together.
  bool ip, ipv4, ipv6;
};

// Each address text against all three address checks.
TEST(NetworkFunctionsTest, Addresses) {
  const TextCase kCases[] = {
      {"192.0.2.1", true, true, false},
      {"0.0.0.0", true, true, false},
      {"255.255.255.255", true, true, false},
      {"::1", true, false, true},
      {"::", true, false, true},
      {"2001:DB8::1", true, false, true},
      {"2001:db8::1", true, false, true},
      {"::ffff:192.0.2.1", true, true, false},
      {"::ffff:c000:201", true, true, false},
      {"::192.0.2.1", true, false, true},
      {"1:2:3:4:5:6:7:8", true, false, true},
      {"192.0.2.01", false, false, false},
      {"256.0.0.1", false, false, false},
      {"1.2.3", false, false, false},
      {"1.2.3.4.5", false, false, false},
      {" 192.0.2.1", false, false, false},
      {"192.0.2.1 ", false, false, false},
      {"fe80::1%eth0", false, false, false},
      {"1:2:3:4:5:6:7:8:9", false, false, false},
      {"1::2::3", false, false, false},
      {"1:2:3:4:5:6:7::8", false, false, false},  // "::" must stand for a group
      {"12345::", false, false, false},
      {"localhost", false, false, false},
      {"", false, false, false},
      {std::string("192.0.2.1\0", 10), false, false, false},
  };
  std::vector<CheckCase> cases;
  for (const TextCase& c : kCases) {
    // Each row becomes three calls, so a text accepted by one family is also shown to be refused
    // by the other.
    cases.push_back({"ip", {StringArgument(c.text)}, c.ip});
    cases.push_back({"ipv4", {StringArgument(c.text)}, c.ipv4});
    cases.push_back({"ipv6", {StringArgument(c.text)}, c.ipv6});
  }
  calltest::ExpectCheckResults(cases);
}

// Each prefix text against all three prefix checks (cidr, cidrv4, cidrv6).
TEST(NetworkFunctionsTest, Prefixes) {
  const TextCase kCases[] = {
      {"10.0.0.0/8", true, true, false},
      {"10.0.0.1/8", true, true, false},
      {"10.0.0.0/0", true, true, false},
      {"10.0.0.0/08", true, true, false},
      {"10.0.0.0/32", true, true, false},
      {"192.0.2.1/24", true, true, false},
      {"2001:db8::/32", true, false, true},
      {"::/0", true, false, true},
      {"::1/128", true, false, true},
      {"::ffff:10.0.0.0/104", true, true, false},
      {"::ffff:10.0.0.0/128", true, true, false},
      {"10.0.0.0", false, false, false},
      {"10.0.0.0/", false, false, false},
      {"10.0.0.0/33", false, false, false},
      {"10.0.0.0/+8", false, false, false},
      {"10.0.0.0/-8", false, false, false},
      {"10.0.0.0/8/8", false, false, false},
      {"10.0.0.0/ 8", false, false, false},
      {"2001:db8::/129", false, false, false},
      {"::ffff:10.0.0.0/129", false, false, false},
      {"fe80::%eth0/64", false, false, false},
      {"/8", false, false, false},
      {"not-a-prefix", false, false, false},
      {"10.0.0.0/99999999999999999999", false, false, false},
      {"", false, false, false},
  };
  std::vector<CheckCase> cases;
  for (const TextCase& c : kCases) {
    cases.push_back({"cidr", {StringArgument(c.text)}, c.ip});
    cases.push_back({"cidrv4", {StringArgument(c.text)}, c.ipv4});
    cases.push_back({"cidrv6", {StringArgument(c.text)}, c.ipv6});
  }
  calltest::ExpectCheckResults(cases);
}

// A long text is refused quickly and without an error.
TEST(NetworkFunctionsTest, LongTexts) {
  const std::string long_digits(100000, '1');
  const std::string long_colons(100000, ':');
  // The long run is placed once as the whole address and once beside a well-formed other half, so
  // both the address and the length part of a prefix meet oversized input.
  calltest::ExpectCheckResults({
      {"ip", {StringArgument(long_digits)}, false},
      {"ipv6", {StringArgument(long_colons)}, false},
      {"cidr", {StringArgument("10.0.0.0/" + long_digits)}, false},
      {"cidrv6", {StringArgument(long_colons + "/64")}, false},
  });
}

}  // namespace
}  // namespace provider
