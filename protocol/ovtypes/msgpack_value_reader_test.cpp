/*
 * Checks ValueFromMsgPack against messages spelled out byte by byte, and against the output of
 * MarshalMsgPack. Bytes turns a readable spec into the raw message, and DecodeError reduces a
 * decoding to its error text so that tables can compare whole messages, paths included. The tests
 * go from values that decode, through exact error texts and constructions that can't succeed, to
 * the bounds on announced lengths, value count and nesting, and end with round trips. Many specs
 * depend on exact byte counts, so a changed text piece needs its length byte changed too.
 */
#include "protocol/ovtypes/msgpack_value_reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <string>

#include "protocol/ovtypes/attribute_path_error.h"
#include "protocol/ovtypes/msgpack_reader.h"
#include "protocol/ovtypes/payload.h"

namespace ovtypes {
namespace {

// Bytes from "92 c4 08"-style hex, with "'text'" pieces taken literally.
std::string Bytes(const std::string& spec) {
  // Outside quotes the spec must be two-digit hex pairs, and quotes must come in pairs. A quoted
  // piece can't contain a single quote itself, but double quotes are fine, which the JSON type
  // forms need.
  std::string out;
  for (size_t i = 0; i < spec.size();) {
    if (spec[i] == ' ') {
      ++i;
    } else if (spec[i] == '\'') {
      const size_t end = spec.find('\'', i + 1);
      out += spec.substr(i + 1, end - i - 1);
      i = end + 1;
    } else {
      out += static_cast<char>(std::stoi(spec.substr(i, 2), nullptr, 16));
      i += 2;
    }
  }
  return out;
}

// Uses EXPECT rather than ASSERT because GoogleTest's fatal assertions work only in functions
// returning void. A text that fails to parse marks the test as failed and yields a default Number.
Number Parsed(const char* text) {
  auto n = Number::Parse(text);
  EXPECT_TRUE(n.ok()) << text;
  return n.ok() ? *n : Number();
}

// An unexpected success comes back as text too, so the caller's comparison fails and shows the
// decoded value. Decoding runs with the default limits.
std::string DecodeError(const std::string& spec, const Type& type) {
  auto v = ValueFromMsgPack(Bytes(spec), type);
  if (v.ok()) return "no error, got " + v->String();
  return v.error().Message();
}

// In the first spec 92 opens an array of two, c4 08 announces eight binary bytes, which are the
// word string with its double quotes, and a2 starts the two-byte text. The second spec differs
// only in a8, the text header for the same eight bytes.
TEST(MsgPackValueReaderTest, DynamicSlots) {
  // The type form as binary or as text.
  for (const char* spec : {"92 c4 08 '\"string\"' a2 'hi'", "92 a8 '\"string\"' a2 'hi'"}) {
    SCOPED_TRACE(spec);
    auto v = ValueFromMsgPack(Bytes(spec), DynamicPseudoType());
    ASSERT_TRUE(v.ok()) << v.error().Message();
    EXPECT_TRUE(v->Equal(NewValue(StringType(), "hi")));
    EXPECT_TRUE(v->Type().Equal(StringType()));
  }
  // A bare nil has no wrapper and so no concrete type: the null stays dynamic, unlike the wrapped
  // null below.
  auto null = ValueFromMsgPack(Bytes("c0"), DynamicPseudoType());
  ASSERT_TRUE(null.ok());
  EXPECT_TRUE(null->IsNull());
  EXPECT_TRUE(null->Type().Equal(DynamicPseudoType()));
  // d4 is an extension with one data byte. It is recognized before the wrapper is read, so it
  // needs no array header.
  auto unknown = ValueFromMsgPack(Bytes("d4 00 00"), DynamicPseudoType());
  ASSERT_TRUE(unknown.ok());
  EXPECT_FALSE(unknown->IsKnown());
  EXPECT_TRUE(unknown->Type().Equal(DynamicPseudoType()));
  // A concrete null or unknown inside the wrapper keeps its type.
  auto typed_null = ValueFromMsgPack(Bytes("92 c4 08 '\"number\"' c0"), DynamicPseudoType());
  ASSERT_TRUE(typed_null.ok());
  EXPECT_TRUE(typed_null->IsNull());
  EXPECT_TRUE(typed_null->Type().Equal(NumberType()));
  // A dynamic type inside the wrapper reads another wrapper.
  auto twice =
      ValueFromMsgPack(Bytes("92 c4 09 '\"dynamic\"' 92 c4 06 '\"bool\"' c3"), DynamicPseudoType());
  // The outer wrapper names the dynamic type, so its value is read as a wrapper again; only the
  // innermost type, bool, shows in the result.
  ASSERT_TRUE(twice.ok()) << twice.error().Message();
  EXPECT_TRUE(twice->Equal(NewValue(BoolType(), true)));
}

TEST(MsgPackValueReaderTest, Numbers) {
  // The rows walk through the wire forms at their extremes: fixints, signed and unsigned integers
  // of each width, both float widths, and text in string and binary form.
  const struct {
    std::string spec;
    Number want;
    // Tells which path a number took: 64 bits for integer forms, 53 for floats and 512 for text.
    // The two 0.1 rows show why it matters, since the float form holds the nearest double and the
    // text form a closer value.
    unsigned precision;
  } cases[] = {
      {"00", Number::FromInt64(0), 64},
      {"7f", Number::FromInt64(127), 64},
      {"e0", Number::FromInt64(-32), 64},
      {"d0 80", Number::FromInt64(-128), 64},
      {"d1 80 00", Number::FromInt64(-32768), 64},
      {"d2 80 00 00 00", Number::FromInt64(INT32_MIN), 64},
      {"d3 80 00 00 00 00 00 00 00", Number::FromInt64(INT64_MIN), 64},
      {"cc ff", Number::FromInt64(255), 64},
      {"cd ff ff", Number::FromInt64(65535), 64},
      {"ce ff ff ff ff", Number::FromInt64(4294967295LL), 64},
      {"cf ff ff ff ff ff ff ff ff", Number::FromUint64(UINT64_MAX), 64},
      {"ca 3f c0 00 00", Number::FromDouble(1.5), 53},
      {"cb 3f b9 99 99 99 99 99 9a", Number::FromDouble(0.1), 53},
      {"cb ff f0 00 00 00 00 00 00", Number::Infinity(true), 53},
      {"a5 '1e400'", Parsed("1e400"), 512},
      {"a3 '0.1'", Parsed("0.1"), 512},
      {"c4 04 '-Inf'", Number::Infinity(true), 512},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.spec);
    auto v = ValueFromMsgPack(Bytes(c.spec), NumberType());
    ASSERT_TRUE(v.ok()) << v.error().Message();
    ASSERT_NE(v->NumberPayload(), nullptr);
    EXPECT_EQ(v->NumberPayload()->Compare(c.want), 0) << v->String();
    // Precision is compared for finite numbers only; for infinities the comparison above is the
    // whole check.
    if (!c.want.IsInf()) {
      EXPECT_EQ(v->NumberPayload()->Precision(), c.precision);
    }
  }
  // 1e400 is beyond every double.
  auto big = ValueFromMsgPack(Bytes("a5 '1e400'"), NumberType());
  // Shows that the text never passes through a double: the number itself is finite, and only the
  // conversion to double gives infinity.
  ASSERT_TRUE(big.ok());
  EXPECT_FALSE(big->NumberPayload()->IsInf());
  EXPECT_TRUE(big->NumberPayload()->ToDouble().value == std::numeric_limits<double>::infinity());
}

TEST(MsgPackValueReaderTest, Composites) {
  // 93 announces three elements: a text, a nil and an extension. The final ff lies behind them and
  // is never read.
  auto list = ValueFromMsgPack(Bytes("93 a1 'a' c0 d4 00 00 ff"), List(StringType()));
  ASSERT_TRUE(list.ok()) << list.error().Message();
  EXPECT_EQ(list->String(),
            "ovtypes.List[ovtypes.String]<ovtypes.String<\"a\">, ovtypes.String<null>, "
            "ovtypes.String<unknown>>");

  // An empty dynamic list keeps its element type; a non-empty one takes its
  // elements' type.
  auto empty = ValueFromMsgPack(Bytes("90"), List(DynamicPseudoType()));
  // Nothing in an empty list names a concrete type, so the early return for length zero keeps the
  // dynamic one.
  ASSERT_TRUE(empty.ok());
  EXPECT_TRUE(empty->Type().Equal(List(DynamicPseudoType())));
  auto typed = ValueFromMsgPack(Bytes("92 92 c4 08 '\"number\"' 01 92 c4 08 '\"number\"' 02"),
                                List(DynamicPseudoType()));
  ASSERT_TRUE(typed.ok()) << typed.error().Message();
  EXPECT_TRUE(typed->Type().Equal(List(NumberType())));

  // A set takes its elements' type; duplicates stay.
  auto set = ValueFromMsgPack(Bytes("92 c3 c3"), Set(BoolType()));
  // The count of two shows that both equal elements are still there; decoding a set doesn't merge
  // them.
  ASSERT_TRUE(set.ok());
  EXPECT_EQ(set->ListPayload()->size(), 2u);

  // A repeated map key replaces the earlier entry.
  auto map = ValueFromMsgPack(Bytes("82 a1 'k' 01 a1 'k' 02"), Map(NumberType()));
  // The header announces two entries and both are decoded, but the result holds one, with the
  // later value 2.
  ASSERT_TRUE(map.ok());
  EXPECT_TRUE(map->Equal(
      NewValue(Map(NumberType()), std::map<std::string, Value>{{"k", NewValue(NumberType(), 2)}})));

  // Objects lose optional attributes in the value's type.
  const Type with_optional = Object({{"a", StringType()}, {"b", BoolType()}}, {"b"});
  // The keys come as b, then a: attributes are matched by name, so their order in the message is
  // free.
  auto object = ValueFromMsgPack(Bytes("82 a1 'b' c2 a1 'a' a1 'x'"), with_optional);
  ASSERT_TRUE(object.ok()) << object.error().Message();
  EXPECT_TRUE(object->Type().Equal(Object({{"a", StringType()}, {"b", BoolType()}})));

  auto tuple = ValueFromMsgPack(Bytes("92 a1 'x' 05"), Tuple({StringType(), NumberType()}));
  ASSERT_TRUE(tuple.ok());
  EXPECT_EQ(tuple->String(),
            "ovtypes.Tuple[ovtypes.String, ovtypes.Number]<ovtypes.String<\"x\">, "
            "ovtypes.Number<\"5\">>");

  // Any extension form is an unknown value; trailing bytes are ignored.
  for (const char* spec : {"d5 05 00 00", "c7 01 05 00",
                           "d8 01 00 00 00 00 00 00 00 00 00 00 00 00 "
                           "00 00 00 00"}) {
    // The expected type is an object, yet no map header is needed, since extensions are settled
    // before the kind is looked at.
    auto v = ValueFromMsgPack(Bytes(spec), Object({{"a", StringType()}}));
    ASSERT_TRUE(v.ok()) << spec;
    EXPECT_FALSE(v->IsKnown());
  }
  // Each form is skipped by exactly its own length: the element after it
  // must decode. Data bytes 0x91 would read as a one-element array header
  // if the skip stopped short.
  for (const char* ext :
       {"d4 07 91", "d5 07 91 91", "d6 07 91 91 91 91", "d7 07 91 91 91 91 91 91 91 91",
        "d8 07 91 91 91 91 91 91 91 91 91 91 91 91 91 91 91 91", "c7 00 07", "c7 03 07 91 91 91",
        "c8 00 02 07 91 91", "c9 00 00 00 01 07 91"}) {
    SCOPED_TRACE(ext);
    // The extension stands on both sides of the text. A skip of the wrong length at the first one
    // would misplace the read of 'x'; at the second one, which ends the input, a skip that goes
    // too far would run out of bytes.
    auto v =
        ValueFromMsgPack(Bytes(std::string("93 ") + ext + " a1 'x' " + ext), List(StringType()));
    ASSERT_TRUE(v.ok()) << v.error().Message();
    const std::vector<Value>& elements = *v->ListPayload();
    // Fatal, because the lines below index three elements.
    ASSERT_EQ(elements.size(), 3u);
    EXPECT_FALSE(elements[0].IsKnown());
    EXPECT_TRUE(elements[1].Equal(NewValue(StringType(), "x")));
    EXPECT_FALSE(elements[2].IsKnown());
  }
  auto trailing = ValueFromMsgPack(Bytes("c3 ff ff"), BoolType());
  ASSERT_TRUE(trailing.ok());
  EXPECT_TRUE(trailing->Equal(NewValue(BoolType(), true)));
}

TEST(MsgPackValueReaderTest, Errors) {
  // Both attributes are required, which lets the rows tell a wrong count from an unknown name and
  // from a bad key.
  const Type ab = Object({{"a", StringType()}, {"b", StringType()}});
  // The rows pin the full text: the path, the prefix of the failed step and the reader's cause.
  // The path names the item being decoded, so a bad length or key is reported at the composite,
  // while a bad element is reported at its own index, key or attribute name.
  const struct {
    std::string spec;
    Type type;
    // A text ending in a space is compared as a prefix only, for the row whose tail is the number
    // parser's own wording. It must not be empty, since its last character is looked at below.
    std::string want;
  } cases[] = {
      {"", StringType(), "error peeking next byte: EOF"},
      {"01", StringType(),
       "error decoding string: msgpack: invalid code=1 decoding string/bytes length"},
      {"a3 'ab'", StringType(), "error decoding string: unexpected EOF"},
      {"01", BoolType(), "couldn't decode bool: msgpack: invalid code=1 decoding bool"},
      {"c3", NumberType(),
       "couldn't decode number as string: msgpack: invalid code=c3 decoding string/bytes length"},
      {"cd 01", NumberType(), "couldn't decode number as uint64: unexpected EOF"},
      {"d1 01", NumberType(), "couldn't decode number as int64: unexpected EOF"},
      {"cb 00", NumberType(), "couldn't decode number as float64: unexpected EOF"},
      {"cb 7f f8 00 00 00 00 00 00", NumberType(),
       "couldn't decode number as float64: NaN is not a number"},
      {"ca 7f c0 00 00", NumberType(), "couldn't decode number as float64: NaN is not a number"},
      {"80", List(StringType()),
       "error decoding list length: msgpack: invalid code=80 decoding array length"},
      {"80", Set(StringType()),
       "error decoding set length: msgpack: invalid code=80 decoding array length"},
      {"80", Tuple({}),
       "error decoding tuple length: msgpack: invalid code=80 decoding array length"},
      {"90", Map(StringType()),
       "error decoding map length: msgpack: unexpected code=90 decoding map length"},
      {"90", ab, "error decoding object length: msgpack: unexpected code=90 decoding map length"},
      {"91", List(StringType()), "ElementKeyInt(0): error peeking next byte: EOF"},
      {"92 01 a1 'x'", List(NumberType()), "ElementKeyInt(1): error parsing \"x\" as number: "},
      {"91 02", Tuple({}), "error decoding tuple; expected 0 items, got 1"},
      {"81 a1 'a' a0", ab, "error decoding object; expected 2 attributes, got 1"},
      {"82 a1 'a' a0 a1 'z' a0", ab, "unknown attribute \"z\""},
      {"82 01 a0", ab,
       "error decoding object key: msgpack: invalid code=1 decoding string/bytes length"},
      {"81 a1 'a' 01", Object({{"a", StringType()}}),
       "AttributeName(\"a\"): error decoding string: msgpack: invalid code=1 "
       "decoding string/bytes length"},
      {"81 c0 01", Map(NumberType()),
       "error decoding map key: msgpack: invalid code=c0 decoding string/bytes length"},
      {"81 a1 'k' a1 'x'", Map(BoolType()),
       "ElementKeyString(\"k\"): couldn't decode bool: msgpack: invalid code=a1 decoding bool"},
      {"d6 00 00", StringType(), "error skipping extension byte: unexpected EOF"},
      {"93 00 00 00", DynamicPseudoType(), "expected 2 elements in DynamicPseudoType array, got 3"},
      {"90", DynamicPseudoType(), "expected 2 elements in DynamicPseudoType array, got 0"},
      {"a1 'x'", DynamicPseudoType(),
       "error checking length of DynamicPseudoType value: msgpack: "
       "invalid code=a1 decoding array length"},
      {"92 01 01", DynamicPseudoType(),
       "error decoding bytes: msgpack: invalid code=1 decoding string/bytes length"},
      {"92 a2 '42' 01", DynamicPseudoType(),
       "error parsing type information: invalid type description"},
      {"92 a2 '[]' 01", DynamicPseudoType(),
       "error parsing type information: invalid complex type kind name"},
      {"92 a2 '[x' 01", DynamicPseudoType(),
       "error parsing type information: invalid character 'x' looking for beginning of value"},
      {"92 a8 '\"string\"'", DynamicPseudoType(), "error peeking next byte: EOF"},
      {"81 a1 'k' 92 92 a8 '\"string\"' a0 92 a8 '\"number\"' 01", Map(List(DynamicPseudoType())),
       "elements do not all have the same types"},
  };
  for (const auto& c : cases) {
    // The type is part of the trace because the same bytes recur under different types: 80 is
    // tried as list, set and tuple.
    SCOPED_TRACE(c.spec + " as " + c.type.String());
    const std::string got = DecodeError(c.spec, c.type);
    EXPECT_EQ(got.substr(0, c.want.size()), c.want);
    if (c.want.back() != ' ') {
      EXPECT_EQ(got, c.want);
    }
  }
}

// Inputs that reach a construction that cannot succeed: reported as errors at
// the item's path.
TEST(MsgPackValueReaderTest, ImpossibleConstructionsAreErrors) {
  // The first message has two entries, both named a. That satisfies the count check, the second
  // replaces the first, and only the final construction notices that b is absent.
  const Type ab = Object({{"a", StringType()}, {"b", StringType()}});
  EXPECT_EQ(DecodeError("91 82 a1 'a' a0 a1 'a' a0", List(ab)),
            "ElementKeyInt(0): can't create a ovtypes.Value of type "
            "ovtypes.Object[\"a\":ovtypes.String, \"b\":ovtypes.String], required attribute \"b\" "
            "not set");
  // Inner dynamic lists take their elements' types, which then differ.
  const Type nested = List(List(DynamicPseudoType()));
  // The inner lists become a list of strings and a list of numbers. The outer list's declared
  // element type is a list, not the dynamic type itself, so no common type is computed and the
  // construction refuses the mix, at the path of the outer list, key k.
  EXPECT_EQ(
      DecodeError("81 a1 'k' 92 91 92 a8 '\"string\"' a0 91 92 a8 '\"number\"' 01", Map(nested)),
      "ElementKeyString(\"k\"): lists must only contain one type of element, saw "
      "ovtypes.List[ovtypes.String] and ovtypes.List[ovtypes.Number]");
  // A map keeps its declared type through decoding, so the differing elements are found only when
  // the value is built.
  EXPECT_EQ(DecodeError("82 a1 'x' 92 a8 '\"string\"' a0 a1 'y' 92 a8 '\"number\"' 01",
                        Map(DynamicPseudoType())),
            "maps must only contain one type of element, saw ovtypes.String and ovtypes.Number");
  // A set of such lists has no common type.
  EXPECT_EQ(DecodeError("92 91 92 a8 '\"string\"' a0 91 92 a8 '\"number\"' 01",
                        Set(List(DynamicPseudoType()))),
            "elements do not all have the same types");
  // A type form may declare optional attributes. Values of such types still
  // go through the usability checks of outer collections, which must never
  // stop the process (the unchecked UsableAs would for these types).
  const std::string optional_form = R"(["list",["object",{"a":"string"},["a"]]])";
  // The specs below announce this text with d9 28, a one-byte length of 40, so a changed form
  // needs a new length byte there.
  ASSERT_EQ(optional_form.size(), 0x28u);
  for (const Type& outer : {List(DynamicPseudoType()), Set(DynamicPseudoType()),
                            Map(DynamicPseudoType()), Tuple({DynamicPseudoType()})}) {
    SCOPED_TRACE(outer.String());
    // A map entry needs its key before the value; the other three kinds share the one-element
    // array header.
    const std::string header = outer.Kind() == TypeKind::kMap ? "81 a1 'k' " : "91 ";
    auto nested = ValueFromMsgPack(Bytes(header + "92 d9 28 '" + optional_form + "' 90"), outer);
    ASSERT_TRUE(nested.ok()) << nested.error().Message();
  }
  auto alone = ValueFromMsgPack(Bytes("92 d9 28 '" + optional_form + "' 90"), DynamicPseudoType());
  ASSERT_TRUE(alone.ok()) << alone.error().Message();
  // Optional attributes are dropped only when an object value is decoded. This list is empty, so
  // its type stays as the type form gave it.
  EXPECT_EQ(alone->Type().ElementType().OptionalAttributes(), std::set<std::string>{"a"});
  // Objects keep the expected attribute types, so their values may differ.
  const Type dyn_attr = Object({{"a", DynamicPseudoType()}});
  // Each object holds a wrapped value, one a string and one a number. Both objects are still built
  // with the declared type, whose attribute is dynamic, so the list sees equal element types.
  auto objects = ValueFromMsgPack(
      Bytes("92 81 a1 'a' 92 a8 '\"string\"' a0 81 a1 'a' 92 a8 '\"number\"' 01"), List(dyn_attr));
  ASSERT_TRUE(objects.ok()) << objects.error().Message();
  EXPECT_TRUE(objects->Type().Equal(List(dyn_attr)));
}

// Kind patterns carry no parameters; decoding against one is refused, never a crash.
TEST(MsgPackValueReaderTest, KindPatternsAreRefused) {
  // The list itself has a valid kind and its header is read; the missing element type is noticed
  // when element 0 is decoded, hence the path.
  EXPECT_EQ(DecodeError("91 01", ListKind()), "ElementKeyInt(0): unsupported type invalid type");
  EXPECT_EQ(DecodeError("91 d4 00 00", ListKind()),
            "ElementKeyInt(0): unsupported type invalid type");
  // Even an unknown is refused here, because the type is checked before the extension byte is
  // looked at.
  EXPECT_EQ(DecodeError("d4 00 00", Type()), "unsupported type invalid type");
  EXPECT_EQ(DecodeError("01", Type()), "unsupported type invalid type");
}

// Headers that announce 4294967295 items or bytes over a few bytes of input. In the first, the
// reservation is capped by the single byte left, element 0 decodes, and element 1 meets the end of
// the input. The tuple fails on its count alone, before an element is read.
TEST(MsgPackValueReaderTest, HugeHeadersFailFast) {
  EXPECT_EQ(DecodeError("dd ff ff ff ff 01", List(NumberType())),
            "ElementKeyInt(1): error peeking next byte: EOF");
  EXPECT_EQ(DecodeError("df ff ff ff ff", Map(NumberType())), "error decoding map key: EOF");
  EXPECT_EQ(DecodeError("db ff ff ff ff 'abc'", StringType()),
            "error decoding string: unexpected EOF");
  EXPECT_EQ(DecodeError("dd ff ff ff ff", Tuple({})),
            "error decoding tuple; expected 0 items, got 4294967295");
}

// A small message must not grow into a huge value: one decoding builds at
// most `max_values` values, the composite itself included.
TEST(MsgPackValueReaderTest, DecodedValuesAreBounded) {
  // Four values in total. A list with three elements just fits, so the first value refused is the
  // one at index 3.
  const DecodeLimits limits{4};
  struct Case {
    const char* bytes;
    Type type;
    const char* error;  // empty: decodes
  };
  // The row starting with dd announces 65536 elements but fails at the same index as the one with
  // four: the values decoded count, not the length announced. In the nested row the four lists use
  // up the limit and the number inside is the fifth value.
  const Case cases[] = {
      {"93 a0 a0 a0", List(StringType()), ""},
      {"94 a0 a0 a0 a0", List(StringType()),
       "ElementKeyInt(3): msgpack: exceeded max of 4 decoded values"},
      {"dd 00 01 00 00 a0 a0 a0 a0", List(StringType()),
       "ElementKeyInt(3): msgpack: exceeded max of 4 decoded values"},
      {"83 a1 'a' c0 a1 'b' c0 a1 'c' c0", Map(BoolType()), ""},
      {"84 a1 'a' c0 a1 'b' c0 a1 'c' c0 a1 'd' c0", Map(BoolType()),
       "ElementKeyString(\"d\"): msgpack: exceeded max of 4 decoded values"},
      // The wrapper of a dynamic value counts too.
      {"92 c4 11 '[\"list\",\"string\"]' 92 a0 a0", DynamicPseudoType(), ""},
      {"92 c4 11 '[\"list\",\"string\"]' 93 a0 a0 a0", DynamicPseudoType(),
       "ElementKeyInt(2): msgpack: exceeded max of 4 decoded values"},
      {"91 91 91 91 01", List(List(List(List(NumberType())))),
       "ElementKeyInt(0).ElementKeyInt(0).ElementKeyInt(0).ElementKeyInt(0): msgpack: exceeded "
       "max of 4 decoded values"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    // Called directly because DecodeError has no way to pass limits.
    zestor::Result<Value> v = ValueFromMsgPack(Bytes(c.bytes), c.type, limits);
    if (*c.error == '\0') {
      EXPECT_TRUE(v.ok()) << v.error().Message();
    } else {
      // Fatal, so that the error is read only from a result that holds one.
      ASSERT_FALSE(v.ok());
      EXPECT_EQ(v.error().Message(), c.error);
    }
  }
}

// MessagePack containers have no closing mark, so repeating the opening bytes and adding one leaf
// gives a complete message.
std::string Nested(int levels, const char* open, const char* leaf) {
  std::string out;
  for (int i = 0; i < levels; ++i) out += open;
  return out + leaf;
}

TEST(MsgPackValueReaderTest, NestingIsBounded) {
  // Wraps the number type once per permitted level. The number at the bottom is no composite, so
  // it decodes although it already lies at the maximum depth.
  Type type = NumberType();
  for (int i = 0; i < kMaxMsgPackNestingDepth; ++i) type = List(type);
  auto ok = ValueFromMsgPack(Bytes(Nested(kMaxMsgPackNestingDepth, "91 ", "01")), type);
  ASSERT_TRUE(ok.ok()) << ok.error().Message();

  // One list more than allowed. The path repeats its step for each level, so the test looks for
  // the message inside the text and compares only the first step, 17 characters with its dot.
  const std::string too_deep =
      DecodeError(Nested(kMaxMsgPackNestingDepth + 1, "91 ", "01"), List(type));
  EXPECT_NE(too_deep.find("msgpack: exceeded max depth of 256 nested items"), std::string::npos);
  EXPECT_EQ(too_deep.substr(0, 17), "ElementKeyInt(0).");

  // Dynamic wrappers count as levels: an endless chain of them stops.
  const std::string chain = Nested(100000, "92 a9 '\"dynamic\"' ", "c0");
  // The message comes without a path, since wrappers add no step to it. The chain has 100000
  // wrappers, and decoding stops at the depth limit long before the end.
  auto v = ValueFromMsgPack(Bytes(chain), DynamicPseudoType());
  ASSERT_FALSE(v.ok());
  EXPECT_EQ(v.error().Message(), "msgpack: exceeded max depth of 256 nested items");
}

TEST(MsgPackValueReaderTest, RoundTrips) {
  // Has no optional attributes: decoding would drop them from the type, and the value read back
  // would no longer have the type it started with.
  const Type object_type =
      Object({{"name", StringType()}, {"n", NumberType()}, {"tags", Set(StringType())}});
  const Value object = NewValue(
      object_type, std::map<std::string, Value>{
                       {"name", NewValue(StringType(), "zestor")},
                       {"n", NewValue(NumberType(), Parsed("123456789012345678901234567890.5"))},
                       {"tags", NewValue(Set(StringType()),
                                         std::vector<Value>{NewValue(StringType(), "a"),
                                                            NewValue(StringType(), UnknownValue)})},
                   });
  // Chosen around the edges of the wire forms: a text of 70000 bytes needs more than a 16-bit
  // length, a list of 20 exceeds the 15 items of the short array header, and the two-byte string
  // passes its length because it contains a zero byte.
  const Value values[] = {
      NewValue(StringType(), std::string(70000, 'x')),
      NewValue(StringType(), std::string("\xff\x00", 2)),
      NewValue(NumberType(), 0),
      NewValue(NumberType(), INT64_MIN),
      NewValue(NumberType(), UINT64_MAX),
      NewValue(NumberType(), -0.25),
      NewValue(NumberType(), Parsed("0.1")),
      NewValue(NumberType(), Parsed("-1e-400")),
      NewValue(NumberType(), Number::Infinity(false)),
      NewValue(NumberType(), 1e300),  // an integer beyond int64, from a double
      NewValue(NumberType(), -0x1.fffffffffffffp1023),
      NewValue(BoolType(), false),
      NewValue(BoolType(), nullptr),
      NewValue(List(NumberType()), std::vector<Value>(20, NewValue(NumberType(), 7))),
      NewValue(Map(BoolType()),
               std::map<std::string, Value>{{"", NewValue(BoolType(), true)},
                                            {"z", NewValue(BoolType(), UnknownValue)}}),
      NewValue(
          Tuple({StringType(), List(BoolType())}),
          std::vector<Value>{NewValue(StringType(), "t"), NewValue(List(BoolType()), nullptr)}),
      object,
      NewValue(List(object_type), std::vector<Value>{object, object}),
      NewValue(Object({}), std::map<std::string, Value>{}),
  };
  for (const Value& value : values) {
    // Cut to 200 characters, or the 70000-character text would flood the output on failure.
    SCOPED_TRACE(value.String().substr(0, 200));
    // Each value goes through its own type and through a dynamic slot, which adds the wrapper.
    // Writing and reading must use the same slot, as the bytes alone don't tell which form they
    // have.
    for (const Type& slot : {value.Type(), DynamicPseudoType()}) {
      auto bytes = value.MarshalMsgPack(slot);
      ASSERT_TRUE(bytes.ok()) << bytes.error().Message();
      auto back = ValueFromMsgPack(*bytes, slot);
      ASSERT_TRUE(back.ok()) << back.error().Message();
      EXPECT_TRUE(back->Equal(value)) << back->String().substr(0, 200);
    }
  }
}

}  // namespace
}  // namespace ovtypes
