/*
 * Checks the two halves of argument masking: ArgumentTexts, which collects the texts held in
 * MessagePack and JSON arguments, and MaskArgumentTexts, which replaces them in an error message.
 * Both are driven by tables, with SCOPED_TRACE naming the failing row. The expected lists are
 * compared exactly, so the longest-first order is tested along with the contents. The masking rows
 * pass their texts in that same order.
 */
#include "protocol/ovprotov6/ov6server/argument_masking.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "protocol/ovprotov6/ov6server/testing/argument_values.h"

namespace ov6server {
namespace {

using testing::FixStr;
using testing::Json;
using testing::MsgPack;

TEST(ArgumentTextsTest, FindsEveryTextInEveryEncoding) {
  struct Case {
    const char* name;
    ovprotov6::DynamicValue argument;
    std::vector<std::string> want;
  };
  // The explicit lengths are needed because the header holds a zero byte, at which a plain literal
  // would end. The header's last two bytes give the text length, 5 for "hello".
  const std::string str16 = std::string("\xda\x00\x05", 3) + "hello";
  const std::string bin8 = std::string("\xc4\x03", 2) + "bin";
  // In the JSON escapes row each string is expected twice, as written and decoded, and sorting by
  // byte length mixes them: 18, 7, 6, 5. Equal lengths come in byte order, so the object row gives
  // k, n, v although v is met before n.
  const Case cases[] = {
      {"fixstr", MsgPack(FixStr("abc")), {"abc"}},
      {"str 16", MsgPack(str16), {"hello"}},
      {"bin 8", MsgPack(bin8), {"bin"}},
      {"list of texts and numbers",
       MsgPack(std::string("\x93") + FixStr("one") + std::string("\x05") + FixStr("three")),
       {"three", "one"}},
      {"map", MsgPack(std::string("\x81") + FixStr("key") + FixStr("value")), {"value", "key"}},
      {"dynamic value",
       MsgPack(std::string("\x92\xc4\x08\"string\"") + FixStr("inner")),
       {"\"string\"", "inner"}},
      // Truncated input keeps what came before the cut.
      {"cut short",
       MsgPack(std::string("\x92") + FixStr("kept") + std::string("\xa5") + "ab"),
       {"kept"}},
      {"nested a million levels", MsgPack(std::string(1000000, '\x91') + FixStr("deep")), {"deep"}},
      {"array header with nothing behind", MsgPack("\xdd\xff\xff\xff\xff"), {}},
      {"JSON string", Json("\"plain\""), {"plain"}},
      {"JSON escapes",
       Json(R"(["a\"b\\c", "\u00e9\ud83d\ude00"])"),
       {"\\u00e9\\ud83d\\ude00", "a\\\"b\\\\c", "\xc3\xa9\xf0\x9f\x98\x80", "a\"b\\c"}},
      {"JSON object", Json(R"({"k": "v", "n": 1})"), {"k", "n", "v"}},
      {"JSON string never closed", Json("\"open"), {"open"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ArgumentTexts({c.argument}), c.want);
  }
}

TEST(ArgumentTextsTest, AbsentArgumentsAndEmptyTextsGiveNothing) {
  EXPECT_EQ(ArgumentTexts({std::nullopt, MsgPack(FixStr("")), Json("\"\"")}),
            std::vector<std::string>{});
}

TEST(MaskArgumentTextsTest, MasksQuotedFormsAlwaysAndLongTextsEverywhere) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> arguments;
    std::string want;
  };
  // "ab" is shorter than kMinMaskedLength (4), so it goes only where quoted, while "xyzw" with
  // exactly 4 bytes also goes unquoted. Masking "secret" before "secret-long" would leave "-long"
  // readable.
  const Case cases[] = {
      {"quoted",
       "error parsing \"s3cr3t-value\" as number",
       {"s3cr3t-value"},
       "error parsing *** as number"},
      {"quoted with escapes",
       "error parsing \"a\\\"b\\n\" as number",
       {"a\"b\n"},
       "error parsing *** as number"},
      {"unquoted, long", "missing closing ): `(s3cr3t`", {"(s3cr3t"}, "missing closing ): `***`"},
      {"short texts only in quotes",
       "a value \"ab\" in a message",
       {"ab", "a"},
       "a value *** in a message"},
      {"every occurrence", "\"xyzw\" and xyzw and xyzw", {"xyzw"}, "*** and *** and ***"},
      {"a text inside a longer one",
       "\"secret-long\" then secret",
       {"secret-long", "secret"},
       "*** then ***"},
      {"no argument text",
       "Value 1.5 is not an integer.",
       {"other"},
       "Value 1.5 is not an integer."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(MaskArgumentTexts(c.text, c.arguments), c.want);
  }
}

}  // namespace
}  // namespace ov6server
