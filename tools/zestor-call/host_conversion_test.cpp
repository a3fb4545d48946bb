/*
 * Runs ConvertAsHost over tables of JSON texts and parameter types and compares the result
 * exactly. The tables follow its three outcomes: a converted text, a refusal with an empty text,
 * and an error for input that is not one JSON value. Null at the top level has a test of its own,
 * because its outcome depends on the allow_null argument and not on the type. The last test covers
 * RefusalLine, which wraps a refusal in the full line.
 */
#include "tools/zestor-call/host_conversion.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "protocol/ovtypes/type.h"

namespace zestor::call {
namespace {

const ovtypes::Type kString = ovtypes::StringType();
const ovtypes::Type kNumber = ovtypes::NumberType();
const ovtypes::Type kBool = ovtypes::BoolType();
const ovtypes::Type kDynamic = ovtypes::DynamicPseudoType();
// With strings as the element type, a number or bool inside shows that elements are converted, and
// an array or object inside shows how a refused element is named.
const ovtypes::Type kListOfString = ovtypes::List(ovtypes::StringType());
const ovtypes::Type kMapOfString = ovtypes::Map(ovtypes::StringType());

struct ConvertCase {
  // A JSON text, so a JSON string needs its quotes within the C++ literal: R"("10")" is the
  // string, "10" the number.
  std::string json;
  ovtypes::Type type;
  std::string converted;  // the JSON that goes on to the encoder
};

TEST(ConvertAsHostTest, ConvertsAsTheHostDoes) {
  // The expected texts show the rewriting as well as the conversion. "-00.5" loses one zero and
  // becomes -0.5, "x<y" comes back with the < escaped, and {"b": 1e3, "a": true} returns with its
  // keys sorted and its blanks gone. The dynamic row keeps even its outer blanks, since that text
  // is not rebuilt.
  const std::vector<ConvertCase> cases = {
      // Numbers become their exact plain decimal text.
      {"12", kString, R"("12")"},
      {"1.50", kString, R"("1.5")"},
      {"1e3", kString, R"("1000")"},
      {"1E+3", kString, R"("1000")"},
      {"1e-7", kString, R"("0.0000001")"},
      {"-0", kString, R"("-0")"},
      {"-0.0", kString, R"("-0")"},
      {"0.1", kString, R"("0.1")"},
      {"-2.5e1", kString, R"("-25")"},
      {"12345678901234567890123", kString, R"("12345678901234567890123")"},
      {"1e400", kString, "\"1" + std::string(400, '0') + "\""},
      {"true", kString, R"("true")"},
      {"false", kString, R"("false")"},
      {R"("x<y")", kString, R"("x\u003cy")"},
      // Strings that read as decimal numbers become numbers.
      {R"("10")", kNumber, "10"},
      {R"("1e3")", kNumber, "1e3"},
      {R"("-1.5E-2")", kNumber, "-1.5E-2"},
      {R"("+1")", kNumber, "1"},
      {R"("007")", kNumber, "7"},
      {R"("-00.5")", kNumber, "-0.5"},
      {"1e400", kNumber, "1e400"},
      // Only these four strings become bools.
      {R"("true")", kBool, "true"},
      {R"("false")", kBool, "false"},
      {R"("1")", kBool, "true"},
      {R"("0")", kBool, "false"},
      {"true", kBool, "true"},
      // Tuples and objects, element by element; null elements are passed on.
      {R"([1, true, "x"])", kListOfString, R"(["1","true","x"])"},
      {"[]", kListOfString, "[]"},
      {R"(["a", null])", kListOfString, R"(["a",null])"},
      {R"({"b": 1e3, "a": true})", kMapOfString, R"({"a":"true","b":"1000"})"},
      {R"({"a": null})", kMapOfString, R"({"a":null})"},
      {"{}", kMapOfString, "{}"},
      // A dynamic parameter takes the text as it is.
      {R"( [1, "a", {"k": null}] )", kDynamic, R"( [1, "a", {"k": null}] )"},
      {"null", kDynamic, "null"},
  };
  for (const ConvertCase& c : cases) {
    SCOPED_TRACE(c.json + " for " + c.type.String());
    // Null is allowed for the dynamic type alone, which its null row needs. The rows with a null
    // inside a list or map run with null disallowed, and so show that the permission concerns the
    // whole argument and not its elements.
    zestor::Result<HostConversion> converted =
        ConvertAsHost(c.json, c.type, c.type.Equal(kDynamic));
    // Has to be fatal, because the lines below dereference the result.
    ASSERT_TRUE(converted.ok()) << converted.error().Message();
    // The message is evaluated only when the expectation fails, and then the refusal holds a
    // value, so dereferencing it there is valid.
    EXPECT_EQ(converted->refusal, std::nullopt) << *converted->refusal;
    EXPECT_EQ(converted->json, c.converted);
  }
}

struct RefuseCase {
  std::string json;
  ovtypes::Type type;
  // The bare message, without the "Invalid value for" prefix and the closing full stop that
  // RefusalLine adds.
  std::string refusal;
};

TEST(ConvertAsHostTest, RefusesWithTheHostsMessage) {
  // The hint quotes the lowercase word and not the input, so "TRUE" and "True" share one message.
  const std::string use_true = "a bool is required; to convert from string, use lowercase \"true\"";
  const std::string use_false =
      "a bool is required; to convert from string, use lowercase \"false\"";
  // The number strings fail at different points of the grammar: "-" has no digit after its sign,
  // "1." none after the point, "1e" none in the exponent, while "1_000" reads as 1 and then has
  // characters left over. The bool rows separate numbers, which are the wrong kind, from strings
  // such as "yes", which are the right kind with the wrong text.
  const std::vector<RefuseCase> cases = {
      // Strings that are not plain decimal numbers.
      {R"("ten")", kNumber, "a number is required"},
      {R"(" 10")", kNumber, "a number is required"},
      {R"("10 ")", kNumber, "a number is required"},
      {R"("0x10")", kNumber, "a number is required"},
      {R"("")", kNumber, "a number is required"},
      {R"(".5")", kNumber, "a number is required"},
      {R"("1.")", kNumber, "a number is required"},
      {R"("1e")", kNumber, "a number is required"},
      {R"("-")", kNumber, "a number is required"},
      {R"("Infinity")", kNumber, "a number is required"},
      {R"("Inf")", kNumber, "a number is required"},
      {R"("NaN")", kNumber, "a number is required"},
      {R"("1_000")", kNumber, "a number is required"},
      {R"("0x1p4")", kNumber, "a number is required"},
      // A bool never becomes a number; nor does a tuple or object.
      {"true", kNumber, "number required"},
      {"[1]", kNumber, "number required"},
      {R"({"a": 1})", kNumber, "number required"},
      // Bools: three messages.
      {"1", kBool, "bool required"},
      {"0", kBool, "bool required"},
      {R"("TRUE")", kBool, use_true},
      {R"("True")", kBool, use_true},
      {R"("FALSE")", kBool, use_false},
      {R"("yes")", kBool, "a bool is required"},
      {R"(" true")", kBool, "a bool is required"},
      {R"("")", kBool, "a bool is required"},
      {"[true]", kBool, "bool required"},
      // Structural refusals.
      {R"(["a"])", kString, "string required"},
      {R"({"a": "b"})", kString, "string required"},
      {R"("a")", kListOfString, "list of string required"},
      {"1", kListOfString, "list of string required"},
      {R"({"a": "b"})", kListOfString, "list of string required"},
      {R"("a")", kMapOfString, "map of string required"},
      {R"(["a"])", kMapOfString, "map of string required"},
      {"[]", kMapOfString, "map of string required"},
      // An element that does not convert, named by index or by key; the
      // first in order (keys in sorted order) is the one named.
      {"[[1]]", kListOfString, "element 0: string required"},
      {R"(["a", {"b": 1}, [2]])", kListOfString, "element 1: string required"},
      {R"({"a": [1]})", kMapOfString, "element \"a\": string required"},
      {R"({"z": [1], "b": {}})", kMapOfString, "element \"b\": string required"},
      {R"({"a\"b": [1]})", kMapOfString, "element \"a\\\"b\": string required"},
      // Null where the parameter does not allow it, of any type.
      {"null", kString, "argument must not be null"},
      {"null", kNumber, "argument must not be null"},
      {"null", kBool, "argument must not be null"},
      {"null", kListOfString, "argument must not be null"},
      {"null", kMapOfString, "argument must not be null"},
      {"null", kDynamic, "argument must not be null"},
  };
  for (const RefuseCase& c : cases) {
    SCOPED_TRACE(c.json + " for " + c.type.String());
    // Null is disallowed throughout, as the null rows at the end of the table require.
    zestor::Result<HostConversion> converted = ConvertAsHost(c.json, c.type, false);
    ASSERT_TRUE(converted.ok()) << converted.error().Message();
    EXPECT_EQ(converted->refusal, c.refusal);
    // Matters most for ["a", {"b": 1}, [2]], where the first element had been converted before the
    // second was refused.
    EXPECT_EQ(converted->json, "");
  }
}

TEST(ConvertAsHostTest, NullPassesWhereTheParameterAllowsIt) {
  // The type has no say once null is allowed: a list parameter receives null too, not an empty
  // array.
  for (const ovtypes::Type& type : {kString, kNumber, kBool, kListOfString, kDynamic}) {
    SCOPED_TRACE(type.String());
    zestor::Result<HostConversion> converted = ConvertAsHost("null", type, true);
    ASSERT_TRUE(converted.ok()) << converted.error().Message();
    EXPECT_EQ(converted->refusal, std::nullopt);
    EXPECT_EQ(converted->json, "null");
  }
}

TEST(ConvertAsHostTest, FailsOnTextThatIsNotOneJSONValue) {
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"", "unexpected end of JSON input"},
      {"10.0.0.1", "invalid character '.' after top-level value"},
      {"1 2", "invalid character '2' after top-level value"},
      {"[1", "unexpected end of JSON input"},
      {"{\"a\" 1}", "invalid character '1' after object key"},
      {"tru", "unexpected end of JSON input"},
      {"'a'", "invalid character '\\'' looking for beginning of value"},
  };
  for (const auto& [json, message] : cases) {
    SCOPED_TRACE(json);
    // The two calls differ in both type and null permission yet must give the same message,
    // because the text is validated before either is looked at.
    EXPECT_EQ(ConvertAsHost(json, kString, false).error().Message(), message);
    EXPECT_EQ(ConvertAsHost(json, kDynamic, true).error().Message(), message);
  }
}

TEST(RefusalLineTest, IsTheHostsLine) {
  // Only the parameter name is quoted by RefusalLine; quotes already inside a refusal, as in the
  // second case, pass through unaltered.
  EXPECT_EQ(RefusalLine("bool", "bool required"),
            "Invalid value for \"bool\" parameter: bool required.");
  EXPECT_EQ(RefusalLine("map", "element \"a\": string required"),
            "Invalid value for \"map\" parameter: element \"a\": string required.");
}

}  // namespace
}  // namespace zestor::call
