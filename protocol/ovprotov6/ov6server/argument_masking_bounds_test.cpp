// What the argument walk keeps and how far it goes: bounded by the error text
// it serves and by what decoding could have read, not by the size of the
// arguments.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "protocol/ovprotov6/ov6server/argument_masking.h"
#include "protocol/ovprotov6/ov6server/testing/argument_values.h"

namespace ov6server {
namespace {

using testing::FixStr;
using testing::Json;
using testing::MsgPack;

TEST(ArgumentTextsBoundsTest, OnlyTextsTheErrorHoldsAreKept) {
  const std::string error = "error parsing \"a\\\"q\" as number; alpha; \"tab\\there\"";
  const std::vector<std::optional<ovprotov6::DynamicValue>> arguments = {
      MsgPack(std::string("\x94") + FixStr("alpha") + FixStr("beta") + FixStr("a\"q") +
              FixStr("tab\there")),
      Json(R"(["gamma", "alpha"])"),
  };
  EXPECT_EQ(ArgumentTexts(arguments, error),
            (std::vector<std::string>{"tab\there", "alpha", "a\"q"}));
  EXPECT_EQ(ArgumentTexts(arguments, "nothing here"), std::vector<std::string>{});
  // Without an error text, everything.
  EXPECT_EQ(ArgumentTexts(arguments).size(), 5u);
}

// A message of millions of small texts: the walk through each argument
// stops after the items that decoding could have read, in either encoding.
TEST(ArgumentTextsBoundsTest, TheWalkEndsAfterTheScannedItems) {
  const std::string error = "\"one\" \"two\" \"late\"";
  // The array header is the first item, then "one" and "two".
  const std::string msgpack = std::string("\x93") + FixStr("one") + FixStr("two") + FixStr("late");
  const std::string json = R"(["one", "two", "late"])";
  EXPECT_EQ(ArgumentTexts({MsgPack(msgpack)}, error, 3), (std::vector<std::string>{"one", "two"}));
  EXPECT_EQ(ArgumentTexts({Json(json)}, error, 2), (std::vector<std::string>{"one", "two"}));
  EXPECT_EQ(ArgumentTexts({MsgPack(msgpack), MsgPack(FixStr("late"))}, error, 2),
            (std::vector<std::string>{"late", "one"}));
}

}  // namespace
}  // namespace ov6server
