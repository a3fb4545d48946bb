/*
 * Checks IsValidJSON against tables of texts with their expected verdicts, then against generated
 * input for the nesting limit, stack use and truncation. The tables go through EXPECT_ALL, which
 * reports each mismatch with its text and carries on. Number cases are wrapped by Member, because
 * a bare number is refused at the top level whatever its value.
 */
#include "internal/provider/json_validity.h"

#include <gtest/gtest.h>

#include <string>

#include "internal/provider/small_stack.h"

namespace provider {
namespace {

struct JSONCase {
  // A std::string rather than a char pointer, so that a case can contain a NUL byte.
  std::string text;
  bool valid;
};

// SCOPED_TRACE attaches the text to a failure, and PrintToString escapes control bytes so that
// they stay readable in the output.
void ExpectAll(const JSONCase* begin, const JSONCase* end) {
  for (const JSONCase* c = begin; c != end; ++c) {
    SCOPED_TRACE(::testing::PrintToString(c->text));
    EXPECT_EQ(IsValidJSON(c->text), c->valid);
  }
}
// Takes a real array: std::begin and std::end do not compile for a pointer.
#define EXPECT_ALL(cases) ExpectAll(std::begin(cases), std::end(cases))

TEST(ValidJSONTest, TopLevel) {
  // The NUL case passes the length 3 explicitly. Built from the literal alone, the string would
  // end before the NUL and be the valid {}.
  const JSONCase cases[] = {
      {"{}", true},         {"  {}  ", true},
      {"\t\r\n{}\n", true}, {"null", true},
      {" null ", true},     {"{\"a\": [1, 2, {\"b\": null}], \"c\": true}", true},
      {"", false},          {"   ", false},
      {"[]", false},        {"\"a\"", false},
      {"42", false},        {"true", false},
      {"false", false},     {"{} {}", false},
      {"{}x", false},       {"null null", false},
      {"nul", false},       {"nullx", false},
      {"Null", false},      {"\xef\xbb\xbf{}", false},  // byte order mark
      {"\f{}", false},                                  // form feed is not JSON whitespace
      {"\v{}", false},      {std::string("{}\0", 3), false},
  };
  EXPECT_ALL(cases);
}

TEST(ValidJSONTest, Objects) {
  const JSONCase cases[] = {
      {"{\"a\":1}", true},
      {"{ \"a\" : 1 , \"b\" : 2 }", true},
      {"{\"a\":1,\"a\":2}", true},  // the later key wins
      {"{\"\":{}}", true},
      {"{'a':1}", false},
      {"{a:1}", false},
      {"{\"a\":1,}", false},
      {"{,}", false},
      {"{\"a\"}", false},
      {"{\"a\":}", false},
      {"{\"a\" 1}", false},
      {"{\"a\":1 \"b\":2}", false},
      {"{1:2}", false},
      {"{\"a\":1", false},
      {"{\"a\":1]", false},
      {"{\"a\":[}", false},
      {"{\"a\":[1,]}", false},
      {"{\"a\":[,1]}", false},
      {"{\"a\":[1 2]}", false},
      {"{\"a\":1}}", false},
      {"{/*c*/}", false},
      {"{} // c", false},
      {"{\"a\":True}", false},
      {"{\"a\":NaN}", false},
      {"{\"a\":undefined}", false},
  };
  EXPECT_ALL(cases);
}

TEST(ValidJSONTest, Strings) {
  // In the raw literals a backslash reaches the validator as a JSON escape, so \n there is
  // accepted. In the ordinary literals C++ resolves the escape first, so \n puts a bare line feed
  // inside the string, which is refused.
  const JSONCase cases[] = {
      {R"({"a":"\"\\\/\b\f\n\r\t"})", true},
      {R"({"a":"\u00e9\uD800\udc00\uffff"})", true},
      {R"({"a":"\ud800"})", true},     // lone surrogate escape: read as U+FFFD
      {"{\"a\":\"\xff\xfe\"}", true},  // invalid UTF-8 is accepted
      {"{\"\xc0\x80\":1}", true},
      {"{\"a\":\"\x7f\"}", true},
      {"{\"a\":\"\x01\"}", false},
      {"{\"a\":\"\n\"}", false},
      {"{\"a\":\"\t\"}", false},
      {R"({"a":"\x41"})", false},
      {R"({"a":"\'"})", false},
      {R"({"a":"\u12"})", false},
      {R"({"a":"\u12g4"})", false},
      {R"({"a":"\U0041"})", false},
      {"{\"a\":\"abc}", false},
      {"{\"a\":\"abc\\", false},
      {"{\"a\":\"abc\\\"}", false},
  };
  EXPECT_ALL(cases);
}

TEST(ValidJSONTest, NumberSyntax) {
  // 01 fails because the number ends after its leading 0, and the 1 that follows is neither a
  // comma nor a closing brace. 0x10 and 1_000 fail in the same way at the x and the underscore.
  const JSONCase cases[] = {
      {"{\"n\":0}", true},          {"{\"n\":-0}", true},     {"{\"n\":12.5e-3}", true},
      {"{\"n\":1E+2}", true},       {"{\"n\":0.0}", true},    {"{\"n\":-1.5E10}", true},
      {"{\"n\":01}", false},        {"{\"n\":-01}", false},   {"{\"n\":+1}", false},
      {"{\"n\":.5}", false},        {"{\"n\":1.}", false},    {"{\"n\":1.e3}", false},
      {"{\"n\":1e}", false},        {"{\"n\":1e+}", false},   {"{\"n\":-}", false},
      {"{\"n\":0x10}", false},      {"{\"n\":1_000}", false}, {"{\"n\":Infinity}", false},
      {"{\"n\":-Infinity}", false},
  };
  EXPECT_ALL(cases);
}

// 2^1024 - 2^970, halfway between the largest float64 and 2^1024: the least
// magnitude that rounds to infinity.
const std::string kHalfwayToInfinity =
    "1797693134862315807937289714053034150799341327100378269361737789804449682927647509466490179775"
    "8"
    "7207096330286416692887910946555547851940402630657488671505820681908902000708383676273854845817"
    "7"
    "1153176447573027006985557136695962284291481986083493647529271907416844436551070434271155969950"
    "8"
    "093042880177904174497792";

std::string Member(const std::string& number) { return "{\"n\":" + number + "}"; }

TEST(ValidJSONTest, NumberRange) {
  std::string just_below = kHalfwayToInfinity;
  // The constant ends in 2, so this is the integer one below it, with the same 309 digits. Only
  // the last digit decides between the two verdicts.
  just_below.back() = '1';
  // The long cases move the decimal point and let the exponent undo it, so the comparison must
  // follow the value and not the spelling. For 0.000 followed by 309 digits and e312, the three
  // leading zeros leave a magnitude of 312 - 3 = 309, the same as the threshold's, and the digits
  // decide. 1e309 has magnitude 1 + 309 = 310 and is refused without a digit being compared.
  const JSONCase cases[] = {
      {Member("1e400"), false},
      {Member("-1e400"), false},
      {Member("1e309"), false},
      {Member("1e308"), true},
      {Member("1.7976931348623157e308"), true},
      {Member("1.7976931348623158079e308"), true},
      {Member("1.797693134862315808e308"), false},
      {Member("-1.797693134862315808e308"), false},
      {Member(kHalfwayToInfinity), false},
      {Member(just_below), true},
      {Member(just_below + ".99999999999999999999"), true},
      {Member(kHalfwayToInfinity + ".0"), false},
      {Member(kHalfwayToInfinity + "0e-1"), false},
      {Member(just_below + "9e-1"), true},
      {Member("0." + kHalfwayToInfinity + "e309"), false},
      {Member("0.000" + just_below + "e312"), true},
      {Member("0.000" + kHalfwayToInfinity + "e312"), false},
      {Member("1e-400"), true},  // underflows to zero: fine
      {Member("1e-99999999999999999999999"), true},
      {Member("0e99999999999999999999999"), true},
      {Member("0.0000e400"), true},
      {Member("1e99999999999999999999999"), false},
      {Member(std::string(400, '0').insert(0, "0.") + "1e700"), true},   // 1e299
      {Member(std::string(400, '0').insert(0, "0.") + "1e710"), false},  // 1e309
      {Member("1" + std::string(308, '0')), true},
      {Member("1" + std::string(309, '0')), false},
  };
  EXPECT_ALL(cases);
}

// Nested(3) is {"a":[[]]}. The depth must be at least 2 for a valid document: 1 leaves the key
// without a value, and 0 wraps around in depth - 1.
std::string Nested(size_t depth) {
  // An object holding arrays, `depth` containers in all.
  return "{\"a\":" + std::string(depth - 1, '[') + std::string(depth - 1, ']') + "}";
}

TEST(ValidJSONTest, NestingLimit) {
  EXPECT_TRUE(IsValidJSON(Nested(kMaxJSONNesting)));
  EXPECT_FALSE(IsValidJSON(Nested(kMaxJSONNesting + 1)));

  std::string objects;
  // Objects at every level with a scalar in the middle, so the limit is also tested where a key is
  // read before each deeper container. The scalar adds no level.
  for (size_t i = 0; i < kMaxJSONNesting; ++i) objects += "{\"k\":";
  objects += "1";
  objects += std::string(kMaxJSONNesting, '}');
  EXPECT_TRUE(IsValidJSON(objects));
  EXPECT_FALSE(IsValidJSON("{\"k\":" + objects + "}"));
}

TEST(ValidJSONTest, DeepNestingNeedsNoStack) {
  // Each flag starts at the opposite of its expected value, so the test fails if the lambda does
  // not run.
  bool at_limit = false;
  bool beyond = true;
  bool unclosed = true;
  testing::RunOnSmallStack([&] {
    at_limit = IsValidJSON(Nested(kMaxJSONNesting));
    beyond = IsValidJSON(Nested(1000000));
    // Refused when the limit is reached, long before the missing brackets would matter.
    unclosed = IsValidJSON("{\"a\":" + std::string(5000000, '['));
  });
  EXPECT_TRUE(at_limit);
  EXPECT_FALSE(beyond);
  EXPECT_FALSE(unclosed);
}

TEST(ValidJSONTest, TruncationsOfAValidDocumentAreInvalid) {
  const std::string doc = R"({"a":[1,-2.5e3,true,false,null,"x\u0041"],"b":{"c":{}}})";
  // An assertion that stops the test: if the whole document were refused, the refused prefixes
  // would prove nothing.
  ASSERT_TRUE(IsValidJSON(doc));
  // Covers each proper prefix, from the empty text to the one lacking only the last brace. That
  // brace closes the outer object, so no prefix is complete.
  for (size_t n = 0; n < doc.size(); ++n) {
    SCOPED_TRACE(n);
    EXPECT_FALSE(IsValidJSON(doc.substr(0, n)));
  }
}

}  // namespace
}  // namespace provider
