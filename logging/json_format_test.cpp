// JSON records: parsed back and checked member by member, plus the exact
// bytes where layout matters.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "common/text.h"
#include "logging/logger.h"
#include "logging/test_json.h"
#include "logging/test_support.h"

namespace logging {
namespace {

using testing::FixedClock;
using testing::Json;
using testing::JsonReader;

// Drives the logger end to end: a test builds one with Make, logs through the public interface
// into the in-memory sink `out_`, then compares the raw bytes or looks up members of the object
// that Record parses. Raw bytes settle layout, order and escaping; parsed members settle values.
// The sink keeps what earlier calls wrote, so a test that checks a second record clears it first.
class JsonFormatTest : public ::testing::Test {
 protected:
  std::shared_ptr<Logger> Make(LoggerOptions options = {}) {
    options.Output = out_;
    options.JSONFormat = true;
    // Only fills a gap, so a test can pass its own clock, as the time zone test does.
    if (!options.TimeFn) options.TimeFn = FixedClock();
    return NewLogger(options);
  }
  // The single record written so far, parsed.
  Json Record() {
    const std::string text = out_->Contents();
    EXPECT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n');
    // The first newline must also be the last byte, so a second record or a raw newline inside a
    // value fails here.
    EXPECT_EQ(text.find('\n'), text.size() - 1) << "one object per line";
    std::optional<Json> json = JsonReader::Parse(text);
    EXPECT_TRUE(json.has_value()) << text;
    return json.value_or(Json{});
  }
  std::shared_ptr<MemoryOutput> out_ = std::make_shared<MemoryOutput>();
};

TEST_F(JsonFormatTest, FixedMembersInByteOrder) {
  Make({.Level = Level::Debug})->Debug("Received request", {"ov_rpc", "CallFunction"});
  // The member for the field comes last because '@' (0x40) sorts before the lowercase letters.
  EXPECT_EQ(out_->Contents(),
            "{\"@level\":\"debug\",\"@message\":\"Received request\","
            "\"@timestamp\":\"2026-03-04T05:06:07.123456Z\",\"ov_rpc\":\"CallFunction\"}\n");
  // The logger has no name, and an empty name leaves the member out rather than writing an empty
  // string.
  EXPECT_EQ(Record().Find("@module"), nullptr);
}

TEST_F(JsonFormatTest, KeysSortedAndLaterWins) {
  auto log = Make({.Name = "sdk", .IncludeLocation = true})->With({"b", 1, "a", 2});
  // Two rules meet here. Among fields the later one wins, so the call's "a" replaces the 2 from
  // With. Fixed members are merged in after fields of the same key, so "@message", "@level" and
  // "stacktrace" given as fields all lose. The captured trace stands alone after seven key/value
  // pairs and becomes the fixed "stacktrace" member.
  log->Warn("m", {"z", 1, "B", 2, "a", "call wins", "z", "last z", "@message", "ignored", "@level",
                  "ignored", "stacktrace", "ignored", CapturedStacktrace("trace")});
  const Json r = Record();
  // Plain byte order puts the uppercase "B" (0x42) after the '@' keys and before "a" (0x61).
  EXPECT_EQ(r.Keys(), (std::vector<std::string>{"@caller", "@level", "@message", "@module",
                                                "@timestamp", "B", "a", "b", "stacktrace", "z"}));
  EXPECT_EQ(r.Find("@message")->text, "m");
  EXPECT_EQ(r.Find("@level")->text, "warn");
  EXPECT_EQ(r.Find("@module")->text, "sdk");
  EXPECT_EQ(r.Find("a")->text, "call wins");
  EXPECT_EQ(r.Find("z")->text, "last z");
  EXPECT_EQ(r.Find("stacktrace")->text, "trace");
}

TEST_F(JsonFormatTest, CallerIsFullPathAndLine) {
  const std::source_location here = std::source_location::current();
  // The location is passed explicitly, so the expected line is the one where `here` was taken, not
  // the line of this call.
  Make({.IncludeLocation = true})->Info("m", {}, here);
  EXPECT_EQ(Record().Find("@caller")->text,
            std::string(here.file_name()) + ":" + std::to_string(here.line()));
}

TEST_F(JsonFormatTest, NoLocationNoTime) {
  Make({.DisableTime = true})->Info("m");
  EXPECT_EQ(out_->Contents(), "{\"@level\":\"info\",\"@message\":\"m\"}\n");
}

TEST_F(JsonFormatTest, ZoneWithColon) {
  // An offset of 5400 seconds is +01:30, which moves 05:06:07 to 06:36:07.
  Make({.TimeFn = FixedClock(std::chrono::seconds(3600 + 30 * 60))})->Info("m");
  EXPECT_EQ(Record().Find("@timestamp")->text, "2026-03-04T06:36:07.123456+01:30");
}

TEST_F(JsonFormatTest, ValueKinds) {
  const zestor::Error err = zestor::Error::New("boom <now>");
  const zestor::Error none;
  const Value list = Value::List({Value("x"), Value(int64_t{1})});
  const Value map = Value::Map({{"b", Value(true)}, {"a", Value("first")}, {"a", Value("second")}});
  const Time at{testing::FixedInstant(), std::chrono::seconds(-3600)};
  Make()->Info("m", {"text",  "t",
                     "int",   int64_t{-9223372036854775807 - 1},
                     "uint",  uint64_t{18446744073709551615u},
                     "float", 0.5,
                     "big",   1e21,
                     "bool",  false,
                     "err",   err,
                     "none",  none,
                     "null",  nullptr,
                     "hex",   Hex(255),
                     "fmt",   Format("%d-%s", 3, "x"),
                     "quote", Quote("q"),
                     "list",  list,
                     "map",   map,
                     "time",  at});
  const Json r = Record();
  EXPECT_EQ(r.Find("text")->text, "t");
  EXPECT_EQ(r.Find("int")->text, "-9223372036854775808");
  EXPECT_EQ(r.Find("uint")->text, "18446744073709551615");
  EXPECT_EQ(r.Find("float")->text, "0.5");
  EXPECT_EQ(r.Find("big")->text, "1e+21");
  EXPECT_EQ(r.Find("bool")->type, Json::Type::kBool);
  EXPECT_EQ(r.Find("err")->text, "boom <now>");
  // A default-made Error holds no error and is written as null, unlike `err`, which becomes its
  // text.
  EXPECT_EQ(r.Find("none")->type, Json::Type::kNull);
  EXPECT_EQ(r.Find("null")->type, Json::Type::kNull);
  // The Hex and Quote wrappers leave no mark in JSON: 255 stays decimal and "q" gains no extra
  // quotes.
  EXPECT_EQ(r.Find("hex")->text, "255");
  EXPECT_EQ(r.Find("fmt")->text, "3-x");
  EXPECT_EQ(r.Find("quote")->text, "q");
  ASSERT_EQ(r.Find("list")->items.size(), 2u);
  EXPECT_EQ(r.Find("list")->items[1].text, "1");
  // Maps follow the same rules as the record: keys sorted, and the later of two equal keys kept.
  EXPECT_EQ(r.Find("map")->Keys(), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(r.Find("map")->Find("a")->text, "second");
  // Time values keep all nine fractional digits, while "@timestamp" has six; the offset of -3600
  // seconds turns 05:06 into 04:06.
  EXPECT_EQ(r.Find("time")->text, "2026-03-04T04:06:07.123456789-01:00");
}

TEST_F(JsonFormatTest, HtmlCharactersEscapedUnlessDisabled) {
  Make({.DisableTime = true})->Info("<a & b>");
  EXPECT_EQ(out_->Contents(), "{\"@level\":\"info\",\"@message\":\"\\u003ca \\u0026 b\\u003e\"}\n");
  out_->Clear();
  Make({.JSONEscapeDisabled = true, .DisableTime = true})->Info("<a & b>");
  EXPECT_EQ(out_->Contents(), "{\"@level\":\"info\",\"@message\":\"<a & b>\"}\n");
}

TEST_F(JsonFormatTest, ValueWithoutJsonFormFallsBackToWarning) {
  // NaN makes WriteMembers give up after members have already been written. FormatJSON cuts the
  // output back to where the record began and writes only the fixed members plus "@warn", so the
  // valid "ok" field is dropped too.
  Make({.Name = "sdk"})->Error("m", {"nan", std::nan(""), "ok", 1});
  EXPECT_EQ(out_->Contents(),
            "{\"@level\":\"error\",\"@message\":\"m\",\"@module\":\"sdk\","
            "\"@timestamp\":\"2026-03-04T05:06:07.123456Z\","
            "\"@warn\":\"logging contained values that don't serialize to json\"}\n");
  out_->Clear();
  // One bad element inside a list is enough to replace the whole record's fields with the warning.
  const Value nested = Value::List({Value(std::numeric_limits<double>::infinity())});
  Make()->Info("m", {"nested", nested});
  EXPECT_NE(Record().Find("@warn"), nullptr);
}

TEST_F(JsonFormatTest, OddValueAndNonTextKey) {
  // The number used as a key is rendered to text, and the value left without a partner goes under
  // EXTRA_VALUE_AT_END.
  Make()->Info("m", {1.5, "x", "tail"});
  const Json r = Record();
  EXPECT_EQ(r.Find("1.5")->text, "x");
  EXPECT_EQ(r.Find("EXTRA_VALUE_AT_END")->text, "tail");
}

TEST_F(JsonFormatTest, ManyFieldsBeyondInlineStorage) {
  std::vector<std::string> keys;
  // Keys run down from k39 to k00, so the insertion sort has to move each one to the front. The
  // last, k00, carries the value 39.
  for (int i = 0; i < 40; ++i) keys.push_back(zestor::Format("k%02d", 39 - i));
  std::vector<Arg> args;
  for (int i = 0; i < 40; ++i) {
    args.emplace_back(keys[static_cast<size_t>(i)]);
    args.emplace_back(i);
  }
  args.emplace_back(Arg(7));  // non-text key
  args.emplace_back("seven");
  Make()->Info("m", args);
  const Json r = Record();
  // Three fixed members (level, message, timestamp) and 41 fields: the 40 generated ones and the
  // one keyed 7.
  ASSERT_EQ(r.members.size(), 3u + 41u);
  EXPECT_EQ(r.members[0].first, "7");  // "7" sorts before "@"
  EXPECT_EQ(r.members[1].first, "@level");
  EXPECT_EQ(r.members[4].first, "k00");
  EXPECT_EQ(r.Find("k00")->text, "39");
  EXPECT_EQ(r.members.back().first, "k39");
}

// Keys that only their ninth or later byte tells apart, keys shorter than
// eight bytes (also with a zero byte), keys below and among the fixed ones,
// and repeats of a key in and out of order: all in byte order, the last of
// each key winning.
TEST_F(JsonFormatTest, KeyOrderBeyondTheFirstEightBytes) {
  // The explicit lengths keep the zero bytes, at which a plain C string would end.
  const std::string nul_a("ab\0", 3);
  const std::string nul_b("ab\0\x01", 4);
  auto log = Make({.Name = "n", .DisableTime = true})
                 ->With({"ov_provider_name", "p1", "ov_provider_addr", "a1", "@module", "m"});
  // Zero padding gives "ab" and "ab\0" the same eight-byte prefix, so their lengths must decide.
  // The "ov_provider_..." keys share "ov_provi" and need the full comparison, where
  // "ov_provider_add" precedes "ov_provider_addr" as the shorter. Repeats resolve to the last:
  // "ab" is 7, not 2.
  log->Info("msg", {"ov_provider_add", 1, "ab", 2, nul_b, 3, nul_a, 4, "ov_provider_addr", "a2",
                    "!", 5, "@lev", 6, "ab", 7, "\x7f", 8});
  EXPECT_EQ(out_->Contents(),
            "{\"!\":5,\"@lev\":6,\"@level\":\"info\",\"@message\":\"msg\",\"@module\":\"n\","
            "\"ab\":7,\"ab\\u0000\":4,\"ab\\u0000\\u0001\":3,\"ov_provider_add\":1,"
            "\"ov_provider_addr\":\"a2\",\"ov_provider_name\":\"p1\",\"\x7f\":8}\n");
}

// The warning record keeps every fixed member in its place around "@warn".
TEST_F(JsonFormatTest, WarningAmongAllFixedMembers) {
  // With name, time, location and trace all present, the warning brings the fixed members to
  // seven, the full capacity of FixedMembers. "@warn" goes in before "stacktrace", the first key
  // greater than it.
  Make({.Name = "sdk", .IncludeLocation = true})
      ->Error("m", {"nan", std::nan(""), "a", 1, CapturedStacktrace("trace")});
  const Json r = Record();
  EXPECT_EQ(r.Keys(), (std::vector<std::string>{"@caller", "@level", "@message", "@module",
                                                "@timestamp", "@warn", "stacktrace"}));
}

}  // namespace
}  // namespace logging

#include <random>

namespace logging {
namespace {

// Keys and values of any bytes and lengths (around the 16-byte blocks the
// writer checks at a time) come back from the record as written, invalid
// bytes as U+FFFD.
TEST(JsonRecordRandomTest, KeysAndValuesRoundTrip) {
  // The fixed seed and plain `%` give the same sequence on each run, so a failing round can be
  // repeated.
  std::mt19937 rng(4242);
  // A mix of characters that need escaping, multi-byte sequences, a byte that is never valid
  // UTF-8, and a 16-byte run that pushes later pieces into another block.
  const std::string pieces[] = {"a",        "b",
                                "<",        "&",
                                "\"",       "\\",
                                "\n",       std::string(1, '\0'),
                                "\xc3\xa9", "\xe2\x80\xa8",
                                "\xff",     "0123456789abcdef",
                                "-"};
  // Builds the expected text by decoding and encoding again, so "a\xff" becomes "a" followed by
  // U+FFFD while valid text is unchanged.
  const auto decoded = [](const std::string& in) {
    std::string want;
    for (size_t i = 0; i < in.size();) {
      size_t size = 1;
      zestor::AppendUtf8(want, zestor::DecodeUtf8(in, i, size));
      i += size;
    }
    return want;
  };
  auto out = std::make_shared<MemoryOutput>();
  for (bool escape_disabled : {false, true}) {
    auto log = NewLogger({.Output = out,
                          .JSONFormat = true,
                          .JSONEscapeDisabled = escape_disabled,
                          .DisableTime = true});
    for (int round = 0; round < 1500; ++round) {
      std::string key = "k";  // a prefix keeps the key away from the fixed ones
      std::string value;
      for (int i = static_cast<int>(rng() % 6); i > 0; --i)
        key += pieces[rng() % std::size(pieces)];
      // Zero to seven pieces, so empty values are covered as well.
      for (int i = static_cast<int>(rng() % 8); i > 0; --i) {
        value += pieces[rng() % std::size(pieces)];
      }
      out->Clear();
      log->Info("m", {key, value});
      const auto json = testing::JsonReader::Parse(out->Contents());
      ASSERT_TRUE(json.has_value()) << out->Contents();
      // Level, message and the one field; a key broken by bad escaping could not add or hide a
      // member unnoticed.
      ASSERT_EQ(json->members.size(), 3u) << out->Contents();
      const Json* field = json->Find(decoded(key));
      ASSERT_NE(field, nullptr) << out->Contents();
      EXPECT_EQ(field->text, decoded(value));
      if (!escape_disabled) {
        // The parser turns escaped and raw characters into the same text, so only the raw bytes
        // can show that escaping took place.
        EXPECT_EQ(out->Contents().find_first_of("<>&"), std::string::npos);
      }
    }
  }
}

}  // namespace
}  // namespace logging
