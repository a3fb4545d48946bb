// The bridge driven directly, over test providers and the real framework
// server: listings, function calls, provider configuration and the answers
// for the types a provider does not declare.
#include "framework/internal/proto6server/server.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/attr/type.h"
#include "framework/attr/value.h"
#include "framework/diag/with_path.h"
#include "framework/function/bool_return.h"
#include "framework/function/string_parameter.h"
#include "framework/function/test_fakes.h"
#include "framework/internal/proto6server/bridge_test_support.h"
#include "framework/path/path.h"
#include "framework/provider/provider_with_validate_config.h"
#include "framework/types/basetypes/bool_type.h"
#include "protocol/ovtypes/payload.h"

namespace proto6server::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::StartsWith;

// The keys of a map, in order.
template <typename Map>
std::vector<std::string> Keys(const Map& map) {
  // The order is the map's own iteration order, which lets a test compare with ElementsAre and so
  // check the names and their order in one step.
  std::vector<std::string> keys;
  for (const auto& [key, value] : map) keys.push_back(key);
  return keys;
}

// ---------------------------------------------------------------------------
// Listings

TEST_F(BridgeTest, GetProviderSchemaAnswersTheEmptySchemaWithCapabilitiesAndFunctions) {
  auto provider = std::make_shared<TestProvider>();
  // The names are registered in reverse, so the expected "alpha", "beta" below comes from the
  // listing's ordering and not from the order of registration.
  provider->functions = {FactoryOf(NewSpec("beta")), FactoryOf(NewSpec("alpha"))};
  auto server = NewServer(provider);

  auto response = server->GetProviderSchema(Ctx(), {});
  ASSERT_TRUE(response.ok()) << response.error().Message();
  // The capabilities are optional in the response. The ASSERT ends the test if they are absent,
  // since the next lines dereference them.
  ASSERT_TRUE(response->ServerCapabilities.has_value());
  EXPECT_TRUE(response->ServerCapabilities->GetProviderSchemaOptional);
  EXPECT_TRUE(response->ServerCapabilities->MoveResourceState);
  EXPECT_TRUE(response->ServerCapabilities->PlanDestroy);

  ASSERT_TRUE(response->Provider.has_value());
  // TestProvider's schema is left untouched here, so this block pins down what an empty schema
  // looks like on the wire: present, at version 0 and without content, rather than absent.
  EXPECT_EQ(response->Provider->Version, 0);
  ASSERT_TRUE(response->Provider->Block.has_value());
  const ovprotov6::SchemaBlock& block = *response->Provider->Block;
  EXPECT_EQ(block.Version, 0);
  EXPECT_THAT(block.Attributes, IsEmpty());
  EXPECT_THAT(block.BlockTypes, IsEmpty());
  EXPECT_EQ(block.Description, "");
  EXPECT_EQ(block.DescriptionKind, ovprotov6::StringKind::kPlain);
  EXPECT_FALSE(block.Deprecated);
  EXPECT_FALSE(response->ProviderMeta.has_value());

  EXPECT_THAT(response->ResourceSchemas, IsEmpty());
  EXPECT_THAT(response->DataSourceSchemas, IsEmpty());
  EXPECT_THAT(response->EphemeralResourceSchemas, IsEmpty());
  EXPECT_THAT(Keys(response->Functions), ElementsAre("alpha", "beta"));
  EXPECT_THAT(response->Diagnostics, IsEmpty());
}

// Both descriptions are set, so the test shows which one wins. The deprecation message itself does
// not appear on the block; it becomes the Deprecated flag.
TEST_F(BridgeTest, GetProviderSchemaSendsTheSchemaDescriptionMarkdownFirstAndDeprecation) {
  auto provider = std::make_shared<TestProvider>();
  provider->schema.Description = "plain";
  provider->schema.MarkdownDescription = "*markdown*";
  provider->schema.DeprecationMessage = "use another provider";
  // The server is a temporary that is gone after this statement. The response is held by value, so
  // it can still be read below.
  auto response = NewServer(provider)->GetProviderSchema(Ctx(), {});
  ASSERT_TRUE(response.ok());
  ASSERT_TRUE(response->Provider && response->Provider->Block);
  EXPECT_EQ(response->Provider->Block->Description, "*markdown*");
  EXPECT_EQ(response->Provider->Block->DescriptionKind, ovprotov6::StringKind::kMarkdown);
  EXPECT_TRUE(response->Provider->Block->Deprecated);
}

// Descriptions go out Markdown first, for functions and parameters alike.
TEST_F(BridgeTest, GetFunctionsChoosesDescriptionsMarkdownFirst) {
  // One pair of descriptions with the text and kind expected for it. The same pair is used for a
  // function, its parameter and its variadic parameter, so one row checks three conversions.
  struct Case {
    std::string description;
    std::string markdown;
    std::string want_text;
    ovprotov6::StringKind want_kind;
  };
  // The four rows cover each combination of set and unset descriptions. With neither set the kind
  // falls back to plain, and with both set the Markdown text replaces the plain one.
  const std::vector<Case> cases = {
      {"", "", "", ovprotov6::StringKind::kPlain},
      {"plain only", "", "plain only", ovprotov6::StringKind::kPlain},
      {"", "**markdown only**", "**markdown only**", ovprotov6::StringKind::kMarkdown},
      {"plain", "**both**", "**both**", ovprotov6::StringKind::kMarkdown},
  };
  auto provider = std::make_shared<TestProvider>();
  // Each row becomes one function, named f0 to f3, so a single GetFunctions call covers the whole
  // table.
  for (size_t i = 0; i < cases.size(); ++i) {
    function::Definition definition;
    // The positional parameter allows null and the variadic one allows unknown values. With
    // opposite flags, a conversion that mixed up the two flags or the two parameters would fail
    // the checks below.
    definition.Parameters.push_back(
        function::StringParameter{.AllowNullValue = true,
                                  .Description = cases[i].description,
                                  .MarkdownDescription = cases[i].markdown,
                                  .Name = "input"});
    definition.VariadicParameter =
        function::StringParameter{.AllowUnknownValues = true,
                                  .Description = cases[i].description,
                                  .MarkdownDescription = cases[i].markdown,
                                  .Name = "rest"};
    definition.Return = function::BoolReturn{};
    definition.Summary = "summary " + std::to_string(i);
    definition.Description = cases[i].description;
    definition.MarkdownDescription = cases[i].markdown;
    // Only f0 is deprecated, which shows that the message stays with its own function and does not
    // spread to the others.
    definition.DeprecationMessage = i == 0 ? "deprecated" : "";
    provider->functions.push_back(FactoryOf(NewSpec("f" + std::to_string(i), definition)));
  }
  auto response = NewServer(provider)->GetFunctions(Ctx(), {});
  ASSERT_TRUE(response.ok());
  EXPECT_THAT(response->Diagnostics, IsEmpty());
  // The size is asserted before the loop because at() throws for a missing name, which would end
  // the test without a useful message.
  ASSERT_EQ(response->Functions.size(), cases.size());

  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE("case " + std::to_string(i));
    const ovprotov6::Function& fn = response->Functions.at("f" + std::to_string(i));
    EXPECT_EQ(fn.Description, cases[i].want_text);
    EXPECT_EQ(fn.DescriptionKind, cases[i].want_kind);
    EXPECT_EQ(fn.Summary, "summary " + std::to_string(i));
    EXPECT_EQ(fn.DeprecationMessage, i == 0 ? "deprecated" : "");

    ASSERT_EQ(fn.Parameters.size(), 1u);
    const ovprotov6::FunctionParameter& parameter = fn.Parameters[0];
    EXPECT_EQ(parameter.Name, "input");
    EXPECT_TRUE(parameter.AllowNullValue);
    EXPECT_FALSE(parameter.AllowUnknownValues);
    // The framework's StringParameter has to arrive as the wire String type; the return value gets
    // the matching check for Bool further down.
    EXPECT_TRUE(parameter.Type.Equal(ovtypes::StringType()));
    EXPECT_EQ(parameter.Description, cases[i].want_text);
    EXPECT_EQ(parameter.DescriptionKind, cases[i].want_kind);

    ASSERT_TRUE(fn.VariadicParameter.has_value());
    EXPECT_EQ(fn.VariadicParameter->Name, "rest");
    EXPECT_FALSE(fn.VariadicParameter->AllowNullValue);
    EXPECT_TRUE(fn.VariadicParameter->AllowUnknownValues);
    EXPECT_EQ(fn.VariadicParameter->Description, cases[i].want_text);
    EXPECT_EQ(fn.VariadicParameter->DescriptionKind, cases[i].want_kind);

    ASSERT_TRUE(fn.Return.has_value());
    EXPECT_TRUE(fn.Return->Type.Equal(ovtypes::BoolType()));
  }
}

// The counterpart to the table above: a definition without a variadic parameter must give an
// absent field, not a present one with empty contents.
TEST_F(BridgeTest, GetFunctionsWithoutVariadicParameterLeavesItAbsent) {
  auto provider = std::make_shared<TestProvider>();
  provider->functions = {FactoryOf(NewSpec("alpha"))};
  auto response = NewServer(provider)->GetFunctions(Ctx(), {});
  ASSERT_TRUE(response.ok());
  ASSERT_EQ(response->Functions.count("alpha"), 1u);
  EXPECT_FALSE(response->Functions.at("alpha").VariadicParameter.has_value());
}

TEST_F(BridgeTest, GetFunctionsCarriesRegistrationErrorsAndNoFunctions) {
  auto provider = std::make_shared<TestProvider>();
  // Two factories give the same name. The clash is reported once, and neither function is listed,
  // although the call itself still succeeds.
  provider->functions = {FactoryOf(NewSpec("twice")), FactoryOf(NewSpec("twice"))};
  auto response = NewServer(provider)->GetFunctions(Ctx(), {});
  ASSERT_TRUE(response.ok());
  EXPECT_THAT(Summaries(response->Diagnostics), ElementsAre("Duplicate Function Name Defined"));
  // Entries of the diagnostics list are optional, so each one is checked for presence before its
  // fields are read.
  ASSERT_TRUE(response->Diagnostics[0].has_value());
  EXPECT_EQ(response->Diagnostics[0]->Severity, ovprotov6::DiagnosticSeverity::kError);
  // A registration error concerns the provider as a whole, so it points at no attribute.
  EXPECT_FALSE(response->Diagnostics[0]->Attribute.has_value());
  EXPECT_THAT(response->Functions, IsEmpty());
}

// Here the functions come back as a sequence and not as a map, so the order is part of the answer:
// "beta" and "alpha" go in, "alpha" and "beta" come out.
TEST_F(BridgeTest, GetMetadataListsNamesInTheFrameworksOrder) {
  auto provider = std::make_shared<TestProvider>();
  provider->functions = {FactoryOf(NewSpec("beta")), FactoryOf(NewSpec("alpha"))};
  // The data source is created as "thing" but listed as "test_thing", so the expected type name
  // below carries a prefix that the factory does not mention.
  provider->data_sources = {
      [] { return std::make_unique<fwserver::testing::TestDataSource>("thing"); }};
  auto response = NewServer(provider)->GetMetadata(Ctx(), {});
  ASSERT_TRUE(response.ok());
  ASSERT_TRUE(response->ServerCapabilities.has_value());
  EXPECT_TRUE(response->ServerCapabilities->GetProviderSchemaOptional);
  EXPECT_TRUE(response->ServerCapabilities->MoveResourceState);
  EXPECT_TRUE(response->ServerCapabilities->PlanDestroy);
  EXPECT_THAT(response->Diagnostics, IsEmpty());
  ASSERT_EQ(response->Functions.size(), 2u);
  EXPECT_EQ(response->Functions[0].Name, "alpha");
  EXPECT_EQ(response->Functions[1].Name, "beta");
  ASSERT_EQ(response->DataSources.size(), 1u);
  EXPECT_EQ(response->DataSources[0].TypeName, "test_thing");
  EXPECT_THAT(response->Resources, IsEmpty());
  EXPECT_THAT(response->EphemeralResources, IsEmpty());
}

// ---------------------------------------------------------------------------
// Function calls

// A value that claims the Bool type but whose wire value is a String, so
// its MessagePack form cannot be written.
class MismatchedBoolValue final : public attr::Value {
 public:
  bool Equal(const attr::Value& other) const override {
    // Any two instances count as equal because the class has no state; only the dynamic type is
    // compared.
    return dynamic_cast<const MismatchedBoolValue*>(&other) != nullptr;
  }
  bool IsNull() const override { return false; }
  bool IsUnknown() const override { return false; }
  std::string String() const override { return "mismatched"; }
  // This step succeeds, since a String value holding a string is valid in itself. The conflict
  // with the Bool reported by Type() only shows later, when the value is encoded, and that is the
  // failure the test needs.
  zestor::Result<ovtypes::Value> ToOrvaneValue(const zestor::Context&) const override {
    return ovtypes::NewValue(ovtypes::StringType(), "not a bool");
  }
  attr::AnyType Type(const zestor::Context&) const override { return basetypes::BoolType(); }
  std::string TypeName() const override { return "testing.MismatchedBoolValue"; }
};

using RunFunc = std::function<void(const zestor::Context&, const function::RunRequest&,
                                   function::RunResponse*)>;

// The default function for the call tests: two strings in and a boolean out, matching what
// TwoStrings() sends. Calls with other arguments fail against this definition.
function::Definition TwoStringDefinition() {
  function::Definition definition;
  definition.Parameters.push_back(function::StringParameter{.Name = "first"});
  definition.Parameters.push_back(function::StringParameter{.Name = "second"});
  definition.Return = function::BoolReturn{};
  return definition;
}

class CallFunctionTest : public BridgeTest {
 protected:
  // A server with one function "check" of `definition` that runs `run`.
  void Serve(RunFunc run, function::Definition definition = TwoStringDefinition()) {
    // The spec is kept in the fixture because the factory shares it, so a test can still change it
    // after the server exists, as the definition error test does.
    spec_ = NewSpec("check", std::move(definition));
    // The wrapper counts the call before handing over to `run`. It captures the fixture through
    // `this`, which works because the fixture also owns the server that calls it.
    spec_->run = [this, run](const zestor::Context& ctx, const function::RunRequest& request,
                             function::RunResponse* response) {
      ++runs_;
      run(ctx, request, response);
    };
    auto provider = std::make_shared<TestProvider>();
    provider->functions = {FactoryOf(spec_)};
    // Serving again replaces the previous server, so a loop can call Serve once per case. The
    // counter runs_ is not reset by this and adds up over the whole test.
    server_ = NewServer(provider);
  }

  ovprotov6::CallFunctionResponse Call(std::string name,
                                       std::vector<std::optional<ovprotov6::DynamicValue>> args) {
    auto response = server_->CallFunction(Ctx(), {.Name = std::move(name), .Arguments = args});
    // This has to be EXPECT and not ASSERT, because a fatal assertion can only be used in a
    // function that returns void. The next line therefore covers the failing case with an empty
    // response.
    EXPECT_TRUE(response.ok());
    return response.ok() ? *response : ovprotov6::CallFunctionResponse{};
  }

  // Each string is two bytes: 0xa1 announces a string of length 1, and the character follows, so
  // "a" is a1 61. The literals are split because a hex escape takes in all the hex digits after
  // it, and both "a" and "b" are hex digits.
  static std::vector<std::optional<ovprotov6::DynamicValue>> TwoStrings() {
    // MessagePack fixstr "a" and "b".
    return {MsgPack("\xa1"
                    "a"),
            MsgPack("\xa1"
                    "b")};
  }

  // Whether the result decodes as an unknown boolean.
  static bool IsUnknownBool(const std::optional<ovprotov6::DynamicValue>& result) {
    // An absent result and one that does not decode as a boolean both count as "not unknown", so a
    // true answer proves that a result was sent and that it decodes as Bool.
    if (!result) return false;
    zestor::Result<ovtypes::Value> value = result->Unmarshal(ovtypes::BoolType());
    return value.ok() && !value->IsKnown();
  }

  std::shared_ptr<fwserver::testing::FunctionSpec> spec_;
  std::unique_ptr<Server> server_;
  // Counts how often the function body was entered, which lets a test prove that a call failed
  // before reaching it.
  int runs_ = 0;
};

TEST_F(CallFunctionTest, SuccessReturnsOnlyTheMessagePackResult) {
  // Both values are tried because each has its own encoding: true is the single byte 0xc3 and
  // false is 0xc2.
  for (bool want : {true, false}) {
    SCOPED_TRACE(want);
    Serve([want](const zestor::Context& ctx, const function::RunRequest& request,
                 function::RunResponse* response) {
      std::string first;
      std::string second;
      response->Error = request.Arguments.Get(ctx, &first, &second);
      // The result is set only if both arguments arrived decoded and in order. Otherwise it keeps
      // its initial unknown value, and the byte comparison below fails.
      if (first == "a" && second == "b") response->Error = response->Result.Set(ctx, want);
    });
    ovprotov6::CallFunctionResponse response = Call("check", TwoStrings());
    // The streamed text is evaluated only when the expectation fails, that is, when an error is
    // present, so the dereference does not touch an empty optional.
    EXPECT_FALSE(response.Error.has_value()) << response.Error->Text;
    ASSERT_TRUE(response.Result.has_value());
    EXPECT_EQ(response.Result->MsgPack, want ? "\xc3" : "\xc2");
    EXPECT_FALSE(response.Result->JSON.has_value());
  }
}

// Positions count from 0, so 1 means the second argument. The body never sets a result, and the
// answer still carries one: the unknown value of the return type that was in place before the run.
TEST_F(CallFunctionTest, FunctionErrorKeepsItsPositionAndTheUnknownResult) {
  Serve([](const zestor::Context&, const function::RunRequest&, function::RunResponse* response) {
    response->Error = function::NewArgumentFuncError(1, "the second argument is wrong");
  });
  ovprotov6::CallFunctionResponse response = Call("check", TwoStrings());
  ASSERT_TRUE(response.Error.has_value());
  EXPECT_EQ(response.Error->Text, "the second argument is wrong");
  EXPECT_EQ(response.Error->FunctionArgument, std::optional<int64_t>(1));
  EXPECT_TRUE(IsUnknownBool(response.Result));
}

// An error that is not tied to an argument must leave the position absent. A position of 0 would
// blame the first argument.
TEST_F(CallFunctionTest, FunctionErrorWithoutPositionHasNoArgument) {
  Serve([](const zestor::Context&, const function::RunRequest&, function::RunResponse* response) {
    response->Error = function::NewFuncError("broken");
  });
  ovprotov6::CallFunctionResponse response = Call("check", TwoStrings());
  ASSERT_TRUE(response.Error.has_value());
  EXPECT_EQ(response.Error->Text, "broken");
  EXPECT_FALSE(response.Error->FunctionArgument.has_value());
  EXPECT_TRUE(IsUnknownBool(response.Result));
}

// Failures before the function runs answer with the error alone.
TEST_F(CallFunctionTest, FailuresBeforeRunReturnOnlyTheError) {
  // The text is matched by its start only, since the rest can hold details from the decoder. An
  // absent want_position means that the error is about the call as a whole.
  struct Case {
    std::string name;
    std::string function;
    std::vector<std::optional<ovprotov6::DynamicValue>> arguments;
    std::string want_text_start;
    std::optional<int64_t> want_position;
  };
  // The rows follow the order of the stages in CallFunction: the lookup by name, then the argument
  // count, then the decoding of single arguments. A wrong count has no position. The byte 0xc1 is
  // unused in MessagePack, so the second argument fails at position 1, and the missing first
  // argument fails at position 0.
  const std::vector<Case> cases = {
      {"unknown name", "nope", TwoStrings(),
       "Function Not Found: No function named \"nope\" was found in the provider.", std::nullopt},
      {"one argument too many",
       "check",
       {MsgPack("\xa1"
                "a"),
        MsgPack("\xa1"
                "b"),
        MsgPack("\xa1"
                "c")},
       "Unexpected Function Arguments Data: ",
       std::nullopt},
      {"undecodable second argument",
       "check",
       {MsgPack("\xa1"
                "a"),
        MsgPack("\xc1")},
       "Unable to Convert Function Argument: ",
       1},
      {"absent first argument",
       "check",
       {std::nullopt, MsgPack("\xa1"
                              "b")},
       "Unable to Convert Function Argument: ",
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The body does nothing, because reaching it at all is the failure: the wrapper from Serve
    // would count the run.
    Serve([](const zestor::Context&, const function::RunRequest&, function::RunResponse*) {});
    ovprotov6::CallFunctionResponse response = Call(c.function, c.arguments);
    ASSERT_TRUE(response.Error.has_value());
    EXPECT_THAT(response.Error->Text, StartsWith(c.want_text_start));
    EXPECT_EQ(response.Error->FunctionArgument, c.want_position);
    // This is the difference from an error raised by the function itself, which comes with an
    // unknown result. Here no result was ever prepared.
    EXPECT_FALSE(response.Result.has_value());
    // The counter carries over between the rows, so a run in one row would make this check fail in
    // the later ones too.
    EXPECT_EQ(runs_, 0);
  }
}

TEST_F(CallFunctionTest, CountMismatchNamesBothCounts) {
  // One declared parameter meets the two arguments of TwoStrings(), so the message must give 1 as
  // expected and 2 as given. Different numbers reveal a message with the two swapped.
  function::Definition one;
  one.Parameters.push_back(function::StringParameter{.Name = "only"});
  one.Return = function::BoolReturn{};
  Serve([](const zestor::Context&, const function::RunRequest&, function::RunResponse*) {}, one);
  ovprotov6::CallFunctionResponse response = Call("check", TwoStrings());
  ASSERT_TRUE(response.Error.has_value());
  EXPECT_THAT(response.Error->Text,
              HasSubstr("\n\nExpected function arguments: 1\nGiven function arguments: 2"));
  EXPECT_FALSE(response.Error->FunctionArgument.has_value());
  EXPECT_FALSE(response.Result.has_value());
}

TEST_F(CallFunctionTest, DefinitionErrorBecomesTheCallsError) {
  Serve([](const zestor::Context&, const function::RunRequest&, function::RunResponse*) {});
  // The diagnostic is added after Serve, through the shared spec. The lookup by name still
  // succeeds, and the call ends at the second stage, where the definition is fetched.
  spec_->definition_diagnostics.AddError("Broken Definition", "cannot describe itself");
  ovprotov6::CallFunctionResponse response = Call("check", TwoStrings());
  ASSERT_TRUE(response.Error.has_value());
  // A function error has a single text, so the diagnostic's summary and detail are joined with a
  // colon and a space.
  EXPECT_EQ(response.Error->Text, "Broken Definition: cannot describe itself");
  EXPECT_FALSE(response.Result.has_value());
  EXPECT_EQ(runs_, 0);
}

// The function runs without an error here, and the failure arises only while its result is
// converted. The conversion turns it into the call's error and sends no result.
TEST_F(CallFunctionTest, ResultThatCannotBecomeAWireValueIsAFunctionError) {
  Serve([](const zestor::Context&, const function::RunRequest&, function::RunResponse* response) {
    response->Result = function::NewResultData(function::testing::UnwireableValue());
  });
  ovprotov6::CallFunctionResponse response = Call("check", TwoStrings());
  ASSERT_TRUE(response.Error.has_value());
  EXPECT_EQ(response.Error->Text,
            "Unable to Convert Function Result Data: An unexpected error was encountered when "
            "converting the function result data to the protocol type. Please report this to the "
            "provider developer:\n\nUnable to convert framework type to ovtypes: no wire form");
  EXPECT_FALSE(response.Error->FunctionArgument.has_value());
  EXPECT_FALSE(response.Result.has_value());
}

// Two errors meet in one answer. The function's own text comes first, the encoding error follows
// after a newline, and the position 0 of the first error is kept for the merged one.
TEST_F(CallFunctionTest, ResultThatCannotBeEncodedFollowsTheFunctionsOwnError) {
  Serve([](const zestor::Context&, const function::RunRequest&, function::RunResponse* response) {
    response->Error = function::NewArgumentFuncError(0, "first is odd");
    response->Result = function::NewResultData(MismatchedBoolValue());
  });
  ovprotov6::CallFunctionResponse response = Call("check", TwoStrings());
  ASSERT_TRUE(response.Error.has_value());
  EXPECT_THAT(response.Error->Text,
              StartsWith("first is odd\nUnable to Convert Function Result Data: An unexpected "
                         "error was encountered when converting the function result data to the "
                         "protocol type. This is always an issue in orvane-plugin-framework used "
                         "to implement the provider and should be reported to the provider "
                         "developers.\n\nUnable to create DynamicValue: "));
  EXPECT_EQ(response.Error->FunctionArgument, std::optional<int64_t>(0));
  EXPECT_FALSE(response.Result.has_value());
}

// A holder without a value is neither a failure nor an unknown result. The function replaced the
// prepared unknown value with nothing, and the answer then has both fields absent.
TEST_F(CallFunctionTest, ResultHolderWithoutValueGivesNoResult) {
  Serve([](const zestor::Context&, const function::RunRequest&, function::RunResponse* response) {
    response->Result = function::ResultData();
  });
  ovprotov6::CallFunctionResponse response = Call("check", TwoStrings());
  EXPECT_FALSE(response.Error.has_value());
  EXPECT_FALSE(response.Result.has_value());
}

// ---------------------------------------------------------------------------
// Provider configuration

TEST_F(BridgeTest, ConfigureProviderPassesVersionDeferralAndDecodedConfig) {
  // The two flags say what the provider must see: whether deferral is allowed, and whether it gets
  // a decoded configuration or none.
  struct Case {
    std::string name;
    std::optional<ovprotov6::ConfigureProviderClientCapabilities> capabilities;
    std::optional<ovprotov6::DynamicValue> config;
    bool want_deferral;
    bool want_config;
  };
  // The capabilities may be missing, which must count as deferral not allowed. The byte 0x80 is
  // the MessagePack form of an empty map, so the second and third rows send the same empty object
  // in the two encodings.
  const std::vector<Case> cases = {
      {"no capabilities, no config", std::nullopt, std::nullopt, false, false},
      {"deferral refused", ovprotov6::ConfigureProviderClientCapabilities{false}, MsgPack("\x80"),
       false, true},
      {"deferral allowed", ovprotov6::ConfigureProviderClientCapabilities{true}, Json("{}"), true,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto provider = std::make_shared<TestProvider>();
    std::optional<provider::ConfigureRequest> seen;
    // The request is copied into `seen`, because it belongs to the running call and is gone once
    // ConfigureProvider returns. `seen` also records whether the provider was reached at all.
    provider->configure = [&seen](const provider::ConfigureRequest& request,
                                  provider::ConfigureResponse*) { seen = request; };
    auto response = NewServer(provider)->ConfigureProvider(
        Ctx(),
        {.OrvaneVersion = "1.9.0", .Config = c.config, .ClientCapabilities = c.capabilities});
    ASSERT_TRUE(response.ok());
    EXPECT_THAT(response->Diagnostics, IsEmpty());
    ASSERT_TRUE(seen.has_value());
    EXPECT_EQ(seen->OrvaneVersion, "1.9.0");
    EXPECT_EQ(seen->ClientCapabilities.DeferralAllowed, c.want_deferral);
    if (c.want_config) {
      // An object without attributes is the type of the empty schema, so both encodings must
      // decode to it, and to a present value instead of a null one.
      EXPECT_TRUE(seen->Config.Raw.Type().Equal(ovtypes::Object({})));
      EXPECT_FALSE(seen->Config.Raw.IsNull());
    } else {
      // Without a configuration the raw value has no valid type. That is a different state from a
      // null object, which would still have its type.
      EXPECT_FALSE(seen->Config.Raw.Type().IsValid());
    }
  }
}

TEST_F(BridgeTest, ConfigureProviderConvertsTheProvidersDiagnostics) {
  auto provider = std::make_shared<TestProvider>();
  // The callback reports a warning and an error with an attribute path, so one call checks both
  // severities, their order and the conversion of the path.
  provider->configure = [](const provider::ConfigureRequest&,
                           provider::ConfigureResponse* response) {
    response->Diagnostics.AddWarning("Careful", "nothing to configure");
    response->Diagnostics.AddAttributeError(path::Path::Root("endpoint"), "Bad Endpoint", "no");
  };
  auto response = NewServer(provider)->ConfigureProvider(Ctx(), {});
  ASSERT_TRUE(response.ok());
  ASSERT_EQ(response->Diagnostics.size(), 2u);
  ASSERT_TRUE(response->Diagnostics[0] && response->Diagnostics[1]);
  EXPECT_EQ(response->Diagnostics[0]->Severity, ovprotov6::DiagnosticSeverity::kWarning);
  EXPECT_EQ(response->Diagnostics[0]->Summary, "Careful");
  EXPECT_EQ(response->Diagnostics[0]->Detail, "nothing to configure");
  EXPECT_FALSE(response->Diagnostics[0]->Attribute.has_value());
  EXPECT_EQ(response->Diagnostics[1]->Severity, ovprotov6::DiagnosticSeverity::kError);
  ASSERT_TRUE(response->Diagnostics[1]->Attribute.has_value());
  // The root path "endpoint" must come out as a protocol path with a single attribute step.
  EXPECT_EQ(response->Diagnostics[1]->Attribute->String(), "AttributeName(\"endpoint\")");
}

// The fixed part of the detail, shared by the configure and validate tests. It stops before the
// decoder's own message, which differs from case to case, so it is compared with StartsWith.
constexpr char kUnmarshalDetailStart[] =
    "An unexpected error was encountered when converting the configuration from the protocol "
    "type. This is always an issue in orvane-plugin-framework used to implement the provider and "
    "should be reported to the provider developers.\n\nPlease report this to the provider "
    "developer:\n\nUnable to unmarshal DynamicValue: ";

// The byte 0xc1 is not valid MessagePack, so decoding fails after the schema was fetched. The
// counter proves that the provider's Configure was not reached.
TEST_F(BridgeTest, ConfigureProviderStopsAtConfigurationThatDoesNotDecode) {
  auto provider = std::make_shared<TestProvider>();
  auto response = NewServer(provider)->ConfigureProvider(Ctx(), {.Config = MsgPack("\xc1")});
  ASSERT_TRUE(response.ok());
  ASSERT_EQ(response->Diagnostics.size(), 1u);
  ASSERT_TRUE(response->Diagnostics[0].has_value());
  EXPECT_EQ(response->Diagnostics[0]->Summary, "Unable to Convert Configuration");
  EXPECT_THAT(response->Diagnostics[0]->Detail, StartsWith(kUnmarshalDetailStart));
  EXPECT_EQ(provider->configure_calls, 0);
}

TEST_F(BridgeTest, ConfigureAndValidateStopAtProviderSchemaErrors) {
  auto provider = std::make_shared<TestProvider>();
  // The configuration sent below is valid, so the schema is the only source of errors. Both calls
  // ask for it first and must stop there, each with just this one diagnostic.
  provider->schema_diagnostics.AddError("Schema Broken", "cannot say");
  auto server = NewServer(provider);

  auto configured = server->ConfigureProvider(Ctx(), {.Config = MsgPack("\x80")});
  ASSERT_TRUE(configured.ok());
  EXPECT_THAT(Summaries(configured->Diagnostics), ElementsAre("Schema Broken"));
  EXPECT_EQ(provider->configure_calls, 0);

  auto validated = server->ValidateProviderConfig(Ctx(), {.Config = MsgPack("\x80")});
  ASSERT_TRUE(validated.ok());
  EXPECT_THAT(Summaries(validated->Diagnostics), ElementsAre("Schema Broken"));
  // A validation that stops early must not offer a prepared configuration, as the caller could
  // otherwise take it for a checked one.
  EXPECT_FALSE(validated->PreparedConfig.has_value());
}

TEST_F(BridgeTest, ValidateProviderConfigDecodesAndReencodesTheConfiguration) {
  struct Case {
    std::string name;
    std::optional<ovprotov6::DynamicValue> config;
    std::optional<std::string> want_prepared;  // MessagePack bytes
    std::string want_detail_start;             // empty: no diagnostics
  };
  // Whatever form comes in, MessagePack goes out: the JSON text {} is answered with 0x80. The null
  // object stays null as 0xc0. The byte 0xc3 is well-formed but is the boolean true, so it fails
  // against the object type. An absent configuration is accepted, while a DynamicValue with
  // neither form set is an error.
  const std::vector<Case> cases = {
      {"absent", std::nullopt, std::nullopt, ""},
      {"empty object as MessagePack", MsgPack("\x80"), "\x80", ""},
      {"empty object as JSON", Json("{}"), "\x80", ""},
      {"null object", MsgPack("\xc0"), "\xc0", ""},
      {"bytes that do not decode", MsgPack("\xc1"), std::nullopt, kUnmarshalDetailStart},
      {"a boolean for the object", MsgPack("\xc3"), std::nullopt, kUnmarshalDetailStart},
      {"JSON that does not parse", Json("{"), std::nullopt, kUnmarshalDetailStart},
      {"neither form set", ovprotov6::DynamicValue{}, std::nullopt,
       std::string(kUnmarshalDetailStart) + "DynamicValue had no JSON or msgpack data set"},
  };
  // One server handles all the rows, so the test also covers a valid configuration that follows a
  // failed one and the other way round.
  auto server = NewServer(std::make_shared<TestProvider>());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto response = server->ValidateProviderConfig(Ctx(), {.Config = c.config});
    ASSERT_TRUE(response.ok());
    if (c.want_prepared) {
      ASSERT_TRUE(response->PreparedConfig.has_value());
      // The bytes are compared directly, which checks the encoding itself and not merely that it
      // decodes to an equal value.
      EXPECT_EQ(response->PreparedConfig->MsgPack, *c.want_prepared);
      EXPECT_FALSE(response->PreparedConfig->JSON.has_value());
    } else {
      EXPECT_FALSE(response->PreparedConfig.has_value());
    }
    if (c.want_detail_start.empty()) {
      EXPECT_THAT(response->Diagnostics, IsEmpty());
    } else {
      ASSERT_EQ(response->Diagnostics.size(), 1u);
      ASSERT_TRUE(response->Diagnostics[0].has_value());
      EXPECT_EQ(response->Diagnostics[0]->Severity, ovprotov6::DiagnosticSeverity::kError);
      EXPECT_EQ(response->Diagnostics[0]->Summary, "Unable to Convert Configuration");
      EXPECT_THAT(response->Diagnostics[0]->Detail, StartsWith(c.want_detail_start));
    }
  }
}

// A provider that checks its configuration in code.
class ValidatingProvider final : public TestProvider, public provider::ProviderWithValidateConfig {
 public:
  // It adds only a warning, so validation does not fail, and the test can check that a warning and
  // a prepared configuration travel in the same answer.
  void ValidateConfig(const zestor::Context&, const provider::ValidateConfigRequest&,
                      provider::ValidateConfigResponse* response) const override {
    response->Diagnostics.AddWarning("Looks Odd", "but fine");
  }
};

TEST_F(BridgeTest, ValidateProviderConfigConvertsTheProvidersDiagnostics) {
  auto response = NewServer(std::make_shared<ValidatingProvider>())
                      ->ValidateProviderConfig(Ctx(), {.Config = MsgPack("\x80")});
  ASSERT_TRUE(response.ok());
  ASSERT_EQ(response->Diagnostics.size(), 1u);
  ASSERT_TRUE(response->Diagnostics[0].has_value());
  EXPECT_EQ(response->Diagnostics[0]->Severity, ovprotov6::DiagnosticSeverity::kWarning);
  EXPECT_EQ(response->Diagnostics[0]->Summary, "Looks Odd");
  ASSERT_TRUE(response->PreparedConfig.has_value());
  EXPECT_EQ(response->PreparedConfig->MsgPack, "\x80");
}

// ---------------------------------------------------------------------------
// Resources, data sources and ephemeral resources

using TypeCall = std::function<ovprotov6::Diagnostics(Server&, const zestor::Context&,
                                                      const std::string& type_name)>;

// One call reduced to its diagnostics. `rpc` and `kind` are also used to build the expected
// messages, so their spelling has to match what the server writes.
struct TypeCallCase {
  std::string rpc;
  std::string kind;  // "resource", "data source", "ephemeral resource"
  TypeCall call;
};

// Gives the thirteen type calls one shape, so that the same checks can loop over them: seven for
// resources, two for data sources and four for ephemeral resources. Each entry copies the
// diagnostics out of a temporary result without checking ok() first, so it relies on the call not
// failing at the transport level.
std::vector<TypeCallCase> TypeCallCases() {
  return {
      {"ApplyResourceChange", "resource",
       [](Server& s, const zestor::Context& ctx, const std::string& t) {
         return s.ApplyResourceChange(ctx, {.TypeName = t})->Diagnostics;
       }},
      {"ImportResourceState", "resource",
       [](Server& s, const zestor::Context& ctx, const std::string& t) {
         return s.ImportResourceState(ctx, {.TypeName = t})->Diagnostics;
       }},
      {"MoveResourceState", "resource",
       [](Server& s, const zestor::Context& ctx, const std::string& t) {
         // This call names two types. The source is deliberately a different name, so the messages
         // expected later are right only if the target type is the one looked up.
         return s.MoveResourceState(ctx, {.SourceTypeName = "elsewhere", .TargetTypeName = t})
             ->Diagnostics;
       }},
      {"PlanResourceChange", "resource",
       [](Server& s, const zestor::Context& ctx, const std::string& t) {
         return s.PlanResourceChange(ctx, {.TypeName = t})->Diagnostics;
       }},
      {"ReadResource", "resource",
       [](Server& s, const zestor::Context& ctx, const std::string& t) {
         return s.ReadResource(ctx, {.TypeName = t})->Diagnostics;
       }},
      {"UpgradeResourceState", "resource",
       [](Server& s, const zestor::Context& ctx, const std::string& t) {
         return s.UpgradeResourceState(ctx, {.TypeName = t})->Diagnostics;
       }},
      {"ValidateResourceConfig", "resource",
       [](Server& s, const zestor::Context& ctx, const std::string& t) {
         return s.ValidateResourceConfig(ctx, {.TypeName = t})->Diagnostics;
       }},
      {"ReadDataSource", "data source",
       [](Server& s, const zestor::Context& ctx, const std::string& t) {
         return s.ReadDataSource(ctx, {.TypeName = t})->Diagnostics;
       }},
      {"ValidateDataResourceConfig", "data source",
       [](Server& s, const zestor::Context& ctx, const std::string& t) {
         return s.ValidateDataResourceConfig(ctx, {.TypeName = t})->Diagnostics;
       }},
      {"OpenEphemeralResource", "ephemeral resource",
       [](Server& s, const zestor::Context& ctx, const std::string& t) {
         return s.OpenEphemeralResource(ctx, {.TypeName = t})->Diagnostics;
       }},
      {"RenewEphemeralResource", "ephemeral resource",
       [](Server& s, const zestor::Context& ctx, const std::string& t) {
         return s.RenewEphemeralResource(ctx, {.TypeName = t})->Diagnostics;
       }},
      {"CloseEphemeralResource", "ephemeral resource",
       [](Server& s, const zestor::Context& ctx, const std::string& t) {
         return s.CloseEphemeralResource(ctx, {.TypeName = t})->Diagnostics;
       }},
      {"ValidateEphemeralResourceConfig", "ephemeral resource",
       [](Server& s, const zestor::Context& ctx, const std::string& t) {
         return s.ValidateEphemeralResourceConfig(ctx, {.TypeName = t})->Diagnostics;
       }},
  };
}

// Gives the capitalised form used in summaries, such as "Data Source" for "data source". Any other
// input ends up as "Ephemeral Resource", so a new kind needs its own line here.
std::string TitleOf(const std::string& kind) {
  if (kind == "resource") return "Resource";
  if (kind == "data source") return "Data Source";
  return "Ephemeral Resource";
}

TEST_F(BridgeTest, TypeCallsOfUndeclaredTypesAnswerOnlyNotFound) {
  // TestProvider declares no types by default, so each lookup fails. The single diagnostic also
  // shows that the "not supported" error is not added on top.
  auto server = NewServer(std::make_shared<TestProvider>());
  for (const TypeCallCase& c : TypeCallCases()) {
    SCOPED_TRACE(c.rpc);
    ovprotov6::Diagnostics diagnostics = c.call(*server, Ctx(), "test_widget");
    ASSERT_EQ(diagnostics.size(), 1u);
    ASSERT_TRUE(diagnostics[0].has_value());
    EXPECT_EQ(diagnostics[0]->Severity, ovprotov6::DiagnosticSeverity::kError);
    EXPECT_EQ(diagnostics[0]->Summary, TitleOf(c.kind) + " Type Not Found");
    // For ReadDataSource this builds: No data source type named "test_widget" was found in the
    // provider.
    EXPECT_EQ(diagnostics[0]->Detail,
              "No " + c.kind + " type named \"test_widget\" was found in the provider.");
    EXPECT_FALSE(diagnostics[0]->Attribute.has_value());
  }
  // The calls are finished by now, so none may still be registered. A leftover entry would make
  // the registrations grow with each call.
  EXPECT_EQ(server->RegisteredCallCount(), 0u);
}

TEST_F(BridgeTest, TypeCallsLeaveTheirOtherFieldsEmpty) {
  auto server = NewServer(std::make_shared<TestProvider>());
  // A current state is sent along on purpose: it must not be echoed back as the new state when the
  // call fails.
  auto read = server->ReadResource(Ctx(), {.TypeName = "x", .CurrentState = MsgPack("\x80")});
  ASSERT_TRUE(read.ok());
  EXPECT_FALSE(read->NewState.has_value());
  EXPECT_EQ(read->Private, "");
  EXPECT_FALSE(read->Deferred.has_value());
  auto open = server->OpenEphemeralResource(Ctx(), {.TypeName = "x"});
  ASSERT_TRUE(open.ok());
  EXPECT_FALSE(open->Result.has_value());
  EXPECT_FALSE(open->Private.has_value());
  // The renewal time is a plain value and not an optional, so "not set" shows as a
  // default-constructed timestamp.
  EXPECT_EQ(open->RenewAt, ovprotov6::Timestamp{});
}

TEST_F(BridgeTest, TypeCallsOfDeclaredTypesSayTheCallIsNotSupported) {
  auto provider = std::make_shared<TestProvider>();
  // The types are created as "thing" and called as "test_thing", the same prefixed name that the
  // metadata listing gives.
  provider->resources = {[] { return std::make_unique<fwserver::testing::TestResource>("thing"); }};
  provider->data_sources = {
      [] { return std::make_unique<fwserver::testing::TestDataSource>("thing"); }};
  auto server = NewServer(provider);
  for (const TypeCallCase& c : TypeCallCases()) {
    if (c.kind == "ephemeral resource") continue;  // TestProvider declares none
    SCOPED_TRACE(c.rpc);
    ovprotov6::Diagnostics diagnostics = c.call(*server, Ctx(), "test_thing");
    // The lookup succeeds now, so the one diagnostic must be the "not supported" error, without a
    // "not found" beside it.
    ASSERT_EQ(diagnostics.size(), 1u);
    ASSERT_TRUE(diagnostics[0].has_value());
    EXPECT_EQ(diagnostics[0]->Severity, ovprotov6::DiagnosticSeverity::kError);
    EXPECT_EQ(diagnostics[0]->Summary, "Provider Call Not Supported");
    // The detail names both the kind and the call, as in "does not implement the ReadResource
    // call". This checks that each handler passes its own name on and not that of a neighbour.
    EXPECT_EQ(diagnostics[0]->Detail, "The provider declares the " + c.kind +
                                          " type \"test_thing\", but the framework serving it "
                                          "does not implement the " +
                                          c.rpc +
                                          " call. This is always an issue with the provider and "
                                          "should be reported to the provider developers.");
  }
}

}  // namespace
}  // namespace proto6server::testing
