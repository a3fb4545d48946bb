/*
 * Checks which encoding wins when a value carries both, what counts as null in each, and the exact
 * error texts. Small builders set one field or both; the one-field builders leave the other absent
 * rather than empty, because IsNull treats those two states differently.
 */
#include "protocol/ovprotov6/dynamic_value.h"

#include <gtest/gtest.h>

#include "protocol/ovtypes/payload.h"

namespace ovprotov6 {
namespace {

using ovtypes::BoolType;
using ovtypes::NewValue;
using ovtypes::StringType;

DynamicValue JSONOnly(std::string json) {
  DynamicValue v;
  v.JSON = std::move(json);
  return v;
}

DynamicValue MsgPackOnly(std::string msgpack) {
  DynamicValue v;
  v.MsgPack = std::move(msgpack);
  return v;
}

DynamicValue Both(std::string msgpack, std::string json) {
  DynamicValue v;
  v.MsgPack = std::move(msgpack);
  v.JSON = std::move(json);
  return v;
}

TEST(DynamicValueTest, UnmarshalPrefersJSON) {
  // The encodings disagree on purpose: 0xc2 is MessagePack false, so a true result can only come
  // from the JSON.
  const DynamicValue both = Both("\xc2", "true");
  auto v = both.Unmarshal(BoolType());
  ASSERT_TRUE(v.ok()) << v.error().Message();
  EXPECT_TRUE(v->Equal(NewValue(BoolType(), true)));

  // Empty JSON counts as no data here, so the MessagePack is used: 0xa2 announces a string of two
  // bytes, "hi".
  const DynamicValue msgpack = Both("\xa2hi", "");
  auto s = msgpack.Unmarshal(StringType());
  ASSERT_TRUE(s.ok()) << s.error().Message();
  EXPECT_TRUE(s->Equal(NewValue(StringType(), "hi")));
}

TEST(DynamicValueTest, UnmarshalWithoutData) {
  for (const DynamicValue& empty : {DynamicValue{}, Both("", "")}) {
    auto v = empty.Unmarshal(BoolType());
    ASSERT_FALSE(v.ok());
    EXPECT_TRUE(v.error().Is(ErrUnknownDynamicValueType()));
    EXPECT_EQ(v.error().Message(), "DynamicValue had no JSON or msgpack data set");
  }
  // 0x01 is the integer 1 in MessagePack, not a string header, so a string type rejects it.
  auto bad = MsgPackOnly(std::string("\x01")).Unmarshal(StringType());
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error().Message(),
            "error decoding string: msgpack: invalid code=1 decoding string/bytes length");
}

TEST(DynamicValueTest, IsNull) {
  // The extension case passes its length, 3, because its zero bytes would otherwise end the string
  // early. In the last case the MessagePack is nil but the JSON is 1, and the JSON decides.
  const struct {
    DynamicValue value;
    bool want;
  } cases[] = {
      {JSONOnly(std::string(" null ")), true},
      {JSONOnly(std::string("{}")), false},
      {JSONOnly(std::string("0")), false},
      {MsgPackOnly(std::string("\xc0")), true},
      {MsgPackOnly(std::string("\xd4\x00\x00", 3)), false},  // unknown is not null
      {MsgPackOnly(std::string("\x92")), false},
      {Both(std::string("\xc0"), std::string("1")), false},
  };
  for (const auto& c : cases) {
    auto got = c.value.IsNull();
    ASSERT_TRUE(got.ok()) << got.error().Message();
    EXPECT_EQ(*got, c.want);
  }
}

TEST(DynamicValueTest, IsNullErrors) {
  // Present but empty JSON is read and runs out of input, whereas Unmarshal would pass over it.
  EXPECT_EQ(JSONOnly(std::string()).IsNull().error().Message(),
            "unable to read DynamicValue JSON token: unexpected end of JSON input");
  EXPECT_EQ(JSONOnly(std::string("]")).IsNull().error().Message(),
            "unable to read DynamicValue JSON token: invalid character ']' looking for beginning "
            "of value");
  EXPECT_EQ(MsgPackOnly(std::string()).IsNull().error().Message(),
            "unable to read DynamicValue MsgPack code: EOF");
  auto none = DynamicValue{}.IsNull();
  ASSERT_FALSE(none.ok());
  EXPECT_EQ(none.error().Message(),
            "unable to read DynamicValue: DynamicValue had no JSON or msgpack data set");
  // Wrapping must keep the shared error recognisable, not just repeat its text.
  EXPECT_TRUE(none.error().Is(ErrUnknownDynamicValueType()));
}

}  // namespace
}  // namespace ovprotov6
