/*
 * Checks how Value::As turns wire values into native targets: plain and optional text, numbers and
 * booleans, lists, maps, and a ValueConverter. The tests build null, known and unknown values with
 * NewValue, read them into a target, then check the returned error and, where it matters, what the
 * target holds. An error converts to true only when something failed, so ASSERT_FALSE around a
 * call requires success. TakeText, which is called on an rvalue, is held to the same outcomes as
 * As.
 */
#include <gtest/gtest.h>

#include "protocol/ovtypes/payload.h"
#include "protocol/ovtypes/value.h"
#include "protocol/ovtypes/value_converter.h"

namespace ovtypes {
namespace {

using ValueList = std::vector<Value>;
using ValueMap = std::map<std::string, Value>;

// Targets start out filled or engaged, so a call that reports success without writing is caught.
// On null, a plain target drops to its empty or zero value, while an optional one becomes absent.
TEST(ValueAsTest, NullGivesEmptyOrAbsentTargets) {
  std::string text = "old";
  ASSERT_FALSE(NewValue(StringType(), nullptr).As(&text));
  EXPECT_EQ(text, "");

  std::optional<std::string> maybe_text = "old";
  ASSERT_FALSE(NewValue(StringType(), nullptr).As(&maybe_text));
  EXPECT_FALSE(maybe_text.has_value());

  Number number = Number::FromInt64(9);
  ASSERT_FALSE(NewValue(NumberType(), nullptr).As(&number));
  EXPECT_TRUE(number.IsZero());

  std::optional<Number> maybe_number = Number::FromInt64(9);
  ASSERT_FALSE(NewValue(NumberType(), nullptr).As(&maybe_number));
  EXPECT_FALSE(maybe_number.has_value());

  bool boolean = true;
  ASSERT_FALSE(NewValue(BoolType(), nullptr).As(&boolean));
  EXPECT_FALSE(boolean);

  ValueList list{NewValue(StringType(), "x")};
  ASSERT_FALSE(NewValue(List(StringType()), nullptr).As(&list));
  EXPECT_TRUE(list.empty());

  // Starts as a present but empty map, so the check below separates "null" from "a map with no
  // elements".
  std::optional<ValueMap> maybe_map = ValueMap{};
  ASSERT_FALSE(NewValue(Map(StringType()), nullptr).As(&maybe_map));
  EXPECT_FALSE(maybe_map.has_value());
}

TEST(ValueAsTest, KnownValuesFillTargets) {
  std::optional<std::string> text;
  ASSERT_FALSE(NewValue(StringType(), "hi").As(&text));
  EXPECT_EQ(text, "hi");

  std::optional<Number> number;
  const Number parsed = *Number::Parse("1.5");
  ASSERT_FALSE(NewValue(NumberType(), parsed).As(&number));
  ASSERT_TRUE(number.has_value());
  EXPECT_EQ(number->Compare(parsed), 0);
  // Pins the precision the target ends up with, in addition to its numeric value.
  EXPECT_EQ(number->Precision(), 512u);

  std::optional<bool> boolean;
  ASSERT_FALSE(NewValue(BoolType(), true).As(&boolean));
  EXPECT_EQ(boolean, true);

  const Value list_value =
      NewValue(List(NumberType()), ValueList{NewValue(NumberType(), 1), NewValue(NumberType(), 2)});
  ValueList list;
  ASSERT_FALSE(list_value.As(&list));
  ASSERT_EQ(list.size(), 2u);
  // Looking at the second element shows that stored order is kept: {1, 2} must give 2 at index 1.
  EXPECT_TRUE(list[1].Equal(NewValue(NumberType(), 2)));

  ValueMap map;
  ASSERT_FALSE(NewValue(Object({{"a", StringType()}}), ValueMap{{"a", NewValue(StringType(), "x")}})
                   .As(&map));
  ASSERT_EQ(map.count("a"), 1u);
}

// The As calls run while the table is being built, so each row already holds its finished error
// and the loop only compares messages. A failed read into an optional is expected to name the
// plain std::string* target.
TEST(ValueAsTest, Errors) {
  const Value number = NewValue(NumberType(), 1);
  const Value text = NewValue(StringType(), "x");
  std::string s;
  std::optional<std::string> maybe_s;
  Number n;
  bool b = false;
  ValueList list;
  ValueMap map;
  // A target type that As cannot fill. An unknown value must still report the unknown-value error
  // for it, so that check comes before the one on the target's type.
  int64_t unsupported = 0;
  const struct {
    const char* name;
    zestor::Error got;
    std::string want;
  } cases[] = {
      {"unknown into text", NewValue(StringType(), UnknownValue).As(&s),
       "unmarshaling unknown values is not supported"},
      {"unknown into optional", NewValue(StringType(), UnknownValue).As(&maybe_s),
       "unmarshaling unknown values is not supported"},
      {"unknown into unsupported", NewValue(StringType(), UnknownValue).As(&unsupported),
       "unmarshaling unknown values is not supported"},
      {"number into text", number.As(&s),
       "can't unmarshal ovtypes.Number into std::string*, expected string"},
      {"number into optional text", number.As(&maybe_s),
       "can't unmarshal ovtypes.Number into std::string*, expected string"},
      {"text into number", text.As(&n),
       "can't unmarshal ovtypes.String into ovtypes.Number*, expected ovtypes.Number"},
      {"text into bool", text.As(&b),
       "can't unmarshal ovtypes.String into bool*, expected boolean"},
      {"text into list", text.As(&list),
       "can't unmarshal ovtypes.String into std::vector<ovtypes.Value>* expected "
       "std::vector<ovtypes.Value>"},
      {"text into map", text.As(&map),
       "can't unmarshal ovtypes.String into std::map<std::string, ovtypes.Value>*, expected "
       "std::map<std::string, ovtypes.Value>"},
      {"unsupported target", text.As(&unsupported),
       "can't unmarshal into int64_t*, needs FromOrvane5Value method"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.got.Message(), c.want);
  }
}

// TakeText gives what As gives, the text moved out of the value.
TEST(ValueAsTest, TakeTextMatchesAs) {
  const struct {
    const char* name;
    Value value;
  } cases[] = {
      {"text", NewValue(StringType(), "hi")},    {"empty text", NewValue(StringType(), "")},
      {"null", NewValue(StringType(), nullptr)}, {"unknown", NewValue(StringType(), UnknownValue)},
      {"number", NewValue(NumberType(), 1)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string read = "old";
    const zestor::Error read_error = c.value.As(&read);
    std::string taken = "old";
    // TakeText needs an rvalue and the table is const, so it consumes a copy; As has already read
    // the original.
    Value given = c.value;
    const zestor::Error take_error = std::move(given).TakeText(&taken);
    EXPECT_EQ(take_error.Message(), read_error.Message());
    // Compared after failures too: for the unknown and number rows, TakeText must leave the target
    // just as As does.
    EXPECT_EQ(taken, read);
  }

  // Long enough to live on the heap, where a move hands over the buffer itself. A short string may
  // sit inside the string object, and its address would then change even when moved.
  const std::string long_text(1000, 'x');
  Value given = NewValue(StringType(), long_text);
  // Taken before the move and later only compared as an address.
  const char* buffer = given.StringPayload()->data();
  std::string taken;
  ASSERT_FALSE(std::move(given).TakeText(&taken));
  EXPECT_EQ(taken, long_text);
  EXPECT_EQ(taken.data(), buffer) << "the text was copied, not moved";
}

// Keeps the value it was handed and returns a preset error, which means success until a test
// assigns one.
class Recorder final : public ValueConverter {
 public:
  zestor::Error FromOrvane5Value(const Value& value) override {
    seen = value;
    return error;
  }
  Value seen;
  zestor::Error error;
};

TEST(ValueAsTest, ValueConverterReceivesEveryState) {
  Recorder recorder;
  const Value unknown = NewValue(StringType(), UnknownValue);
  EXPECT_FALSE(unknown.As(&recorder));
  // Two unknown values of the same type are equal, because the comparison ends before it reads any
  // payload.
  EXPECT_TRUE(recorder.seen.Equal(unknown));

  recorder.error = zestor::Error::New("refused");
  const zestor::Error error = NewValue(StringType(), "x").As(&recorder);
  // Tests identity with Is, not the message text, so the converter's own error must stay
  // recognisable to the caller.
  EXPECT_TRUE(error.Is(recorder.error));
}

}  // namespace
}  // namespace ovtypes
