// CallFunction with bad input, sent as raw protocol messages to the real
// executable: calls that do not fit the signature, argument bytes that do not
// decode, values of the wrong kind for each parameter type, null and unknown
// values where the signature forbids them, integers out of range, invalid
// UTF-8 and a pattern that does not compile. Every case checks the exact
// error text and argument position; after each one a good call must still
// succeed.
#include <google/protobuf/empty.pb.h>

#include <cmath>
#include <functional>
#include <limits>
#include <thread>

#include "plugin/internal/plugin/grpc_stdio.grpc.pb.h"
#include "tests/wire/wire_support.h"

namespace zestor::wire {
namespace {

using mp::Str;

// Covers the checks made before an argument is decoded: is there a function of that name, and does
// the argument count fit. Neither error belongs to one argument, so these rows expect no position.
// CountMismatch takes the declared count first and the received one second: `between` has three
// parameters and gets two integers here, hence CountMismatch(3, 2).
TEST_F(WireTest, CallsThatDoNotFitTheSignature) {
  // The name comes back in quoted form, with a tab written as \t and a backslash put before a
  // quote or a backslash. Names are matched with case, so "Between" is unknown although `between`
  // exists. In the last row both arguments are undecodable, yet the error speaks of the count,
  // which pins the order of the checks.
  ExpectCalls({
      {"unknown name", CallMsgPack("nope", {Str("x")}),
       Refused("Function Not Found: No function named \"nope\" was found in the provider.")},
      {"empty name", CallMsgPack("", {}),
       Refused("Function Not Found: No function named \"\" was found in the provider.")},
      {"name quoted with escapes", CallMsgPack("a\tb\"\\", {}),
       Refused(
           "Function Not Found: No function named \"a\\tb\\\"\\\\\" was found in the provider.")},
      {"name in other case", CallMsgPack("Between", {}),
       Refused("Function Not Found: No function named \"Between\" was found in the provider.")},
      {"one argument too many", CallMsgPack("http_success", {mp::Int(200), mp::Int(200)}),
       Refused(CountMismatch(1, 2))},
      {"one argument too few", CallMsgPack("between", {mp::Int(1), mp::Int(2)}),
       Refused(CountMismatch(3, 2))},
      {"no arguments for two parameters", CallMsgPack("regex", {}), Refused(CountMismatch(2, 0))},
      {"no arguments for a dynamic parameter", CallMsgPack("null", {}),
       Refused(CountMismatch(1, 0))},
      // The count is checked before any argument is looked at.
      {"too many undecodable arguments", Call("true", {Neither(), Neither()}),
       Refused(CountMismatch(1, 2))},
  });
  ShutdownAndCheck();
}

// Follows the raw bytes of an argument up to the point where they become a value. A decoding error
// carries the argument's zero-based position twice, in its text through UnmarshalError and as the
// last value given to Refused, so the two numbers in a row must agree.
TEST_F(WireTest, ArgumentBytes) {
  const std::string none = "DynamicValue had no JSON or msgpack data set";
  // `starts_with` takes the prefix first. In the row with both forms set, MessagePack says "zz"
  // and JSON says "ab", and "abc" starts only with the latter, so true shows that JSON was used.
  // The cut-short rows announce more bytes than they hold: A5 promises a text of five bytes and
  // two follow. That literal is split because \xA5ab would be read as one long hex escape. JSON
  // scalars are converted to the parameter's type, so 12 becomes the text "12", a prefix of "123".
  ExpectCalls({
      {"neither MessagePack nor JSON", Call("not_empty", {Neither()}),
       Refused(UnmarshalError(0, none), 0)},
      {"neither, at the second position", Call("starts_with", {MsgPack(Str("a")), Neither()}),
       Refused(UnmarshalError(1, none), 1)},
      // The first failing argument stops decoding: the later bad one is not
      // reported.
      {"two bad arguments", Call("starts_with", {Neither(), MsgPack("\xC1")}),
       Refused(UnmarshalError(0, none), 0)},
      {"both set: JSON is decoded",
       Call("starts_with", {Both(Str("zz"), "\"ab\""), Json("\"abc\"")}), Returns(true)},
      {"both set: bad JSON beside good MessagePack", Call("not_empty", {Both(Str("x"), "1 2")}),
       Returns(true)},
      {"both set: JSON of the wrong kind", Call("true", {Both(mp::Bool(true), "[]")}),
       Refused(UnmarshalError(0, "unsupported type json.Delim sent as ovtypes.Bool"), 0)},
      {"the never-used code C1", CallMsgPack("not_empty", {"\xC1"}),
       Refused(
           UnmarshalError(
               0, "error decoding string: msgpack: invalid code=c1 decoding string/bytes length"),
           0)},
      {"a text cut short",
       CallMsgPack("not_empty", {"\xA5"
                                 "ab"}),
       Refused(UnmarshalError(0, "error decoding string: unexpected EOF"), 0)},
      {"an integer cut short", CallMsgPack("positive", {"\xD2\x00"}),
       Refused(UnmarshalError(0, "couldn't decode number as int64: unexpected EOF"), 0)},
      {"a float cut short", CallMsgPack("positive", {"\xCB\x3F\xF0"}),
       Refused(UnmarshalError(0, "couldn't decode number as float64: unexpected EOF"), 0)},
      // Bytes after the first complete item are ignored.
      {"trailing bytes", CallMsgPack("not_empty", {Str("a") + "\xC1\xC1"}), Returns(true)},
      {"JSON syntax error", Call("not_empty", {Json("\"abc")}),
       Refused(UnmarshalError(0, "error reading token: unexpected end of JSON input"), 0)},
      {"JSON number for a text", Call("starts_with", {Json("12"), Json("123")}), Returns(true)},
      {"JSON true for a text", Call("starts_with", {Json("true"), Json("\"truest\"")}),
       Returns(true)},
      {"JSON text with a capital for a boolean", Call("true", {Json("\"True\"")}),
       Refused(UnmarshalError(0, "to convert from string, use lowercase \"true\""), 0)},
      {"JSON 1 for a boolean", Call("true", {Json("1")}), Returns(true)},
      {"JSON null", Call("null", {Json("null")}), Returns(true)},
  });
  ShutdownAndCheck();
}

// Sends MessagePack items whose kind mostly does not suit the parameter, grouped by parameter
// type. The position names the whole argument even when the fault lies deeper, and the text adds
// the path: in the list ["a", 1] the second element is wrong, which gives position 0 and
// ElementKeyInt(1). A bad map value is named by its key, while the error for a bad map key has no
// path.
TEST_F(WireTest, WrongMessagePackKindForEachParameterType) {
  // Ending shared by the errors of whatever reads a text. `code` is the first byte of the
  // offending item in hex without leading zeros, so the integer 5 shows as 5, false as c2, a
  // float64 as cb and an empty map as 80.
  auto not_text = [](const std::string& code) {
    return "msgpack: invalid code=" + code + " decoding string/bytes length";
  };
  // A Number accepts an integer, a float or a text to parse, and other kinds are tried as a text,
  // which is why a boolean fails with "couldn't decode number as string". Offsets in parse errors
  // count from zero: in "0x10" the 0 is read and the x at offset 1 is refused. 1e400 lies beyond a
  // double's largest value, about 1.8e308, and still compares greater than 1e308. A Dynamic must
  // be an array of two items, the type as JSON and then the value, so zero or three items fail on
  // the count.
  ExpectCalls({
      // Number.
      {"Number given a boolean", CallMsgPack("positive", {mp::Bool(true)}),
       Refused(UnmarshalError(0, "couldn't decode number as string: " + not_text("c3")), 0)},
      {"Number given an array", CallMsgPack("positive", {mp::ArrayHeader(0)}),
       Refused(UnmarshalError(0, "couldn't decode number as string: " + not_text("90")), 0)},
      {"Number given a word", CallMsgPack("positive", {Str("abc")}),
       Refused(UnmarshalError(0, "error parsing \"abc\" as number: unexpected \"a\" at offset 0"),
               0)},
      {"Number given the empty text", CallMsgPack("positive", {Str("")}),
       Refused(UnmarshalError(0, "error parsing \"\" as number: empty text"), 0)},
      {"Number given a hexadecimal text", CallMsgPack("positive", {Str("0x10")}),
       Refused(UnmarshalError(0, "error parsing \"0x10\" as number: unexpected \"x\" at offset 1"),
               0)},
      {"Number given a leading blank", CallMsgPack("positive", {Str(" 1")}),
       Refused(UnmarshalError(0, "error parsing \" 1\" as number: unexpected \" \" at offset 0"),
               0)},
      {"Number given nan", CallMsgPack("positive", {Str("nan")}),
       Refused(UnmarshalError(0, "error parsing \"nan\" as number: unexpected \"n\" at offset 0"),
               0)},
      {"Number given a float NaN",
       CallMsgPack("positive", {mp::Float64(std::numeric_limits<double>::quiet_NaN())}),
       Refused(UnmarshalError(0, "couldn't decode number as float64: NaN is not a number"), 0)},
      {"Number given Inf", CallMsgPack("positive", {Str("Inf")}), Returns(true)},
      {"Number given 1e400", CallMsgPack("greater", {mp::Float64(1e308), Str("1e400")}),
       Returns(true)},
      {"Number at the third position", CallMsgPack("between", {mp::Int(1), mp::Int(2), Str("x")}),
       Refused(UnmarshalError(2, "error parsing \"x\" as number: unexpected \"x\" at offset 0"),
               2)},
      // String.
      {"String given an integer", CallMsgPack("not_empty", {mp::Int(5)}),
       Refused(UnmarshalError(0, "error decoding string: " + not_text("5")), 0)},
      {"String given a boolean", CallMsgPack("not_empty", {mp::Bool(false)}),
       Refused(UnmarshalError(0, "error decoding string: " + not_text("c2")), 0)},
      {"String given a float", CallMsgPack("not_empty", {mp::Float64(1.5)}),
       Refused(UnmarshalError(0, "error decoding string: " + not_text("cb")), 0)},
      {"String given a map", CallMsgPack("not_empty", {mp::MapHeader(0)}),
       Refused(UnmarshalError(0, "error decoding string: " + not_text("80")), 0)},
      {"String given binary", CallMsgPack("not_empty", {mp::Bin("b")}), Returns(true)},
      // Bool.
      {"Bool given an integer", CallMsgPack("true", {mp::Int(1)}),
       Refused(UnmarshalError(0, "couldn't decode bool: msgpack: invalid code=1 decoding bool"),
               0)},
      {"Bool given a text", CallMsgPack("false", {Str("true")}),
       Refused(UnmarshalError(0, "couldn't decode bool: msgpack: invalid code=a4 decoding bool"),
               0)},
      // Int64.
      {"Int64 given a word", CallMsgPack("http_success", {Str("x")}),
       Refused(UnmarshalError(0, "error parsing \"x\" as number: unexpected \"x\" at offset 0"),
               0)},
      {"Int64 given a boolean", CallMsgPack("http_redirect", {mp::Bool(false)}),
       Refused(UnmarshalError(0, "couldn't decode number as string: " + not_text("c2")), 0)},
      // List of String.
      {"List given a map", CallMsgPack("contains", {mp::MapHeader(0), Str("a")}),
       Refused(UnmarshalError(
                   0, "error decoding list length: msgpack: invalid code=80 decoding array length"),
               0)},
      {"List given a text", CallMsgPack("contains", {Str("a"), Str("a")}),
       Refused(UnmarshalError(
                   0, "error decoding list length: msgpack: invalid code=a1 decoding array length"),
               0)},
      {"List element of the wrong kind",
       CallMsgPack("contains", {mp::Array({Str("a"), mp::Int(1)}), Str("a")}),
       Refused(UnmarshalError(0, "ElementKeyInt(1): error decoding string: " + not_text("1")), 0)},
      // Map of String.
      {"Map given an array", CallMsgPack("key", {Str("k"), mp::ArrayHeader(0)}),
       Refused(UnmarshalError(
                   1, "error decoding map length: msgpack: unexpected code=90 decoding map length"),
               1)},
      {"Map key that is no text",
       CallMsgPack("key", {Str("k"), mp::MapHeader(1) + mp::Int(1) + Str("v")}),
       Refused(UnmarshalError(1, "error decoding map key: " + not_text("1")), 1)},
      {"Map element of the wrong kind",
       CallMsgPack("value", {Str("v"), mp::MapHeader(1) + Str("k") + mp::Int(1)}),
       Refused(
           UnmarshalError(1, "ElementKeyString(\"k\"): error decoding string: " + not_text("1")),
           1)},
      // Dynamic.
      {"Dynamic given a bare text", CallMsgPack("not_null", {Str("x")}),
       Refused(UnmarshalError(0,
                              "error checking length of DynamicPseudoType value: msgpack: invalid "
                              "code=a1 decoding array length"),
               0)},
      {"Dynamic given three items",
       CallMsgPack("not_null", {mp::Array({Str("\"string\""), Str("a"), Str("b")})}),
       Refused(UnmarshalError(0, "expected 2 elements in DynamicPseudoType array, got 3"), 0)},
      {"Dynamic given no items", CallMsgPack("null", {mp::ArrayHeader(0)}),
       Refused(UnmarshalError(0, "expected 2 elements in DynamicPseudoType array, got 0"), 0)},
      {"Dynamic type that is no text", CallMsgPack("not_null", {mp::Array({mp::Int(5), Str("x")})}),
       Refused(UnmarshalError(0, "error decoding bytes: " + not_text("5")), 0)},
      {"Dynamic value that does not match its type",
       CallMsgPack("not_null", {mp::Dynamic("\"string\"", mp::Int(1))}),
       Refused(UnmarshalError(0, "error decoding string: " + not_text("1")), 0)},
      {"Dynamic list whose elements differ in type",
       CallMsgPack("not_null", {mp::Dynamic("[\"list\",\"dynamic\"]",
                                            mp::Array({mp::Dynamic("\"string\"", Str("a")),
                                                       mp::Dynamic("\"number\"", mp::Int(1))}))}),
       Refused(UnmarshalError(0, "elements do not all have the same types"), 0)},
      {"Dynamic object with an unknown attribute",
       CallMsgPack("not_null", {mp::Dynamic("[\"object\",{\"a\":\"string\"}]",
                                            mp::MapHeader(1) + Str("b") + Str("x"))}),
       Refused(UnmarshalError(0, "unknown attribute \"b\""), 0)},
      {"Dynamic tuple of the wrong length",
       CallMsgPack("not_null", {mp::Dynamic("[\"tuple\",[\"string\"]]", mp::ArrayHeader(0))}),
       Refused(UnmarshalError(0, "error decoding tuple; expected 1 items, got 0"), 0)},
      {"Dynamic good list",
       CallMsgPack("not_null", {mp::Dynamic("[\"list\",\"string\"]", mp::Array({Str("a")}))}),
       Returns(true)},
  });
  ShutdownAndCheck();
}

TEST_F(WireTest, DynamicTypeFormsThatAreMalformed) {
  // Builds one row from a type form and the cause expected after the common prefix. The value "x"
  // is a sound text throughout, so the type is the thing to refuse. The row's name keeps 40
  // characters of the form, since the deep one is 9000008 bytes long and would flood a failure
  // message.
  auto bad_type = [](const std::string& type_json, const std::string& cause) {
    return CallCase{"type form " + type_json.substr(0, 40),
                    CallMsgPack("not_null", {mp::Dynamic(type_json, Str("x"))}),
                    Refused(UnmarshalError(0, "error parsing type information: " + cause), 0)};
  };
  std::string deep;
  // Nests a million lists around one string and closes each bracket, so the form is valid JSON and
  // the depth limit of 256 is what refuses it. Unlimited recursion at this depth could exhaust the
  // stack.
  for (int i = 0; i < 1000000; ++i) deep += "[\"list\",";
  deep += "\"string\"" + std::string(1000000, ']');
  // A tuple of 65536 element types: with the tuple, one type too many.
  std::string many = "[\"tuple\",[\"string\"";
  // Starts at 1 because the opening literal already holds one "string": 1 + 65535 makes 65536
  // elements, and the tuple itself is type number 65537.
  for (int i = 1; i < 65536; ++i) many += ",\"string\"";
  many += "]]";
  // Two kinds of surplus are told apart: a token after the whole form is a JSON error, while a
  // third item inside ["list","string",1] is an error of the type description. An empty form and
  // one cut off after "list" end alike, as unexpected end of input. For tuple and object the
  // second item must be an array of types or an object of attributes, and the error names what
  // came instead.
  ExpectCalls({
      bad_type("42", "invalid type description"),
      bad_type("null", "invalid type description"),
      bad_type("\"strin\"", "invalid primitive type name \"strin\""),
      bad_type("\"string\" 1", "invalid character '1' after top-level value"),
      bad_type("[\"array\",\"string\"]", "invalid complex type kind name"),
      bad_type("[1,\"string\"]", "invalid complex type kind name"),
      bad_type("[\"list\",\"string\",1]", "unexpected extra data in type description"),
      bad_type("{}", "invalid complex type description"),
      bad_type("[\"list\"", "unexpected end of JSON input"),
      bad_type("", "unexpected end of JSON input"),
      bad_type("[\"tuple\",\"string\"]", "json: cannot unmarshal string into tuple element types"),
      bad_type("[\"object\",[\"a\"]]", "json: cannot unmarshal array into object attribute types"),
      bad_type(deep, "exceeded max depth of 256 nested arrays and objects"),
      bad_type(many, "exceeded max of 65536 types in type description"),
  });
  ShutdownAndCheck();
}

TEST_F(WireTest, NullAndUnknownWhereTheSignatureForbidsThem) {
  // The decoder lets them through; the function refuses an argument that is
  // itself null or unknown, naming it, and an element of one through the
  // conversion into its native target, without a position.
  auto null_at = [](int position) {
    // Positions count from zero and appear in the text as well as in the expected position, so the
    // null map in key("a", null) is reported at 1.
    return Failed("Invalid Null Argument: The argument at position " + std::to_string(position) +
                      " is null, but this function does not accept null values for it.",
                  position);
  };
  auto unknown_at = [](int position) {
    return Failed("Invalid Unknown Argument: The argument at position " + std::to_string(position) +
                      " is unknown, but this function does not accept unknown values for it.",
                  position);
  };
  // Start of the error for a null or unknown element. The row appends the rest, whose path names
  // the element and not the argument: [1] is the second item of ["a", null], and ["k"] the value
  // under key "k".
  const std::string build =
      "Value Conversion Error: An unexpected error was encountered trying to build a value. This "
      "is always an error in the provider. Please report the following to the provider "
      "developer:\n\n";
  // A null is refused the same way whether it arrives as MessagePack or JSON. The row with D5
  // sends another extension form than mp::Unknown() does, and it still counts as unknown. The last
  // rows fix the rules for dynamic parameters: a bare null and a typed null are both null, while
  // an unknown value is not, so `not_null` gives true for it and `null` gives false.
  ExpectCalls({
      {"null text", CallMsgPack("not_empty", {mp::Nil()}), null_at(0)},
      {"unknown text", CallMsgPack("not_empty", {mp::Unknown()}), unknown_at(0)},
      {"null JSON text", Call("empty", {Json("null")}), null_at(0)},
      {"unknown of another extension form", CallMsgPack("empty", {"\xD5\x07\x01\x02"}),
       unknown_at(0)},
      {"null boolean", CallMsgPack("true", {mp::Nil()}), null_at(0)},
      {"null number", CallMsgPack("positive", {mp::Nil()}), null_at(0)},
      {"unknown number", CallMsgPack("between", {mp::Int(1), mp::Unknown(), mp::Int(1)}),
       unknown_at(1)},
      {"null status code", CallMsgPack("http_success", {mp::Nil()}), null_at(0)},
      {"unknown status code", CallMsgPack("http_success", {mp::Unknown()}), unknown_at(0)},
      {"null list", CallMsgPack("contains", {mp::Nil(), Str("a")}), null_at(0)},
      {"null key", CallMsgPack("key", {mp::Nil(), mp::MapHeader(0)}), null_at(0)},
      {"null map", CallMsgPack("key", {Str("a"), mp::Nil()}), null_at(1)},
      {"list with a null element",
       CallMsgPack("contains", {mp::Array({Str("a"), mp::Nil()}), Str("a")}),
       Failed(build +
              "Received null value, however the target type cannot handle null values. Use the "
              "corresponding `types` package type, a pointer type or a custom type that handles "
              "null values.\n\nPath: [1]\nTarget Type: std::string\nSuggested `types` Type: "
              "basetypes.StringValue\nSuggested Pointer Type: *std::string")},
      {"map with an unknown element",
       CallMsgPack("value", {Str("a"), mp::MapHeader(1) + Str("k") + mp::Unknown()}),
       Failed(build +
              "Received unknown value, however the target type cannot handle unknown values. Use "
              "the corresponding `types` package type or a custom type that handles unknown "
              "values.\n\nPath: [\"k\"]\nTarget Type: std::string\nSuggested Type: "
              "basetypes.StringValue")},
      // Allowed: the dynamic parameters of null and not_null.
      {"null dynamic", CallMsgPack("null", {mp::Nil()}), Returns(true)},
      {"null text in a dynamic slot", CallMsgPack("null", {mp::Dynamic("\"string\"", mp::Nil())}),
       Returns(true)},
      {"unknown dynamic", CallMsgPack("not_null", {mp::Unknown()}), Returns(true)},
      {"unknown dynamic is not null", CallMsgPack("null", {mp::Unknown()}), Returns(false)},
  });
  ShutdownAndCheck();
}

// Int64 arguments are decoded as general numbers first and converted afterwards, so the refused
// values here pass the decoder and fail in the conversion, with ConvertError in place of
// UnmarshalError.
TEST_F(WireTest, Int64ArgumentsOutOfRange) {
  auto refused = [](const std::string& name, const std::string& argument,
                    const std::string& cause) {
    return CallCase{name, CallMsgPack("http_success", {argument}),
                    Refused(ConvertError(0, cause), 0)};
  };
  const double inf = std::numeric_limits<double>::infinity();
  // Numbers must keep more precision than a double: 1e-400 would round to 0 and
  // 200.000000000000000000000000000001 to 200, and both would pass as integers. Messages print ten
  // significant digits, so the latter is refused as "Value 200", and 2^63 = 9223372036854775808,
  // one above the largest int64, shows as 9.223372037e+18. Infinity is reported as no integer and
  // not as out of range. The last row sends 2^32 + 200 = 4294967496, which a cut to 32 bits would
  // turn into 200 and a wrong true.
  ExpectCalls({
      refused("a fraction", mp::Float64(200.5), "Value 200.5 is not an integer."),
      refused("a fraction as text", Str("0.5"), "Value 0.5 is not an integer."),
      refused("a tiny fraction", Str("1e-400"), "Value 1e-400 is not an integer."),
      refused("two to the 63", mp::Uint64(uint64_t{1} << 63),
              "Value 9.223372037e+18 cannot be represented as a 64-bit integer."),
      refused("below the signed range", Str("-9223372036854775809"),
              "Value -9.223372037e+18 cannot be represented as a 64-bit integer."),
      refused("the largest unsigned", mp::Uint64(std::numeric_limits<uint64_t>::max()),
              "Value 1.844674407e+19 cannot be represented as a 64-bit integer."),
      refused("1e30 as text", Str("1e30"),
              "Value 1e+30 cannot be represented as a 64-bit integer."),
      refused("infinity", mp::Float64(inf), "Value +Inf is not an integer."),
      refused("a fraction beyond any float", Str("200.000000000000000000000000000001"),
              "Value 200 is not an integer."),
      {"200.0 is the integer 200", CallMsgPack("http_success", {mp::Float64(200.0)}),
       Returns(true)},
      {"200 as text", CallMsgPack("http_success", {Str("2e2")}), Returns(true)},
      {"the smallest signed",
       CallMsgPack("http_success", {mp::Int(std::numeric_limits<int64_t>::min())}), Returns(false)},
      {"200 in the low bits only", CallMsgPack("http_success", {mp::Int((int64_t{1} << 32) + 200)}),
       Returns(false)},
  });
  ShutdownAndCheck();
}

// Argument texts travel inside encoded values, so bad bytes get through to the functions, while an
// error text has to be valid UTF-8 on its way back. The rows check both directions.
TEST_F(WireTest, InvalidUtf8InTexts) {
  // UTF-8 encoding of U+FFFD, the replacement character. The map key FF FE is two bad bytes and so
  // becomes two of them.
  const std::string replacement = "\xEF\xBF\xBD";
  // FF is a prefix of FF FE byte by byte, so `starts_with` is true. In the number text the digit 1
  // is read first, which puts the bad byte at offset 1; quoting turns that byte into the four
  // plain characters \xff, leaving nothing to replace.
  ExpectCalls({
      // Texts are bytes: invalid UTF-8 is data like any other.
      {"not_empty", CallMsgPack("not_empty", {Str("\xFF")}), Returns(true)},
      {"starts_with", CallMsgPack("starts_with", {Str("\xFF"), Str("\xFF\xFE")}), Returns(true)},
      {"uppercased", CallMsgPack("uppercased", {Str("\xC3")}), Returns(true)},
      {"contains", CallMsgPack("contains", {mp::Array({Str("\xFE")}), Str("\xFE")}), Returns(true)},
      {"valid_json accepts it inside strings", CallMsgPack("valid_json", {Str("{\"\xFF\":1}")}),
       Returns(true)},
      // The error text reaches the host repaired, one replacement per bad byte.
      {"regex pattern", CallMsgPack("regex", {Str("a\xFF"), Str("a")}),
       Failed("error parsing regexp: invalid UTF-8: `a" + replacement + "`")},
      {"map key in an error path",
       CallMsgPack("key", {Str("k"), mp::MapHeader(1) + Str("\xFF\xFE") + mp::Int(1)}),
       Refused(UnmarshalError(1, "ElementKeyString(\"" + replacement + replacement +
                                     "\"): error decoding string: msgpack: invalid code=1 "
                                     "decoding string/bytes length"),
               1)},
      // %q writes each bad byte as an escape.
      {"number text", CallMsgPack("positive", {Str("1\xFF")}),
       Refused(UnmarshalError(
                   0, "error parsing \"1\\xff\" as number: unexpected \"\\xff\" at offset 1"),
               0)},
  });
  ShutdownAndCheck();
}

// Records at every level, so that anything else on standard error shows.
class TraceWireTest : public WireTest {
 protected:
  // GoogleTest constructs the fixture before it calls SetUp, so the variables are already in place
  // for any set-up code of the base class.
  TraceWireTest() { extra_env_ = {{"OV_LOG_SDK", "TRACE"}, {"OV_LOG_PROVIDER_ZESTOR", "TRACE"}}; }
};

TEST_F(TraceWireTest, RegexCompileErrorsWriteOnlyJsonRecords) {
  // Both arguments are valid texts, so these errors come from compiling the pattern and carry no
  // position. Some messages quote just the offending part, such as `{1001}` from a{1001}. In the
  // nested repeats each count of 100 is far below the refused 1001, but together they ask for 100
  // * 100 * 100 = 1000000 copies, and the product is what breaks the limit.
  ExpectCalls({
      {"missing closing parenthesis", CallMsgPack("regex", {Str("("), Str("x")}),
       Failed("error parsing regexp: missing closing ): `(`")},
      {"repeat count", CallMsgPack("regex", {Str("a{1001}"), Str("x")}),
       Failed("error parsing regexp: invalid repeat count: `{1001}`")},
      {"nested repetition", CallMsgPack("regex", {Str("a**"), Str("x")}),
       Failed("error parsing regexp: invalid nested repetition operator: `**`")},
      {"bad escape", CallMsgPack("regex", {Str("\\8"), Str("x")}),
       Failed("error parsing regexp: invalid escape sequence: `\\8`")},
      {"repeat counts that multiply beyond the limit",
       CallMsgPack("regex", {Str("((a{100}){100}){100}"), Str("x")}),
       Failed("error parsing regexp: invalid repeat count: `{100}`")},
      {"unexpected closing parenthesis", CallMsgPack("regex", {Str("a)"), Str("x")}),
       Failed("error parsing regexp: unexpected ): `a)`")},
      {"a good pattern", CallMsgPack("regex", {Str("^a+$"), Str("aaa")}), Returns(true)},
  });
  ShutdownAndCheck();
}

// The protobuf runtime refuses text fields that are not UTF-8 before any
// handler runs; the refusal must not reach standard error as anything but a
// JSON record.
TEST_F(TraceWireTest, InvalidUtf8InNamesIsRefusedByTheWireFormat) {
  // One RPC under a name for failure messages. The context comes from the loop, which sets the
  // deadline, while request and response live inside the lambda, since only the returned status is
  // checked.
  struct Case {
    const char* name;
    std::function<grpc::Status(grpc::ClientContext*)> call;
  };
  const std::string bad = "ab\xFF";
  // The lambdas capture by reference, which holds as long as the vector stays inside this test
  // body. Apart from the bad name the requests are left empty, so that the name is the reason for
  // the refusal.
  const std::vector<Case> cases = {
      {"function name",
       [&](grpc::ClientContext* context) {
         ovplugin6::CallFunction_Response response;
         return provider_->CallFunction(context, CallMsgPack(bad, {}), &response);
       }},
      {"resource type",
       [&](grpc::ClientContext* context) {
         ovplugin6::ReadResource_Request request;
         request.set_type_name(bad);
         ovplugin6::ReadResource_Response response;
         return provider_->ReadResource(context, request, &response);
       }},
      {"data source type",
       [&](grpc::ClientContext* context) {
         ovplugin6::ReadDataSource_Request request;
         request.set_type_name(bad);
         ovplugin6::ReadDataSource_Response response;
         return provider_->ReadDataSource(context, request, &response);
       }},
      {"ephemeral resource type",
       [&](grpc::ClientContext* context) {
         ovplugin6::OpenEphemeralResource_Request request;
         request.set_type_name(bad);
         ovplugin6::OpenEphemeralResource_Response response;
         return provider_->OpenEphemeralResource(context, request, &response);
       }},
  };
  // What the program writes through its own standard error handle travels
  // on the stdio stream; the refusals must not show there either.
  auto stdio = ::plugin::GRPCStdio::NewStub(session_->channel());
  // Declared before the reader because the call uses it until the stream ends. It gets no
  // deadline: the stream has to stay open across the calls below.
  grpc::ClientContext stdio_context;
  std::unique_ptr<grpc::ClientReader<::plugin::StdioData>> reader =
      stdio->StreamStdio(&stdio_context, google::protobuf::Empty());
  std::string streamed;
  // Read blocks until data arrives or the stream ends, so it needs a thread of its own. Only this
  // thread touches `streamed` until the join, which is why there is no lock. Keep the checks up to
  // the join as EXPECT: an ASSERT would return early and destroy a joinable thread, which ends the
  // process through std::terminate.
  std::thread reading([&] {
    ::plugin::StdioData data;
    while (reader->Read(&data)) streamed += data.data();
  });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A ClientContext serves one RPC only, so each case gets a new one.
    grpc::ClientContext context;
    context.set_deadline(std::chrono::system_clock::now() + kTimeout);
    const grpc::Status status = c.call(&context);
    // The refusal arrives as a gRPC status, not as an error inside a response as in the tests
    // above. A call that hangs would end with DEADLINE_EXCEEDED and fail this check.
    EXPECT_EQ(status.error_code(), grpc::StatusCode::INTERNAL) << status.error_message();
    ExpectStillServing();
  }
  // Must come before the join: the reader leaves its loop when the stream ends, and with the
  // plug-in still running the join could wait forever.
  ShutdownAndCheck();
  reading.join();
  EXPECT_EQ(streamed, "");
  // Each refusal is in the log, as a record.
  const std::string records = session_->process().Stderr();
  size_t refusals = 0;
  for (size_t at = records.find("Protocol Buffers runtime message"); at != std::string::npos;
       at = records.find("Protocol Buffers runtime message", at + 1)) {
    ++refusals;
  }
  // Expects one record per case, four in all. Fewer would mean that a refusal went unlogged, more
  // that one was logged twice or that a good call in between caused one.
  EXPECT_EQ(refusals, cases.size());
}

}  // namespace
}  // namespace zestor::wire
