// Function registration, lookup, definitions and the call step of Server,
// with small test-only functions.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "framework/function/return.h"
#include "framework/internal/fwserver/server.h"
#include "framework/internal/fwserver/server_test_support.h"
#include "framework/types/basetypes/bool_value.h"
#include "framework/types/basetypes/string_type.h"
#include "framework/types/basetypes/string_value.h"
#include "framework/types/basetypes/tuple_value.h"

namespace fwserver {
namespace {

using ::testing::ElementsAre;
using testing::FactoryOf;
using testing::FunctionSpec;
using ::testing::IsEmpty;
using testing::NewSpec;
using testing::TestProvider;

// Spelled out here instead of taken from the server's constant, so a change to that wording makes
// these tests fail.
const std::string kReport =
    "This is always an issue with the provider and should be reported to the provider "
    "developers.";

// A provider that offers no functions at all.
class BareProvider final : public provider::Provider {
 public:
  void Configure(const zestor::Context&, const provider::ConfigureRequest&,
                 provider::ConfigureResponse*) const override {}
  std::vector<provider::DataSourceFactory> DataSources(const zestor::Context&) const override {
    return {};
  }
  void Metadata(const zestor::Context&, const provider::MetadataRequest&,
                provider::MetadataResponse* response) const override {
    response->TypeName = "bare";
  }
  std::vector<provider::ResourceFactory> Resources(const zestor::Context&) const override {
    return {};
  }
  void Schema(const zestor::Context&, const provider::SchemaRequest&,
              provider::SchemaResponse*) const override {}
};

// A return whose result holder cannot be made.
class FailingReturn final : public function::Return {
 public:
  // Only the result holder fails; the type itself is valid.
  attr::AnyType GetType() const override { return basetypes::StringType(); }
  std::pair<function::ResultData, std::optional<function::FuncError>> NewResultData(
      const zestor::Context&) const override {
    // The holder is empty and the error has no argument position, so a caller has to check the
    // error before it uses the holder.
    return {function::ResultData(), function::NewFuncError("no result holder")};
  }
};

// Keeps the order of the diagnostics, so the tests also check which problem is reported first.
std::vector<std::string> Summaries(const diag::Diagnostics& diagnostics) {
  std::vector<std::string> summaries;
  for (const diag::DiagnosticPtr& d : diagnostics) summaries.push_back(d->Summary());
  return summaries;
}

// Follows the iteration order of the map, which is sorted by name for the tables used here,
// whatever order the functions were added in.
std::vector<std::string> Keys(const auto& map) {
  std::vector<std::string> keys;
  for (const auto& [key, value] : map) keys.push_back(key);
  return keys;
}

// Each test adds functions to the provider and then builds a Server on it. Because the Server
// keeps its function table after the first lookup, functions have to be added before the first
// call that reads the table.
class ServerFunctionsTest : public testing::ServerLogTest {
 protected:
  // The returned spec is shared with the factory's objects. A test can therefore still set
  // diagnostics or a run step after adding, and can read the call counters later.
  std::shared_ptr<FunctionSpec> Add(std::string name,
                                    function::Definition definition = testing::SimpleDefinition()) {
    auto spec = NewSpec(std::move(name), std::move(definition));
    provider_->functions.push_back(FactoryOf(spec));
    return spec;
  }

  std::shared_ptr<TestProvider> provider_ = std::make_shared<TestProvider>();
};

// Six registrations, of which two survive: "alpha" and the first "dup". The empty name, the second
// "dup" and the two useless factories yield four problems that end up as three diagnostics.
TEST_F(ServerFunctionsTest, RegistrationKeepsTheFirstOfEachNameAndReportsProblems) {
  auto alpha = Add("alpha");
  auto first_dup = Add("dup");
  Add("");
  auto second_dup = Add("dup");
  // An empty factory cannot be called at all, while the next one can be called but returns null.
  // Both must be reported without crashing registration.
  provider_->functions.push_back(nullptr);
  provider_->functions.push_back([] { return std::unique_ptr<function::Function>(); });
  Server server(provider_);

  auto [funcs, diagnostics] = server.FunctionFuncs(Ctx());
  EXPECT_THAT(Keys(*funcs), ElementsAre("alpha", "dup"));
  ASSERT_EQ(diagnostics.size(), 3u);  // the two factory errors read the same and collapse
  EXPECT_EQ(diagnostics[0]->Summary(), "Function Name Missing");
  EXPECT_EQ(diagnostics[0]->Detail(),
            "The testing.TestFunction Function returned an empty string from the Metadata "
            "method. " +
                kReport);
  EXPECT_EQ(diagnostics[1]->Summary(), "Duplicate Function Name Defined");
  EXPECT_EQ(diagnostics[1]->Detail(),
            "The dup function name was returned for multiple functions. Function names must be "
            "unique. " +
                kReport);
  EXPECT_EQ(diagnostics[2]->Summary(), "Invalid Function Factory");
  EXPECT_EQ(diagnostics[2]->Detail(),
            "A function factory of the provider made no function object. " + kReport);

  // The first factory keeps the name.
  const int first_made = first_dup->objects_made;
  const int second_made = second_dup->objects_made;
  funcs->at("dup")();
  EXPECT_EQ(first_dup->objects_made, first_made + 1);
  EXPECT_EQ(second_dup->objects_made, second_made);

  // "Found function" is logged before the duplicate check, so "dup" shows up twice although only
  // one is kept. The empty name and the failing factories leave no such line.
  EXPECT_THAT(
      Messages(framework_logging::kKeyFunctionName.data()),
      ElementsAre("Checking FunctionTypes lock", "Calling provider defined Provider Functions",
                  "Called provider defined Provider Functions", "Found function | alpha",
                  "Found function | dup", "Found function | dup"));

  // Served again from the cache, errors and all.
  auto [again, again_diagnostics] = server.FunctionFuncs(Ctx());
  // Compares the shared pointers, so it passes only when the very same table is handed out, not an
  // equal one built anew.
  EXPECT_EQ(again, funcs);
  EXPECT_TRUE(again_diagnostics.Equal(diagnostics));
  // One call to Functions and one to Metadata across both lookups show that the second lookup did
  // not reach the provider.
  EXPECT_EQ(provider_->functions_calls, 1);
  EXPECT_EQ(alpha->metadata_calls, 1);
}

// BareProvider does not implement the functions interface, which has to behave like a provider
// with an empty list and not like an error.
TEST_F(ServerFunctionsTest, ProviderWithoutFunctionsHasAnEmptyTable) {
  Server server(std::make_shared<BareProvider>());
  auto [funcs, diagnostics] = server.FunctionFuncs(Ctx());
  // Function searches the table without a null check, so an absent table would crash the lookup
  // further down.
  ASSERT_NE(funcs, nullptr);
  EXPECT_TRUE(funcs->empty());
  EXPECT_TRUE(diagnostics.empty());
  auto [fn, error] = server.Function(Ctx(), "any");
  EXPECT_EQ(fn, nullptr);
  ASSERT_TRUE(error);
  EXPECT_EQ(error->Text,
            "Function Not Found: No function named \"any\" was found in the provider.");
  // One line for each of the two lookups, and no "Calling provider defined" line, since there is
  // no method to call.
  EXPECT_THAT(Messages(),
              ElementsAre("Checking FunctionTypes lock", "Checking FunctionTypes lock"));
}

// Covers a name that is found, the making of a new object on every lookup, and a name that is not
// found.
TEST_F(ServerFunctionsTest, FunctionLookup) {
  auto echo = Add("echo");
  Server server(provider_);

  auto [fn, error] = server.Function(Ctx(), "echo");
  ASSERT_NE(fn, nullptr);
  EXPECT_FALSE(error);
  // Asks the object for its own name, to show that the lookup returned the function registered
  // under that key.
  function::MetadataResponse metadata;
  fn->Metadata(Ctx(), {}, &metadata);
  EXPECT_EQ(metadata.Name, "echo");

  // Each lookup makes a fresh object.
  const int made = echo->objects_made;
  auto [fn2, error2] = server.Function(Ctx(), "echo");
  EXPECT_NE(fn2, fn);
  EXPECT_EQ(echo->objects_made, made + 1);

  // The name holds a quote and a line break. Both must come out escaped in the message, so that
  // the error text stays on one line.
  auto [missing, not_found] = server.Function(Ctx(), "we\"ird\n");
  EXPECT_EQ(missing, nullptr);
  ASSERT_TRUE(not_found);
  EXPECT_EQ(not_found->Text,
            "Function Not Found: No function named \"we\\\"ird\\n\" was found in the provider.");
  // A failed lookup is not the fault of one argument, so no argument position is set.
  EXPECT_FALSE(not_found->FunctionArgument);
}

// A registration error affects single lookups and listings differently: names in the table can
// still be looked up, while the three listing answers come back empty with the error.
TEST_F(ServerFunctionsTest, DuplicateNamesSpoilTheListingsButNotTheCalls) {
  auto dup = Add("dup");
  Add("dup");
  Add("other");
  Server server(provider_);

  // A registered name is still found; the pending registration error is
  // dropped.
  auto [fn, error] = server.Function(Ctx(), "dup");
  EXPECT_NE(fn, nullptr);
  EXPECT_FALSE(error);
  // "other" has no problem of its own, and the duplicate elsewhere must not leak into its result.
  auto [definition, definition_error] = server.FunctionDefinition(Ctx(), "other");
  EXPECT_FALSE(definition_error);

  // An unknown name carries the registration error first.
  auto [missing, not_found] = server.Function(Ctx(), "nope");
  ASSERT_TRUE(not_found);
  EXPECT_EQ(not_found->Text,
            "Duplicate Function Name Defined: The dup function name was returned for multiple "
            "functions. Function names must be unique. " +
                kReport +
                "\nFunction Not Found: No function named \"nope\" was found in the provider.");

  // The first round may do work that later calls find in caches; the second shows that the errors
  // are repeated and not reported just once.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    GetFunctionsResponse functions;
    server.GetFunctions(Ctx(), {}, &functions);
    // Empty even though "dup" and "other" both have good definitions, because the answer is held
    // back as a whole once there is an error.
    EXPECT_TRUE(functions.FunctionDefinitions.empty());
    EXPECT_THAT(Summaries(functions.Diagnostics), ElementsAre("Duplicate Function Name Defined"));

    GetProviderSchemaResponse schema;
    server.GetProviderSchema(Ctx(), {}, &schema);
    EXPECT_TRUE(schema.FunctionDefinitions.empty());
    EXPECT_THAT(Summaries(schema.Diagnostics), ElementsAre("Duplicate Function Name Defined"));

    GetMetadataResponse metadata;
    server.GetMetadata(Ctx(), {}, &metadata);
    // The same rule holds for the plain name list, which needs no definitions at all.
    EXPECT_TRUE(metadata.Functions.empty());
    EXPECT_THAT(Summaries(metadata.Diagnostics), ElementsAre("Duplicate Function Name Defined"));
  }
}

// The first lookup goes through registration and the Definition method; the second must be
// answered from the definition cache alone.
TEST_F(ServerFunctionsTest, DefinitionLookupIsCachedAfterSuccess) {
  auto echo = Add("echo");
  Server server(provider_);

  auto [definition, error] = server.FunctionDefinition(Ctx(), "echo");
  EXPECT_FALSE(error);
  EXPECT_EQ(definition.Summary, "test function");
  EXPECT_EQ(echo->definition_calls, 1);
  EXPECT_THAT(
      Messages(framework_logging::kKeyFunctionName.data()),
      ElementsAre("Checking FunctionTypes lock", "Calling provider defined Provider Functions",
                  "Called provider defined Provider Functions", "Found function | echo",
                  "Calling provider defined Function Definition method | echo",
                  "Called provider defined Function Definition method | echo"));

  // Drops the lines of the first lookup so that the check below sees only the cached one.
  ClearRecords();
  auto [cached, cached_error] = server.FunctionDefinition(Ctx(), "echo");
  EXPECT_FALSE(cached_error);
  EXPECT_EQ(cached.Summary, "test function");
  EXPECT_EQ(echo->definition_calls, 1);
  // Not even the lock line appears, because a cached definition is returned before
  // FunctionDefinition looks at the function table.
  EXPECT_THAT(Messages(), IsEmpty());
}

// Errors must not be cached, so a function that fails once gets another chance on the next lookup.
TEST_F(ServerFunctionsTest, FailingDefinitionIsAskedEveryTime) {
  auto broken = Add("broken");
  // The warning comes first but must not show in the error text, which is built from the errors
  // only.
  broken->definition_diagnostics.AddWarning("Just A Warning", "ignored");
  broken->definition_diagnostics.AddError("Broken Definition", "it broke");
  Server server(provider_);

  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE(round);
    auto [definition, error] = server.FunctionDefinition(Ctx(), "broken");
    ASSERT_TRUE(error);
    EXPECT_EQ(error->Text, "Broken Definition: it broke");
    EXPECT_FALSE(error->FunctionArgument);
    EXPECT_EQ(definition.Summary, "test function");  // handed back with the error
    // The counter equals the round number: one call after the first round, two after the second.
    EXPECT_EQ(broken->definition_calls, round);
  }

  // Here no function object was found, so the definition is a default one with no parameters and
  // no return, unlike the filled one that came with the error above.
  auto [definition, error] = server.FunctionDefinition(Ctx(), "unknown");
  ASSERT_TRUE(error);
  EXPECT_EQ(error->Text,
            "Function Not Found: No function named \"unknown\" was found in the provider.");
  EXPECT_TRUE(definition.Parameters.empty());
  EXPECT_FALSE(definition.Return);
}

// A definition without a return is faulty, yet the single lookup hands it out without an error.
// The listing test below reports the same definition, and the call step refuses to run with it.
TEST_F(ServerFunctionsTest, DefinitionLookupSkipsTheImplementationCheck) {
  function::Definition no_return = testing::SimpleDefinition();
  // An empty AnyReturn tests as false, which is what "no return" means in these tests.
  no_return.Return = function::AnyReturn();
  Add("no_return", no_return);
  Server server(provider_);
  auto [definition, error] = server.FunctionDefinition(Ctx(), "no_return");
  EXPECT_FALSE(error);
  EXPECT_FALSE(definition.Return);
}

// Five functions, each a different case: no return, an error from Definition, a valid variadic, a
// variadic name clash, and a warning only. The last and the valid variadic are the two that stay
// in the listing.
TEST_F(ServerFunctionsTest, ListingsLeaveBrokenDefinitionsOut) {
  function::Definition no_return = testing::SimpleDefinition();
  no_return.Return = function::AnyReturn();
  Add("no_return", no_return);
  auto diag_error = Add("diag_error");
  diag_error->definition_diagnostics.AddError("Broken Definition", "it broke");
  function::Definition variadic = testing::SimpleDefinition();
  variadic.VariadicParameter = function::StringParameter{.Name = "rest"};
  Add("variadic", variadic);
  function::Definition clashing = variadic;
  // "input" is also the name of the parameter at position 0 of the simple definition, so the two
  // names clash.
  clashing.VariadicParameter = function::StringParameter{.Name = "input"};
  Add("clashing_variadic", clashing);
  auto good = Add("good");
  good->definition_diagnostics.AddWarning("Careful", "a warning keeps the definition");
  Server server(provider_);

  // The functions are visited in name order: clashing_variadic, diag_error, good, no_return,
  // variadic. The diagnostics below follow that order and not the order of adding.
  auto [definitions, diagnostics] = server.FunctionDefinitions(Ctx());
  EXPECT_THAT(Keys(definitions), ElementsAre("good", "variadic"));
  // One diagnostic from each of the first four functions; "variadic" adds none.
  ASSERT_EQ(diagnostics.size(), 4u);
  const std::string preamble =
      "When validating the function definition, an implementation issue was found. " + kReport +
      "\n\n";
  EXPECT_EQ(diagnostics[0]->Summary(), "Invalid Function Definition");
  EXPECT_EQ(diagnostics[0]->Detail(),
            preamble +
                "Parameter names must be unique. Function \"clashing_variadic\" - Parameter at "
                "position 0 and the variadic parameter have the same name \"input\"");
  EXPECT_EQ(diagnostics[1]->Summary(), "Broken Definition");
  // A warning is reported although its definition is kept, so a non-empty diagnostics list does
  // not by itself mean that something was left out.
  EXPECT_EQ(diagnostics[2]->Summary(), "Careful");
  EXPECT_EQ(diagnostics[3]->Detail(),
            preamble + "Function \"no_return\" - Definition Return field is undefined");

  // Each listing asks every function again; nothing is cached.
  server.FunctionDefinitions(Ctx());
  // Two listings so far, so two calls each, for the good function as well as for the failing one.
  EXPECT_EQ(good->definition_calls, 2);
  EXPECT_EQ(diag_error->definition_calls, 2);

  EXPECT_THAT(Messages(framework_logging::kKeyFunctionName.data()),
              ::testing::Contains("Calling provider defined Function Definition | good"));
  EXPECT_THAT(Messages(framework_logging::kKeyFunctionName.data()),
              ::testing::Contains("Called provider defined Function Definition | variadic"));

  // GetFunctions stops at the error: no definitions at all.
  GetFunctionsResponse response;
  server.GetFunctions(Ctx(), {}, &response);
  EXPECT_TRUE(response.FunctionDefinitions.empty());
  // The same four diagnostics as in the direct listing: the definitions are dropped, but the
  // reasons are passed on in full.
  EXPECT_EQ(response.Diagnostics.size(), 4u);
}

// The functions are added in reverse order, so the expected "alpha", "beta" also shows that both
// answers are sorted by name.
TEST_F(ServerFunctionsTest, GetFunctionsAndMetadatasOfAHealthyProvider) {
  Add("beta");
  Add("alpha");
  Server server(provider_);

  GetFunctionsResponse response;
  server.GetFunctions(Ctx(), {}, &response);
  EXPECT_TRUE(response.Diagnostics.empty());
  EXPECT_THAT(Keys(response.FunctionDefinitions), ElementsAre("alpha", "beta"));

  auto [metadatas, diagnostics] = server.FunctionMetadatas(Ctx());
  EXPECT_TRUE(diagnostics.empty());
  EXPECT_THAT(metadatas,
              ElementsAre(FunctionMetadata{.Name = "alpha"}, FunctionMetadata{.Name = "beta"}));
}

// --- The call step ----------------------------------------------------------

class CallFunctionTest : public ServerFunctionsTest {
 protected:
  // Looks `name` up as the bridge does and runs the call step.
  CallFunctionResponse Call(Server& server, const std::string& name,
                            function::ArgumentsData arguments) {
    // The checks in this helper do not stop the test, so it should be used only with names whose
    // lookup and definition succeed.
    auto [fn, error] = server.Function(Ctx(), name);
    EXPECT_FALSE(error);
    auto [definition, definition_error] = server.FunctionDefinition(Ctx(), name);
    EXPECT_FALSE(definition_error);
    CallFunctionRequest request{.Arguments = std::move(arguments),
                                .Function = std::move(fn),
                                .FunctionDefinition = std::move(definition)};
    CallFunctionResponse response;
    // The request is passed by address and lives on this stack frame, so it has to stay in place
    // until the call returns.
    server.CallFunction(Ctx(), &request, &response);
    return response;
  }

  // Fits the simple definition, which takes one string parameter.
  static function::ArgumentsData OneString(std::string text) {
    return function::ArgumentsData({basetypes::NewStringValue(std::move(text))});
  }
};

// Runs the whole path from lookup to result with a function that tells whether its input is "yes",
// once for each outcome.
TEST_F(CallFunctionTest, SuccessfulRunSetsTheResult) {
  auto spec = Add("is_yes");
  spec->run = [](const zestor::Context& ctx, const function::RunRequest& request,
                 function::RunResponse* response) {
    std::string input;
    // The error is joined to whatever the response already holds, so an earlier error would be
    // kept and not overwritten.
    response->Error =
        function::ConcatFuncErrors(response->Error, request.Arguments.Get(ctx, &input));
    // Returning here leaves the result as the call step prepared it, since there is no input to
    // compute from.
    if (response->Error) return;
    response->Error =
        function::ConcatFuncErrors(response->Error, response->Result.Set(ctx, input == "yes"));
  };
  Server server(provider_);

  CallFunctionResponse response = Call(server, "is_yes", OneString("yes"));
  EXPECT_FALSE(response.Error);
  const auto* result = response.Result.Value().As<basetypes::BoolValue>();
  ASSERT_NE(result, nullptr);
  // The result starts out unknown, so this shows that Set really replaced it; a plain false could
  // otherwise be mistaken for an answer.
  EXPECT_FALSE(result->IsUnknown());
  EXPECT_TRUE(result->ValueBool());

  ClearRecords();
  // A second call makes a new function object but shares the run step through the spec. The input
  // "no" must give a known false and not the true of the first call.
  response = Call(server, "is_yes", OneString("no"));
  ASSERT_NE(response.Result.Value().As<basetypes::BoolValue>(), nullptr);
  EXPECT_FALSE(response.Result.Value().As<basetypes::BoolValue>()->ValueBool());
  EXPECT_THAT(Messages(), ::testing::IsSupersetOf({"Calling provider defined Function Run",
                                                   "Called provider defined Function Run"}));
}

// The call step puts an unknown value of the return type into the result before it runs the
// function. A function that fails early leaves that value in place.
TEST_F(CallFunctionTest, FailureBeforeSettingTheResultKeepsTheUnknownResult) {
  auto spec = Add("fails");
  spec->run = [](const zestor::Context&, const function::RunRequest&,
                 function::RunResponse* response) {
    // Argument positions count from zero, so 1 means the second argument. Only one argument is
    // passed here, and the position is still handed on as it is.
    response->Error = function::NewArgumentFuncError(1, "second argument is bad");
  };
  Server server(provider_);

  CallFunctionResponse response = Call(server, "fails", OneString("x"));
  ASSERT_TRUE(response.Error);
  EXPECT_EQ(response.Error->Text, "second argument is bad");
  EXPECT_EQ(response.Error->FunctionArgument, 1);
  const auto* result = response.Result.Value().As<basetypes::BoolValue>();
  // The value already has the Boolean type of the definition's return, even though the function
  // never set it.
  ASSERT_NE(result, nullptr);
  EXPECT_TRUE(result->IsUnknown());
}

// Arguments for a variadic parameter arrive gathered in one tuple, and the call step must pass
// that tuple on without unpacking it.
TEST_F(CallFunctionTest, VariadicArgumentsReachRunUnchanged) {
  function::Definition variadic = testing::SimpleDefinition();
  variadic.VariadicParameter = function::StringParameter{.Name = "rest"};
  auto spec = Add("join", variadic);
  std::vector<attr::AnyValue> seen;
  // Captures a local by reference, which works because the run step is only called while this test
  // is still running.
  spec->run = [&seen](const zestor::Context& ctx, const function::RunRequest& request,
                      function::RunResponse* response) {
    seen = request.Arguments.Values();
    response->Error = response->Result.Set(ctx, true);
  };
  Server server(provider_);

  // Three strings but two arguments: "first" for the named parameter, and one tuple with "a" and
  // "b" for the variadic one.
  const function::ArgumentsData arguments(
      {basetypes::NewStringValue("first"),
       basetypes::NewTupleValueMust(
           {basetypes::StringType(), basetypes::StringType()},
           {basetypes::NewStringValue("a"), basetypes::NewStringValue("b")})});
  CallFunctionResponse response = Call(server, "join", arguments);
  EXPECT_FALSE(response.Error);
  EXPECT_TRUE(function::ArgumentsData(seen).Equal(arguments));
  // Two and not three: the tuple counts as one argument, and its two elements are checked below.
  ASSERT_EQ(seen.size(), 2u);
  ASSERT_NE(seen[1].As<basetypes::TupleValue>(), nullptr);
  EXPECT_EQ(seen[1].As<basetypes::TupleValue>()->Elements().size(), 2u);
}

// In each case something needed before the run is missing or already failed. The function must not
// be called, and the response must carry the matching error and no result.
TEST_F(CallFunctionTest, NothingRunsWhenNoResultCanBeMade) {
  // The spec is not added to the provider. The requests are put together by hand, because a normal
  // lookup could not produce some of these combinations.
  auto spec = NewSpec("never");
  bool ran = false;
  spec->run = [&ran](const zestor::Context&, const function::RunRequest&, function::RunResponse*) {
    ran = true;
  };
  Server server(provider_);

  struct Case {
    const char* name;
    CallFunctionRequest request;
    // An error put into the response before the call, as a preceding step would leave it.
    std::optional<function::FuncError> earlier;
    std::string text;
  };
  function::Definition failing_return = testing::SimpleDefinition();
  failing_return.Return = function::AnyReturn(std::make_shared<FailingReturn>());
  function::Definition no_return = testing::SimpleDefinition();
  no_return.Return = function::AnyReturn();
  // Each case gets its own object over the same spec, so a run in any case would set the one
  // shared flag.
  auto fn = [&spec] { return std::make_shared<testing::TestFunction>(spec); };

  std::vector<Case> cases;
  cases.push_back({"result holder fails",
                   {.Function = fn(), .FunctionDefinition = failing_return},
                   std::nullopt,
                   "no result holder"});
  // Function and definition are both fine here; the error already in the response is the only
  // thing that stops the run, and it must come back unchanged.
  cases.push_back({"earlier error",
                   {.Function = fn(), .FunctionDefinition = testing::SimpleDefinition()},
                   function::NewArgumentFuncError(0, "earlier"),
                   "earlier"});
  cases.push_back({"no return",
                   {.Function = fn(), .FunctionDefinition = no_return},
                   std::nullopt,
                   "Invalid Function Definition: The function definition has no return, so no "
                   "result can be made for the call. " +
                       kReport});
  // The definition is fine, so the missing function object is what has to be noticed before the
  // call.
  cases.push_back({"no function",
                   {.FunctionDefinition = testing::SimpleDefinition()},
                   std::nullopt,
                   "Invalid Function Call Request: The request to run the function holds no "
                   "function object. " +
                       kReport});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CallFunctionResponse response{.Error = c.earlier};
    server.CallFunction(Ctx(), &c.request, &response);
    ASSERT_TRUE(response.Error);
    EXPECT_EQ(response.Error->Text, c.text);
    // The result holds no value at all, in contrast to a function that ran and failed, which
    // leaves an unknown value.
    EXPECT_FALSE(response.Result.Value());
    EXPECT_FALSE(ran);
  }
}

// A null request is accepted and does nothing: the error already in the response stays, no result
// is made and nothing is logged.
TEST_F(CallFunctionTest, AbsentRequestLeavesTheResponseUntouched) {
  Server server(provider_);
  CallFunctionResponse response{.Error = function::NewFuncError("kept")};
  server.CallFunction(Ctx(), nullptr, &response);
  ASSERT_TRUE(response.Error);
  EXPECT_EQ(response.Error->Text, "kept");
  EXPECT_FALSE(response.Result.Value());
  EXPECT_THAT(Messages(), IsEmpty());
}

}  // namespace
}  // namespace fwserver
