// Wire requests to records and response records to the wire.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "protocol/ovprotov6/ov6server/fromproto.h"
#include "protocol/ovprotov6/ov6server/testing/server_fixture.h"
#include "protocol/ovprotov6/ov6server/toproto.h"
#include "protocol/ovprotov6/ov6server/valid_utf8.h"

namespace ov6server {
namespace {

using ::testing::ElementsAre;

// U+FFFD in UTF-8, three bytes long. The expected texts repeat it once per replaced byte, so the
// number of copies is part of what is checked.
constexpr char kReplacement[] = "\xEF\xBF\xBD";

// ValidUTF8 has to leave valid text alone, including a U+FFFD that was already there, and put one
// replacement in place of each invalid byte rather than one for a whole broken sequence.
TEST(ValidUTF8Test, InvalidBytesBecomeReplacementCharacters) {
  struct Case {
    std::string in;
    std::string out;
  };
  // The literal with \xFF is split because a hex escape takes in every hex digit after it, and "b"
  // is one. The text with a NUL is built with its length, 3 + 1 + 4 = 8, since a plain literal
  // would end at the NUL and the case would no longer test what follows it. The surrogate
  // \xED\xA0\x80 has three bytes and so becomes three replacements before the "!".
  const Case cases[] = {
      {"", ""},
      {"plain", "plain"},
      {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},
      {"already \xEF\xBF\xBD", "already \xEF\xBF\xBD"},
      {"a\xFF"
       "b",
       std::string("a") + kReplacement + "b"},
      // A truncated sequence: each of its bytes is replaced.
      {"x\xE2\x82", std::string("x") + kReplacement + kReplacement},
      // An overlong encoding and a surrogate are not valid either.
      {"\xC0\xAF", std::string(kReplacement) + kReplacement},
      {"\xED\xA0\x80!", std::string(kReplacement) + kReplacement + kReplacement + "!"},
      {std::string("nul\0byte", 8), std::string("nul\0byte", 8)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(ValidUTF8(c.in), c.out);
  }
}

// The wire fields have no presence of their own, so the conversion takes an empty one for absent
// and passes on any other bytes undecoded.
TEST(FromProtoTest, DynamicValuesKeepTheirBytesAndEmptyBytesAreAbsent) {
  ovplugin6::DynamicValue both;
  // The length is needed because the first byte is NUL: a plain literal would give an empty
  // string, which converts to an absent value.
  both.set_msgpack(std::string("\x00\x01", 2));
  // JSON null is a text of four bytes, so it is a value that is present and must not be mixed up
  // with a missing encoding.
  both.set_json("null");
  ovprotov6::DynamicValue value = fromproto::DynamicValue(both);
  EXPECT_EQ(value.MsgPack, std::optional<std::string>(std::string("\x00\x01", 2)));
  EXPECT_EQ(value.JSON, std::optional<std::string>("null"));

  ovprotov6::DynamicValue empty = fromproto::DynamicValue(ovplugin6::DynamicValue());
  EXPECT_FALSE(empty.MsgPack.has_value());
  EXPECT_FALSE(empty.JSON.has_value());
}

// The position of an argument is its meaning to the function, so an argument with no bytes has to
// hold its place instead of being dropped.
TEST(FromProtoTest, CallFunctionKeepsEveryArgumentInOrder) {
  ovplugin6::CallFunction_Request request;
  request.set_name("between");
  request.add_arguments()->set_msgpack("\x01");
  request.add_arguments();  // an empty message
  request.add_arguments()->set_json("3");
  // The request is an lvalue, so this takes the const overload, which copies the message and hands
  // the copy to the moving one. Both overloads run here.
  ovprotov6::CallFunctionRequest record = fromproto::CallFunctionRequest(request);
  EXPECT_EQ(record.Name, "between");
  // ASSERT rather than EXPECT, because the lines below index into the vector and would read past
  // its end if an argument were lost.
  ASSERT_EQ(record.Arguments.size(), 3u);
  EXPECT_EQ(record.Arguments[0]->MsgPack, std::optional<std::string>("\x01"));
  // The entry itself is present while both of its encodings are absent. These are two levels of
  // optional, and only the inner one is empty.
  ASSERT_TRUE(record.Arguments[1].has_value());
  EXPECT_FALSE(record.Arguments[1]->MsgPack || record.Arguments[1]->JSON);
  EXPECT_EQ(record.Arguments[2]->JSON, std::optional<std::string>("3"));
}

// Checks that a large argument list is neither cut short nor thinned out between the wire bytes
// and the record.
TEST(FromProtoTest, ManyArgumentsFromTheWireAreAllKept) {
  ovplugin6::CallFunction_Request request;
  for (int i = 0; i < 100000; ++i) request.add_arguments()->set_msgpack("\xc0");
  // Going through serialized bytes makes the protobuf parser build the repeated field, as it does
  // for a request that arrives, instead of testing a message put together in memory.
  std::string bytes = request.SerializeAsString();
  ovplugin6::CallFunction_Request parsed;
  ASSERT_TRUE(parsed.ParseFromString(bytes));
  EXPECT_EQ(fromproto::CallFunctionRequest(parsed).Arguments.size(), 100000u);
}

// A sub-message that was not sent must differ from one that was sent with nothing in it. Reading
// an unset field in protobuf gives a default message, so a conversion that skips the has_ check
// would turn every absent field into a present one.
TEST(FromProtoTest, AbsentSubMessagesStayAbsent) {
  ovplugin6::ConfigureProvider_Request bare;
  bare.set_orvane_version("1.9.0");
  ovprotov6::ConfigureProviderRequest record = fromproto::ConfigureProviderRequest(bare);
  EXPECT_EQ(record.OrvaneVersion, "1.9.0");
  EXPECT_FALSE(record.Config.has_value());
  EXPECT_FALSE(record.ClientCapabilities.has_value());

  ovplugin6::ConfigureProvider_Request full;
  // Calling the mutable accessor is enough to mark config as present, although nothing is set in
  // it. The record then has a Config whose two encodings are both absent.
  full.mutable_config();
  // An explicit false must still arrive as capabilities that are present, which the bare request
  // above does not have.
  full.mutable_client_capabilities()->set_deferral_allowed(false);
  record = fromproto::ConfigureProviderRequest(full);
  EXPECT_TRUE(record.Config.has_value());
  ASSERT_TRUE(record.ClientCapabilities.has_value());
  EXPECT_FALSE(record.ClientCapabilities->DeferralAllowed);

  // The remaining checks take one request for each kind of optional field: a dynamic value, client
  // capabilities, a raw state and private bytes with presence.
  EXPECT_FALSE(fromproto::ValidateProviderConfigRequest(ovplugin6::ValidateProviderConfig_Request())
                   .Config.has_value());
  EXPECT_FALSE(fromproto::ReadDataSourceRequest(ovplugin6::ReadDataSource_Request())
                   .ClientCapabilities.has_value());
  EXPECT_FALSE(fromproto::UpgradeResourceStateRequest(ovplugin6::UpgradeResourceState_Request())
                   .RawState.has_value());
  EXPECT_FALSE(fromproto::RenewEphemeralResourceRequest(ovplugin6::RenewEphemeralResource_Request())
                   .Private.has_value());
}

// The flatmap is a repeated field of entries on the wire and a map in the record, so the order of
// the entries decides which value a repeated key ends up with.
TEST(FromProtoTest, RawStateFlatmapKeepsTheLastEntryOfARepeatedKey) {
  ovplugin6::MoveResourceState_Request request;
  request.set_source_provider_address("registry.orvane.io/old/old");
  request.set_source_type_name("old_thing");
  request.set_source_schema_version(4);
  request.set_target_type_name("zestor_thing");
  request.set_source_private("p");
  ovplugin6::RawState* state = request.mutable_source_state();
  state->set_json("{}");
  // The key "a" comes first with 1 and last with 3, with "b" in between. Keeping the first entry
  // would give a=1; the record must hold a=3 and b=2.
  for (auto [key, value] : {std::pair{"a", "1"}, {"b", "2"}, {"a", "3"}}) {
    auto* entry = state->add_flatmap();
    entry->set_key(key);
    entry->set_value(value);
  }
  ovprotov6::MoveResourceStateRequest record = fromproto::MoveResourceStateRequest(request);
  EXPECT_EQ(record.SourceProviderAddress, "registry.orvane.io/old/old");
  EXPECT_EQ(record.SourceTypeName, "old_thing");
  EXPECT_EQ(record.SourceSchemaVersion, 4);
  EXPECT_EQ(record.TargetTypeName, "zestor_thing");
  EXPECT_EQ(record.SourcePrivate, "p");
  // The state is dereferenced below, so the test has to stop here if it is missing.
  ASSERT_TRUE(record.SourceState.has_value());
  EXPECT_EQ(record.SourceState->JSON, "{}");
  std::map<std::string, std::string> expected = {{"a", "3"}, {"b", "2"}};
  EXPECT_EQ(record.SourceState->Flatmap, expected);
}

// The wire steps can select by name, string key or integer key, but not by the value of a set
// element. The path is therefore cut before such a step, and what is left points at something that
// encloses the real target.
TEST(ToProtoTest, AttributePathStopsAtTheFirstSetElementStep) {
  struct Case {
    const char* name;
    ovtypes::AttributePath path;
    std::vector<std::string> steps;
  };
  // In the second case "port" is dropped along with the set element: with only that element left
  // out, the path would read rules.port and name a different place. When the set element comes
  // first nothing remains, and the message has no steps at all.
  const Case cases[] = {
      {"all wire kinds",
       ovtypes::AttributePath().WithAttributeName("a").WithElementKeyString("k").WithElementKeyInt(
           -3),
       {"name:a", "string:k", "int:-3"}},
      {"name, set element, name",
       ovtypes::AttributePath()
           .WithAttributeName("rules")
           .WithElementKeyValue(ovtypes::Value())
           .WithAttributeName("port"),
       {"name:rules"}},
      {"set element first", ovtypes::AttributePath().WithElementKeyValue(ovtypes::Value()), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ovplugin6::AttributePath wire;
    toproto::AttributePath(c.path, &wire);
    // Each step becomes a text with its kind in front, so that a string key and an integer key
    // with the same digits do not compare equal.
    std::vector<std::string> steps;
    for (const auto& step : wire.steps()) {
      switch (step.selector_case()) {
        case ovplugin6::AttributePath_Step::kAttributeName:
          steps.push_back("name:" + step.attribute_name());
          break;
        case ovplugin6::AttributePath_Step::kElementKeyString:
          steps.push_back("string:" + step.element_key_string());
          break;
        case ovplugin6::AttributePath_Step::kElementKeyInt:
          steps.push_back("int:" + std::to_string(step.element_key_int()));
          break;
        default:
          // A step without a selector shows up as "none", which no case expects, so an empty step
          // left in the message fails the comparison instead of going unnoticed.
          steps.push_back("none");
      }
    }
    EXPECT_EQ(steps, c.steps);
  }
}

// Summary and detail are repaired separately. Each ends in one invalid byte, the \xC3 being a lead
// byte with nothing after it, so each gets exactly one replacement.
TEST(ToProtoTest, DiagnosticTextsAreRepairedAndTheAttributeIsConverted) {
  ovprotov6::Diagnostic diagnostic{ovprotov6::DiagnosticSeverity::kWarning, "bad \xFF",
                                   "detail \xC3", ovtypes::AttributePath().WithAttributeName("x")};
  ovplugin6::Diagnostic wire;
  toproto::Diagnostic(diagnostic, &wire);
  EXPECT_EQ(wire.severity(), ovplugin6::Diagnostic::WARNING);
  EXPECT_EQ(wire.summary(), std::string("bad ") + kReplacement);
  EXPECT_EQ(wire.detail(), std::string("detail ") + kReplacement);
  ASSERT_EQ(wire.attribute().steps_size(), 1);

  ovplugin6::Diagnostic without_path;
  // A diagnostic without a path must leave the attribute unset. An attribute that is present with
  // no steps would be a different message.
  toproto::Diagnostic(ovprotov6::Diagnostic{}, &without_path);
  EXPECT_FALSE(without_path.has_attribute());
}

// Argument positions start at 0, which is also what an unset integer reads as. Only the presence
// of the field tells "the first argument" from "no particular argument".
TEST(ToProtoTest, FunctionErrorArgumentZeroDiffersFromNoArgument) {
  ovplugin6::FunctionError none, first;
  toproto::FunctionError({"no position", std::nullopt}, &none);
  toproto::FunctionError({"first", 0}, &first);
  EXPECT_FALSE(none.has_function_argument());
  ASSERT_TRUE(first.has_function_argument());
  EXPECT_EQ(first.function_argument(), 0);
  // The error without a position still carries its text, so it does not serialize to the same
  // bytes as an empty error.
  EXPECT_NE(none.SerializeAsString(), ovplugin6::FunctionError().SerializeAsString());
}

// Types travel as JSON text inside the signature, and the parameters keep their order because
// arguments are matched to them by position.
TEST(ToProtoTest, FunctionSignatureKeepsOrderTypesAndDescriptions) {
  ovprotov6::Function function;
  // These are positional initializers: the first flag allows null and the second allows unknown
  // values. The two parameters set them the opposite way round, so a conversion that swaps them is
  // caught.
  function.Parameters = {
      {false, true, "Lower bound \xE2\x89\xA4", ovprotov6::StringKind::kMarkdown, "low",
       ovtypes::NumberType()},
      {true, false, "", ovprotov6::StringKind::kPlain, "untyped", ovtypes::Type()},
  };
  function.Return = ovprotov6::FunctionReturn{ovtypes::BoolType()};
  function.Summary = "Checks";
  function.Description = "Long \xEF\xBF\xBD text";
  function.DescriptionKind = ovprotov6::StringKind::kMarkdown;
  function.DeprecationMessage = "old";

  ovplugin6::Function wire;
  toproto::Function(function, &wire);
  ASSERT_EQ(wire.parameters_size(), 2);
  EXPECT_EQ(wire.parameters(0).name(), "low");
  // The quotes belong to the value: a primitive type is encoded as a JSON string, and a list, as
  // further down, as a JSON array.
  EXPECT_EQ(wire.parameters(0).type(), "\"number\"");
  EXPECT_TRUE(wire.parameters(0).allow_unknown_values());
  EXPECT_FALSE(wire.parameters(0).allow_null_value());
  EXPECT_EQ(wire.parameters(0).description(), "Lower bound \xE2\x89\xA4");
  EXPECT_EQ(wire.parameters(0).description_kind(), ovplugin6::MARKDOWN);
  // A default Type has no encoding, and the field stays empty instead of making the conversion
  // fail.
  EXPECT_EQ(wire.parameters(1).type(), "");
  EXPECT_TRUE(wire.parameters(1).allow_null_value());
  EXPECT_FALSE(wire.has_variadic_parameter());
  EXPECT_EQ(wire.return_().type(), "\"bool\"");
  EXPECT_EQ(wire.summary(), "Checks");
  EXPECT_EQ(wire.description(), "Long \xEF\xBF\xBD text");
  EXPECT_EQ(wire.deprecation_message(), "old");

  // The same record is converted again with the two optional parts reversed: the variadic
  // parameter is now set and the return is gone. Each is thus seen both present and absent.
  function.VariadicParameter =
      ovprotov6::FunctionParameter{false,  false,
                                   "",     ovprotov6::StringKind::kPlain,
                                   "rest", ovtypes::List(ovtypes::StringType())};
  function.Return.reset();
  // A fresh message is used so that nothing from the first conversion, such as its return type, is
  // still there to be read.
  ovplugin6::Function variadic;
  toproto::Function(function, &variadic);
  EXPECT_EQ(variadic.variadic_parameter().type(), "[\"list\",\"string\"]");
  EXPECT_FALSE(variadic.has_return_());
}

// Follows a schema down through each kind of nesting: maps keyed by name, a block, an attribute
// with an object type of its own, and a nested block with its own attributes.
TEST(ToProtoTest, ProviderSchemaResponseRebuildsMapsAndNestedSchemas) {
  ovprotov6::SchemaBlock inner;
  // Positional initializers again. Of the four flags in a row the first is required and the fourth
  // is sensitive; the flag at the very end is deprecated. The checks at the end of the test rely
  // on this order.
  inner.Attributes.push_back({"port", ovtypes::NumberType(), std::nullopt, "", true, false, false,
                              false, ovprotov6::StringKind::kPlain, false});
  ovprotov6::SchemaObject object{{{"key", ovtypes::StringType(), std::nullopt, "", false, true,
                                   false, true, ovprotov6::StringKind::kPlain, false}},
                                 ovprotov6::SchemaObjectNestingMode::kMap};
  ovprotov6::SchemaBlock block;
  block.Version = 2;
  // This attribute describes its shape through the nested object, so its Type is left at the
  // default and must come out as an empty type beside a filled nested_type.
  block.Attributes.push_back({"pairs", ovtypes::Type(), object, "Pairs", false, true, true, false,
                              ovprotov6::StringKind::kMarkdown, true});
  block.BlockTypes.push_back({"rule", inner, ovprotov6::SchemaNestedBlockNestingMode::kSet, 1, 9});

  ovprotov6::GetProviderSchemaResponse response;
  // The provider schema has an empty block, which must still be sent as a block that is present.
  response.Provider = ovprotov6::Schema{0, ovprotov6::SchemaBlock{}};
  response.ResourceSchemas["zestor_thing"] = ovprotov6::Schema{3, block};
  response.Functions["between"] = ovprotov6::Function{};
  response.ServerCapabilities = ovprotov6::ServerCapabilities{true, true, false};

  ovplugin6::GetProviderSchema_Response wire;
  toproto::GetProviderSchemaResponse(response, &wire);
  EXPECT_TRUE(wire.has_provider());
  EXPECT_TRUE(wire.provider().has_block());
  // ProviderMeta was not set in the response, so it has to be absent rather than an empty schema.
  EXPECT_FALSE(wire.has_provider_meta());
  EXPECT_EQ(wire.functions().count("between"), 1u);
  EXPECT_TRUE(wire.data_source_schemas().empty());
  EXPECT_TRUE(wire.server_capabilities().move_resource_state());
  EXPECT_FALSE(wire.server_capabilities().plan_destroy());

  const ovplugin6::Schema& schema = wire.resource_schemas().at("zestor_thing");
  // The schema and its block each carry a version. They are given the different values 3 and 2 to
  // show that neither is copied into the other.
  EXPECT_EQ(schema.version(), 3);
  EXPECT_EQ(schema.block().version(), 2);
  const ovplugin6::Schema_Attribute& pairs = schema.block().attributes(0);
  EXPECT_EQ(pairs.type(), "");
  EXPECT_EQ(pairs.nested_type().nesting(), ovplugin6::Schema_Object::MAP);
  EXPECT_EQ(pairs.nested_type().attributes(0).type(), "\"string\"");
  EXPECT_TRUE(pairs.nested_type().attributes(0).sensitive());
  EXPECT_TRUE(pairs.deprecated());
  EXPECT_EQ(pairs.description_kind(), ovplugin6::MARKDOWN);
  const ovplugin6::Schema_NestedBlock& rule = schema.block().block_types(0);
  EXPECT_EQ(rule.type_name(), "rule");
  EXPECT_EQ(rule.nesting(), ovplugin6::Schema_NestedBlock::SET);
  EXPECT_EQ(rule.min_items(), 1);
  EXPECT_EQ(rule.max_items(), 9);
  EXPECT_TRUE(rule.block().attributes(0).required());
}

// The functions are listed as b, a on purpose: sorting them, or passing them through a map, would
// turn them round.
TEST(ToProtoTest, MetadataListsKeepTheirOrderAndCapabilitiesTheirPresence) {
  ovprotov6::GetMetadataResponse response;
  response.Functions = {{"b"}, {"a"}};
  response.Resources = {{"zestor_r"}};
  response.DataSources = {{"zestor_d"}};
  response.EphemeralResources = {{"zestor_e"}};
  ovplugin6::GetMetadata_Response wire;
  toproto::GetMetadataResponse(response, &wire);
  ASSERT_EQ(wire.functions_size(), 2);
  EXPECT_EQ(wire.functions(0).name(), "b");
  EXPECT_EQ(wire.functions(1).name(), "a");
  EXPECT_EQ(wire.resources(0).type_name(), "zestor_r");
  EXPECT_EQ(wire.data_sources(0).type_name(), "zestor_d");
  EXPECT_EQ(wire.ephemeral_resources(0).type_name(), "zestor_e");
  EXPECT_FALSE(wire.has_server_capabilities());

  // Capabilities that are all at their defaults are still present, so the host can tell them from
  // a response that has none.
  response.ServerCapabilities = ovprotov6::ServerCapabilities{};
  ovplugin6::GetMetadata_Response with;
  toproto::GetMetadataResponse(response, &with);
  EXPECT_TRUE(with.has_server_capabilities());
}

// RenewAt is not an optional in the record: the zero point of the clock stands for "no renewal",
// so that exact instant cannot be sent as a time.
TEST(ToProtoTest, RenewAtIsUnixSecondsAndNanosAndTheZeroPointIsAbsent) {
  using namespace std::chrono;
  struct Case {
    ovprotov6::Timestamp at;
    bool present;
    int64_t seconds;
    int32_t nanos;
  };
  // Protobuf timestamps need nanos from 0 to 999999999 even before the epoch, so the seconds are
  // rounded down and not towards zero. For -1500 ms that gives -2 s plus 500000000 ns, which is
  // -1.5 s; truncating would give -1 s and a negative rest.
  const Case cases[] = {
      {ovprotov6::Timestamp{}, false, 0, 0},
      {ovprotov6::Timestamp(seconds(5) + nanoseconds(7)), true, 5, 7},
      // Before the epoch the nanoseconds still count forwards.
      {ovprotov6::Timestamp(-milliseconds(1500)), true, -2, 500000000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seconds);
    ovprotov6::OpenEphemeralResourceResponse response;
    response.RenewAt = c.at;
    ovplugin6::OpenEphemeralResource_Response wire;
    toproto::OpenEphemeralResourceResponse(response, &wire);
    ASSERT_EQ(wire.has_renew_at(), c.present);
    // When renew_at is absent the getter returns a default message, so these checks also hold for
    // the first case, with 0 and 0.
    EXPECT_EQ(wire.renew_at().seconds(), c.seconds);
    EXPECT_EQ(wire.renew_at().nanos(), c.nanos);
    EXPECT_FALSE(wire.has_private_());
  }
}

TEST(ToProtoTest, PlanResponseCarriesEveryField) {
  ovprotov6::PlanResourceChangeResponse response;
  // \x80 is an empty map in MessagePack, the shortest planned state that is not absent.
  response.PlannedState = ovprotov6::DynamicValue{std::string("\x80", 1), std::nullopt};
  response.RequiresReplace = {ovtypes::AttributePath().WithAttributeName("id")};
  response.PlannedPrivate = "pp";
  response.UnsafeToUseLegacyTypeSystem = true;
  response.Deferred = ovprotov6::Deferred{ovprotov6::DeferredReason::kAbsentPrereq};
  ovplugin6::PlanResourceChange_Response wire;
  toproto::PlanResourceChangeResponse(response, &wire);
  EXPECT_EQ(wire.planned_state().msgpack(), "\x80");
  EXPECT_EQ(wire.requires_replace(0).steps(0).attribute_name(), "id");
  EXPECT_EQ(wire.planned_private(), "pp");
  EXPECT_TRUE(wire.legacy_type_system());
  EXPECT_EQ(wire.deferred().reason(), ovplugin6::Deferred::ABSENT_PREREQ);
}

// These tests send real gRPC calls through a served instance, so that the strict UTF-8 checks of
// the wire library on both sides take part, which calling the converters directly would leave out.
class HostSideConversionTest : public testing::ServerFixture {};

// The host parses what it receives strictly: an invalid UTF-8 text would make
// the whole response unreadable.
TEST_F(HostSideConversionTest, InvalidUtf8InAFunctionErrorReachesTheHostRepaired) {
  fake_->on_CallFunction = [](const zestor::Context&, const ovprotov6::CallFunctionRequest&) {
    ovprotov6::CallFunctionResponse response;
    response.Error = ovprotov6::FunctionError{"value \xFF\xFE is not text", 1};
    return zestor::Result<ovprotov6::CallFunctionResponse>(response);
  };
  fake_->on_GetFunctions = [](const zestor::Context&, const ovprotov6::GetFunctionsRequest&) {
    ovprotov6::GetFunctionsResponse response;
    // Valid text outside ASCII, here curly quotes, must arrive unchanged: the repair may only
    // touch bytes that are invalid.
    response.Functions["quote"].Description = "Says \xE2\x80\x9Chi\xE2\x80\x9D";
    return zestor::Result<ovprotov6::GetFunctionsResponse>(response);
  };
  std::unique_ptr<Server> server = MakeServer();
  testing::GrpcHarness harness(*server);
  ASSERT_TRUE(harness.ok());

  grpc::ClientContext call_client;
  ovplugin6::CallFunction_Response call;
  ASSERT_TRUE(
      harness.Stub().CallFunction(&call_client, ovplugin6::CallFunction_Request(), &call).ok());
  // The call succeeds and its error text is readable, with one replacement for each of the two
  // invalid bytes. The argument position beside it is not affected.
  EXPECT_EQ(call.error().text(),
            std::string("value ") + kReplacement + kReplacement + " is not text");
  EXPECT_EQ(call.error().function_argument(), 1);

  grpc::ClientContext list_client;
  ovplugin6::GetFunctions_Response list;
  ASSERT_TRUE(
      harness.Stub().GetFunctions(&list_client, ovplugin6::GetFunctions_Request(), &list).ok());
  EXPECT_EQ(list.functions().at("quote").description(), "Says \xE2\x80\x9Chi\xE2\x80\x9D");
}

// The wire format refuses invalid UTF-8 in text fields: such a request never
// reaches the handler, and the server keeps serving.
TEST_F(HostSideConversionTest, ARequestWithInvalidUtf8TextIsRefusedBeforeTheHandler) {
  // Set by the handler through a reference capture, so it has to outlive the server and the calls
  // below.
  bool called = false;
  fake_->on_CallFunction = [&](const zestor::Context&, const ovprotov6::CallFunctionRequest&) {
    called = true;
    return zestor::Result<ovprotov6::CallFunctionResponse>(ovprotov6::CallFunctionResponse{});
  };
  std::unique_ptr<Server> server = MakeServer();
  testing::GrpcHarness harness(*server);
  ASSERT_TRUE(harness.ok());

  ovplugin6::CallFunction_Request bad;
  // \xFF cannot occur in UTF-8 at all, so a name made of it can never pass the text check.
  bad.set_name("\xFF");
  grpc::ClientContext bad_client;
  ovplugin6::CallFunction_Response response;
  const grpc::Status refused = harness.Stub().CallFunction(&bad_client, bad, &response);
  // The request fails to parse; the text that says so is the wire library's.
  EXPECT_EQ(refused.error_code(), grpc::StatusCode::INTERNAL) << refused.error_message();
  EXPECT_FALSE(called);

  // A gRPC ClientContext serves a single call, so the second request needs its own.
  grpc::ClientContext good_client;
  EXPECT_TRUE(
      harness.Stub().CallFunction(&good_client, ovplugin6::CallFunction_Request(), &response).ok());
  // This also gives the earlier check its weight: the handler is wired up and does run for a valid
  // request, so its silence before was due to the refusal.
  EXPECT_TRUE(called);
}

}  // namespace
}  // namespace ov6server
