// The HTTP status-class checks through the framework's call path: each class
// is a fixed list of codes, tested over the full signed 64-bit value.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "internal/provider/check_test_call.h"

namespace provider {
namespace {

using calltest::CallCheckFunction;
using calltest::CheckCase;
using calltest::IntegerArgument;
using calltest::MsgPackArgument;
using calltest::NumberTextArgument;

const char* const kClasses[] = {"http_success", "http_redirect", "http_client_error",
                                "http_server_error"};

// For each class, the codes that give true and a few near misses.
struct ClassCodes {
  const char* function;
  std::vector<long long> listed;
  std::vector<long long> missing;
};

const ClassCodes kCodes[] = {
    {"http_success",
     {200, 201, 202, 203, 204, 205, 206, 207, 208, 226},
     {199, 209, 225, 227, 299, 300, 100}},
    {"http_redirect", {300, 301, 302, 303, 304, 305, 307, 308}, {299, 306, 309, 399, 200}},
    {"http_client_error",
     {400, 401, 402, 403, 404, 405, 406, 407, 408, 409, 410, 411, 412, 413, 414,
      415, 416, 417, 418, 421, 422, 423, 424, 425, 426, 428, 429, 431, 451},
     {399, 419, 420, 427, 430, 432, 450, 452, 499, 500}},
    {"http_server_error",
     {500, 501, 502, 503, 504, 505, 506, 507, 508, 510, 511},
     {499, 509, 512, 599, 600}},
};

TEST(HTTPStatusFunctionsTest, ListedCodesOnly) {
  std::vector<CheckCase> cases;
  for (const ClassCodes& codes : kCodes) {
    for (long long code : codes.listed)
      cases.push_back({codes.function, {IntegerArgument(code)}, true});
    for (long long code : codes.missing) {
      cases.push_back({codes.function, {IntegerArgument(code)}, false});
    }
  }
  calltest::ExpectCheckResults(cases);
}

// A code of one class is not a code of another.
TEST(HTTPStatusFunctionsTest, ClassesAreDisjoint) {
  std::vector<CheckCase> cases;
  for (const ClassCodes& codes : kCodes) {
    for (const char* other : kClasses) {
      if (std::string(other) == codes.function) continue;
      for (long long code : codes.listed) cases.push_back({other, {IntegerArgument(code)}, false});
    }
  }
  calltest::ExpectCheckResults(cases);
}

// Values whose low 32 (or 16, or 8) bits equal a listed code, negatives and
// the extremes of the 64-bit range all give false.
TEST(HTTPStatusFunctionsTest, FullSixtyFourBitValue) {
  const long long kHighBits[] = {
      -200,
      0,
      (1LL << 32) + 200,
      (1LL << 32) + 301,
      (1LL << 32) + 404,
      (1LL << 32) + 500,
      (1LL << 16) + 200,
      -(1LL << 32) + 200,
      static_cast<long long>(0xffffffff000000c8ULL),  // low 32 bits 200, negative
      std::numeric_limits<int64_t>::min(),
      std::numeric_limits<int64_t>::max(),
      std::numeric_limits<int64_t>::min() + 200,
  };
  std::vector<CheckCase> cases;
  for (const char* function : kClasses) {
    for (long long value : kHighBits) cases.push_back({function, {IntegerArgument(value)}, false});
  }
  calltest::ExpectCheckResults(cases);
}

// A whole float or a decimal string arrives as the integer; a fraction or a
// value beyond 64 bits fails the argument's conversion, naming position 0.
TEST(HTTPStatusFunctionsTest, NumberForms) {
  calltest::ExpectCheckResults({
      {"http_success",
       {MsgPackArgument(std::string("\xcb\x40\x69\x00\x00\x00\x00\x00\x00", 9))},
       true},  // 200.0
      {"http_success",
       {MsgPackArgument("\xa3"
                        "200")},
       true},
      {"http_success", {NumberTextArgument("2.26e2")}, true},
      {"http_redirect", {MsgPackArgument(std::string("\xd1\x01\x2c", 3))}, true},  // int 16: 300
  });
  for (const std::string& bad : {std::string("200.5"), std::string("18446744073709551816"),
                                 std::string("-9223372036854775809")}) {
    SCOPED_TRACE(bad);
    const calltest::CallOutcome outcome =
        CallCheckFunction("http_success", {NumberTextArgument(bad)});
    ASSERT_TRUE(outcome.error.has_value());
    EXPECT_EQ(outcome.error->FunctionArgument, 0);
    EXPECT_NE(outcome.error->Text.find("Unable to convert ovtypes to framework type at position 0"),
              std::string::npos)
        << outcome.error->Text;
    EXPECT_FALSE(outcome.result.has_value());
  }
  const calltest::CallOutcome fraction =
      CallCheckFunction("http_success", {NumberTextArgument("200.5")});
  ASSERT_TRUE(fraction.error.has_value());
  EXPECT_NE(fraction.error->Text.find("Value 200.5 is not an integer."), std::string::npos)
      << fraction.error->Text;
}

}  // namespace
}  // namespace provider
