// Configuration encoding, and the round trip with the decoder: list blocks
// that arrive empty are null inside the framework and empty again on the
// wire.
#include "framework/internal/toproto6/config.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/internal/fromproto6/config.h"
#include "framework/internal/toproto6/schema_test_support.h"
#include "protocol/ovtypes/payload.h"

namespace toproto6 {
namespace {

using ::testing::IsEmpty;
using ::testing::StartsWith;

// One plain attribute beside one list block, so a test can see that the null and empty handling
// touches the block and leaves the attribute alone.
schema::Schema SchemaWithBlock() {
  schema::Schema s;
  s.Attributes["region"] = std::make_shared<testing::TestAttribute>();
  s.Blocks["rules"] = std::make_shared<testing::TestListBlock>();
  return s;
}

// Absence must not be mistaken for a failure: there is no value, but no diagnostic either.
TEST(ConfigTest, AbsentStaysAbsent) {
  auto [value, diagnostics] = Config(zestor::Context(), std::nullopt);
  EXPECT_FALSE(value.has_value());
  EXPECT_THAT(diagnostics, IsEmpty());
}

// Follows one configuration through both directions: empty list on the wire, null in the
// framework, empty list on the wire again.
TEST(ConfigTest, EmptyListBlockIsNullInsideAndEmptyOnTheWire) {
  const zestor::Context ctx;
  const schema::Schema s = SchemaWithBlock();
  const ovtypes::Type wire_type = s.OrvaneType(ctx);
  // The block's type is taken from the schema's own object type, so the hand-built empty list
  // matches what the encoder and decoder expect.
  const ovtypes::Type rules_type = wire_type.AttributeTypes().at("rules");
  const ovtypes::Value sent = ovtypes::NewValue(
      wire_type, std::map<std::string, ovtypes::Value>{
                     {"region", ovtypes::NewValue(ovtypes::StringType(), "north")},
                     {"rules", ovtypes::NewValue(rules_type, std::vector<ovtypes::Value>{})}});
  // These bytes serve twice: as the decoder's input and as the expected output at the end.
  zestor::Result<std::string> bytes = sent.MarshalMsgPack(wire_type);
  ASSERT_TRUE(bytes.ok()) << bytes.error().Message();

  auto [config, decode_diagnostics] =
      fromproto6::Config(ctx, ovprotov6::DynamicValue{.MsgPack = *bytes, .JSON = std::nullopt}, &s);
  EXPECT_THAT(decode_diagnostics, IsEmpty());
  ASSERT_TRUE(config.has_value());
  const std::map<std::string, ovtypes::Value>* attributes = config->Raw.MapPayload();
  // Checked with ASSERT because the next lines dereference the map.
  ASSERT_NE(attributes, nullptr);
  // The decoder has turned the empty list into null, so the encoder below really has something to
  // restore. The region text shows that the attribute came through unchanged.
  EXPECT_TRUE(attributes->at("rules").IsNull());
  EXPECT_EQ(*attributes->at("region").StringPayload(), "north");

  auto [encoded, encode_diagnostics] = Config(ctx, config);
  EXPECT_THAT(encode_diagnostics, IsEmpty());
  ASSERT_TRUE(encoded.has_value());
  EXPECT_FALSE(encoded->JSON.has_value());
  ASSERT_TRUE(encoded->MsgPack.has_value());
  // Comparing bytes is the strict check. MessagePack writes nil and an empty array differently, so
  // a block left null would make the two strings differ.
  EXPECT_EQ(*encoded->MsgPack, *bytes);
}

// The schema describes an object while the raw value is a text. The rewriter lets this pass, and
// the mismatch is reported when the value is marshalled, as the "Unable to create DynamicValue"
// part of the message shows.
TEST(ConfigTest, ValueThatDoesNotFitTheSchemaIsAnEncodingError) {
  ovsdk::Config config;
  config.Schema = SchemaWithBlock();
  config.Raw = ovtypes::NewValue(ovtypes::StringType(), "not an object");
  auto [encoded, diagnostics] = Config(zestor::Context(), config);
  EXPECT_FALSE(encoded.has_value());
  ASSERT_EQ(diagnostics.size(), 1u);
  EXPECT_EQ(diagnostics[0]->Summary(), "Unable to Convert Configuration");
  // Only the start is compared, because the rest of the message is the marshaller's own error
  // text.
  EXPECT_THAT(diagnostics[0]->Detail(),
              StartsWith("An unexpected error was encountered when converting the configuration "
                         "to the protocol type. This is always an issue in "
                         "orvane-plugin-framework used to implement the provider and should be "
                         "reported to the provider developers.\n\nPlease report this to the "
                         "provider developer:\n\nUnable to create DynamicValue: "));
}

// A null schema pointer must give exactly one error and no configuration. The full text is
// compared here, since it ends in the fixed words "Missing schema." and not in an error from
// another layer.
TEST(ConfigTest, DecodingWithoutSchemaIsAnError) {
  auto [config, diagnostics] = fromproto6::Config(
      zestor::Context(), ovprotov6::DynamicValue{.MsgPack = "\x80", .JSON = std::nullopt}, nullptr);
  EXPECT_FALSE(config.has_value());
  ASSERT_EQ(diagnostics.size(), 1u);
  EXPECT_EQ(diagnostics[0]->Summary(), "Unable to Convert Configuration");
  EXPECT_EQ(diagnostics[0]->Detail(),
            "An unexpected error was encountered when converting the configuration from the "
            "protocol type. This is always an issue in orvane-plugin-framework used to implement "
            "the provider and should be reported to the provider developers.\n\nPlease report "
            "this to the provider developer:\n\nMissing schema.");
}

}  // namespace
}  // namespace toproto6
