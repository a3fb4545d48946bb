// ZestorProvider and its catalogue: the provider's operations, the 36
// function definitions against the catalogue table, and how every function's
// Run fails when its arguments cannot be read.
#include "internal/provider/zestor_provider.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "common/context.h"
#include "framework/attr/value.h"
#include "framework/function/bool_parameter.h"
#include "framework/function/bool_return.h"
#include "framework/function/definition.h"
#include "framework/function/dynamic_parameter.h"
#include "framework/function/function.h"
#include "framework/function/int64_parameter.h"
#include "framework/function/list_parameter.h"
#include "framework/function/map_parameter.h"
#include "framework/function/number_parameter.h"
#include "framework/function/string_parameter.h"
#include "framework/internal/fwserver/server.h"
#include "framework/provider/provider_with_config_validators.h"
#include "framework/provider/provider_with_ephemeral_resources.h"
#include "framework/provider/provider_with_functions.h"
#include "framework/provider/provider_with_meta_schema.h"
#include "framework/provider/provider_with_validate_config.h"
#include "framework/types/basetypes/bool_value.h"
#include "framework/types/basetypes/string_type.h"
#include "framework/types/basetypes/string_value.h"
#include "internal/provider/check_test_call.h"
#include "internal/provider/function_catalogue.h"
#include "protocol/ovtypes/type.h"

namespace provider {
namespace {

// The kinds of parameter used in the catalogue. Each kind is mapped in three places: to its record
// class in ExpectParameter, to a sample argument in ValidArgument and to its protocol type in
// WireType. A new kind needs a case in all three, because the switches have no default: without
// one, ExpectParameter would skip the record check and the other two would return an empty value.
enum class ParamKind { kBool, kDynamic, kInt64, kNumber, kString, kList, kMap };

// One row of a parameter list. The table below fills it by position, so reordering the fields
// means reordering every row.
struct ExpectedParameter {
  std::string name;
  ParamKind kind;
  std::string description;
  // True just for the dynamic parameters of not_null and null, which have to see a null in order
  // to answer. It also decides which functions NullOrUnknownArgumentNamesItsPosition skips.
  bool allow_null;
};

// What one check function has to report about itself. The position in the catalogue counts too:
// tests pair entry i with the i-th factory of the provider.
struct ExpectedFunction {
  std::string name;
  // The class name without its namespace; FunctionsInCatalogueOrder puts "provider::" in front
  // before comparing it with TypeName().
  std::string type;
  std::string summary;
  std::vector<ExpectedParameter> parameters;
};

// The catalogue, in the order Functions lists it.
const std::vector<ExpectedFunction>& Catalogue() {
  // Built on the first call and shared from then on, so the references that tests take into it
  // stay valid for the whole run. The texts are compared exactly, so any change of wording in a
  // function's definition has to be made here as well.
  static const std::vector<ExpectedFunction> kCatalogue = {
      {"not_null",
       "NotNullFunction",
       "Checks whether a given argument is not null",
       {{"argument", ParamKind::kDynamic, "The argument to check", true}}},
      {"null",
       "IsNullFunction",
       "Checks whether a given argument is null",
       {{"argument", ParamKind::kDynamic, "The argument to check", true}}},
      {"between",
       "BetweenFunction",
       "Checks whether a number is within a given range",
       {{"begin", ParamKind::kNumber, "The beginning of the range", false},
        {"end", ParamKind::kNumber, "The end of the range", false},
        {"number", ParamKind::kNumber, "The number to check", false}}},
      {"contains",
       "ContainsFunction",
       "Checks whether an element is in a list",
       {{"list", ParamKind::kList, "The list to check", false},
        {"element", ParamKind::kString, "The element to check", false}}},
      {"http_success",
       "IsHTTPSuccessFunction",
       "Checks whether an HTTP status code is a success status code",
       {{"status_code", ParamKind::kInt64, "The HTTP status code to check", false}}},
      {"http_redirect",
       "IsHTTPRedirectFunction",
       "Checks whether an HTTP status code is a redirect status code",
       {{"status_code", ParamKind::kInt64, "The HTTP status code to check", false}}},
      {"http_client_error",
       "IsHTTPClientErrorFunction",
       "Checks whether an HTTP status code is a client error status code",
       {{"status_code", ParamKind::kInt64, "The HTTP status code to check", false}}},
      {"http_server_error",
       "IsHTTPServerErrorFunction",
       "Checks whether an HTTP status code is a server error status code",
       {{"status_code", ParamKind::kInt64, "The HTTP status code to check", false}}},
      {"greater",
       "GreaterFunction",
       "Checks whether a number is greater than a given number",
       {{"compare_against", ParamKind::kNumber, "The number to compare against", false},
        {"number", ParamKind::kNumber, "The number to check", false}}},
      {"greater_or_equal",
       "GreaterOrEqualFunction",
       "Checks whether a number is greater than or equal to a given number",
       {{"compare_against", ParamKind::kNumber, "The number to compare against", false},
        {"number", ParamKind::kNumber, "The number to check", false}}},
      {"less",
       "LessFunction",
       "Checks whether a number is less than a given number",
       {{"compare_against", ParamKind::kNumber, "The number to compare against", false},
        {"number", ParamKind::kNumber, "The number to check", false}}},
      {"less_or_equal",
       "LessOrEqualFunction",
       "Checks whether a number is less than or equal to a given number",
       {{"compare_against", ParamKind::kNumber, "The number to compare against", false},
        {"number", ParamKind::kNumber, "The number to check", false}}},
      {"equal",
       "EqualFunction",
       "Checks whether a number is equal to another number",
       {{"compare_against", ParamKind::kNumber, "The number to compare against", false},
        {"number", ParamKind::kNumber, "The number to compare", false}}},
      {"not_equal",
       "NotEqualFunction",
       "Checks whether a number is not equal to another number",
       {{"compare_against", ParamKind::kNumber, "The number to compare against", false},
        {"number", ParamKind::kNumber, "The number to compare", false}}},
      {"true",
       "TrueFunction",
       "Checks whether a boolean value is true",
       {{"bool", ParamKind::kBool, "The boolean value to check", false}}},
      {"false",
       "FalseFunction",
       "Checks whether a boolean value is false",
       {{"bool", ParamKind::kBool, "The boolean value to check", false}}},
      {"valid_json",
       "ValidJSONFunction",
       "Checks whether a string is valid JSON",
       {{"json", ParamKind::kString, "The JSON string to check", false}}},
      {"valid_yaml",
       "ValidYAMLFunction",
       "Checks whether a string is valid YAML",
       {{"yaml", ParamKind::kString, "The YAML string to check", false}}},
      {"ipv4",
       "IPv4Function",
       "Checks whether a string is a valid IPv4 address",
       {{"ip_address", ParamKind::kString, "The string to check", false}}},
      {"ipv6",
       "IPv6Function",
       "Checks whether a string is a valid IPv6 address",
       {{"ip_address", ParamKind::kString, "The string to check", false}}},
      {"ip",
       "IPFunction",
       "Checks whether a string is a valid IP address (IPv4 or IPv6)",
       {{"ip_address", ParamKind::kString, "The string to check", false}}},
      {"cidr",
       "CIDRFunction",
       "Checks whether a string is a valid CIDR notation (IPv4 or IPv6)",
       {{"prefix", ParamKind::kString, "The string to check", false}}},
      {"cidrv4",
       "CIDRv4Function",
       "Checks whether a string is a valid CIDR notation (IPv4)",
       {{"prefix", ParamKind::kString, "The string to check", false}}},
      {"cidrv6",
       "CIDRv6Function",
       "Checks whether a string is a valid CIDR notation (IPv6)",
       {{"prefix", ParamKind::kString, "The string to check", false}}},
      {"starts_with",
       "StartsWithFunction",
       "Checks whether a string starts with another string",
       {{"prefix", ParamKind::kString, "The prefix to check for", false},
        {"string", ParamKind::kString, "The string to check", false}}},
      {"ends_with",
       "EndsWithFunction",
       "Checks whether a string ends with another string",
       {{"suffix", ParamKind::kString, "The suffix to check for", false},
        {"string", ParamKind::kString, "The string to check", false}}},
      {"uppercased",
       "UppercasedFunction",
       "Checks whether a string is uppercased",
       {{"string", ParamKind::kString, "The string to check", false}}},
      {"lowercased",
       "LowercasedFunction",
       "Checks whether a string is lowercased",
       {{"string", ParamKind::kString, "The string to check", false}}},
      {"negative",
       "NegativeFunction",
       "Checks whether a number is negative",
       {{"number", ParamKind::kNumber, "The number to check", false}}},
      {"positive",
       "PositiveFunction",
       "Checks whether a number is positive",
       {{"number", ParamKind::kNumber, "The number to check", false}}},
      {"key",
       "KeyFunction",
       "Checks whether a key exists in a map",
       {{"key", ParamKind::kString, "The key to check", false},
        {"map", ParamKind::kMap, "The map to check", false}}},
      {"value",
       "ValueFunction",
       "Checks whether a value exists in a map",
       {{"value", ParamKind::kString, "The value to check", false},
        {"map", ParamKind::kMap, "The map to check", false}}},
      {"expired",
       "ExpiredFunction",
       "Checks whether a timestamp in RFC3339 format is expired",
       {{"timestamp", ParamKind::kString, "The string to check", false}}},
      {"empty",
       "EmptyFunction",
       "Checks wether a given string is empty",
       {{"s", ParamKind::kString, "The string to check", false}}},
      {"not_empty",
       "NotEmptyFunction",
       "Checks wether a given string is not empty",
       {{"s", ParamKind::kString, "The string to check", false}}},
      {"regex",
       "RegexMatchesFunction",
       "Check if a string matches a regular expression",
       {{"pattern", ParamKind::kString, "The regular expression pattern to match against", false},
        {"s", ParamKind::kString, "The string to match against the regular expression", false}}},
  };
  return kCatalogue;
}

// One background context for the direct calls into the provider, its functions and the framework
// server.
const zestor::Context kCtx = zestor::Context::Background();

// Gets the factories by the route a framework would take: make a provider, find its functions
// extension at run time, then ask for the list. The provider is released when this returns, so the
// factories have to work without it.
std::vector<function::FunctionFactory> ProviderFunctions() {
  const std::shared_ptr<Provider> made = New("dev")();
  const auto* with_functions = dynamic_cast<const ProviderWithFunctions*>(made.get());
  // An empty list stands for a missing extension. Callers therefore assert the list's size before
  // looping; otherwise their loops would run zero times and pass.
  if (with_functions == nullptr) return {};
  return with_functions->Functions(kCtx);
}

// Metadata answers through an out parameter; this wrapper starts from a fresh response, so a name
// can only come from the function asked.
std::string NameOf(const function::Function& fn) {
  function::MetadataResponse metadata;
  fn.Metadata(kCtx, function::MetadataRequest{}, &metadata);
  return metadata.Name;
}

// Returns the whole response and not just the definition, because callers check the diagnostics
// too. It is returned by value, so it outlives the function object it came from.
function::DefinitionResponse DefinitionOf(const function::Function& fn) {
  function::DefinitionResponse response;
  fn.Definition(kCtx, function::DefinitionRequest{}, &response);
  return response;
}

// The type name has to stay the same whatever version is given, and the version has to come back
// exactly as it was passed to New, whether or not it looks like a version number.
TEST(ZestorProviderTest, Metadata) {
  for (const std::string version : {"dev", "", "1.2.3"}) {
    const std::shared_ptr<Provider> made = New(version)();
    MetadataResponse response;
    made->Metadata(kCtx, MetadataRequest{}, &response);
    EXPECT_EQ(response.TypeName, "zestor");
    EXPECT_EQ(response.Version, version);
  }
}

TEST(ZestorProviderTest, FactoryMakesANewProviderEachCall) {
  const ProviderFactory factory = New("dev");
  const std::shared_ptr<Provider> first = factory();
  const std::shared_ptr<Provider> second = factory();
  ASSERT_NE(first, nullptr);
  // Both providers are still held here, so different pointers prove two separate objects and not
  // one address used again.
  EXPECT_NE(first, second);
  // The factory's return type is the base class, so the concrete class has to be checked at run
  // time.
  EXPECT_NE(dynamic_cast<const ZestorProvider*>(first.get()), nullptr);
}

// Functions is the only extension; a provider with meta schema, validators
// or ephemeral resources would change what the framework asks of it.
TEST(ZestorProviderTest, OffersOnlyTheFunctionsExtension) {
  const std::shared_ptr<Provider> made = New("dev")();
  // The casts start from the base pointer, so they test what the object really implements and not
  // what its static type promises.
  EXPECT_NE(dynamic_cast<const ProviderWithFunctions*>(made.get()), nullptr);
  EXPECT_EQ(dynamic_cast<const ProviderWithMetaSchema*>(made.get()), nullptr);
  EXPECT_EQ(dynamic_cast<const ProviderWithConfigValidators*>(made.get()), nullptr);
  EXPECT_EQ(dynamic_cast<const ProviderWithValidateConfig*>(made.get()), nullptr);
  EXPECT_EQ(dynamic_cast<const ProviderWithEphemeralResources*>(made.get()), nullptr);
}

TEST(ZestorProviderTest, EmptySchemaResourcesAndDataSources) {
  const std::shared_ptr<Provider> made = New("dev")();
  SchemaResponse response;
  made->Schema(kCtx, SchemaRequest{}, &response);
  EXPECT_TRUE(response.Schema.Attributes.empty());
  EXPECT_TRUE(response.Schema.Blocks.empty());
  EXPECT_EQ(response.Schema.Description, "");
  EXPECT_EQ(response.Schema.MarkdownDescription, "");
  EXPECT_EQ(response.Schema.DeprecationMessage, "");
  EXPECT_TRUE(response.Diagnostics.empty());
  // An empty schema also has to pass the framework's own check of schema definitions, which is
  // expected to return no diagnostics.
  EXPECT_TRUE(response.Schema.ValidateImplementation(kCtx).empty());
  EXPECT_TRUE(made->Resources(kCtx).empty());
  EXPECT_TRUE(made->DataSources(kCtx).empty());
}

// The request carries a host version and a client capability, so the test shows that even a filled
// request leads to no data, no diagnostics and no deferral in the response.
TEST(ZestorProviderTest, ConfigureLeavesTheResponseUntouched) {
  const std::shared_ptr<Provider> made = New("dev")();
  ConfigureRequest request;
  request.OrvaneVersion = "1.9.0";
  request.ClientCapabilities.DeferralAllowed = true;
  ConfigureResponse response;
  made->Configure(kCtx, request, &response);
  EXPECT_FALSE(response.DataSourceData.has_value());
  EXPECT_FALSE(response.ResourceData.has_value());
  EXPECT_FALSE(response.EphemeralResourceData.has_value());
  EXPECT_TRUE(response.Diagnostics.empty());
  EXPECT_FALSE(response.Deferred.has_value());
}

// Order matters here, not just membership: entry i of the table is compared with factory i, so two
// swapped functions fail even though the set of names is the same.
TEST(ZestorProviderTest, FunctionsInCatalogueOrder) {
  const std::vector<function::FunctionFactory> factories = ProviderFunctions();
  ASSERT_EQ(factories.size(), Catalogue().size());
  // The size is checked against both the table in this test and the catalogue's own count, so a
  // check added on one side alone is noticed.
  ASSERT_EQ(factories.size(), CheckFunctionCount());
  // Collects the names met so far. insert returns false in its second member when a name is
  // already there, which is how a duplicate is found.
  std::set<std::string> seen;
  for (size_t i = 0; i < factories.size(); ++i) {
    const ExpectedFunction& expected = Catalogue()[i];
    SCOPED_TRACE(expected.name);
    const std::unique_ptr<function::Function> fn = factories[i]();
    ASSERT_NE(fn, nullptr);
    EXPECT_EQ(NameOf(*fn), expected.name);
    EXPECT_EQ(fn->TypeName(), "provider::" + expected.type);
    EXPECT_TRUE(seen.insert(NameOf(*fn)).second) << "duplicate name";
    // Each call of a factory makes a fresh object.
    EXPECT_NE(factories[i](), fn);
  }
}

// Compares one declared parameter with its table row: first the properties common to all kinds,
// then the concrete record behind it. ASSERT leaves only the function it stands in, so after a
// fatal failure here the caller goes on with the next parameter.
void ExpectParameter(const function::AnyParameter& parameter, const ExpectedParameter& expected) {
  SCOPED_TRACE(expected.name);
  // The handle may be empty, so this has to come before the first arrow access.
  ASSERT_TRUE(parameter.has_value());
  EXPECT_EQ(parameter->GetName(), expected.name);
  EXPECT_EQ(parameter->GetDescription(), expected.description);
  EXPECT_EQ(parameter->GetMarkdownDescription(), "");
  EXPECT_EQ(parameter->GetAllowNullValue(), expected.allow_null);
  // No check accepts unknown values, not even the two that accept null.
  EXPECT_FALSE(parameter->GetAllowUnknownValues());
  // The record of the expected kind, without custom type or validators.
  auto check_record = [&](const auto* record) {
    // Record gives null when the parameter holds a record of another class, which is how a wrong
    // kind shows up. The assertion ends only this lambda, so the list and map cases have to test
    // the pointer again before they use it.
    ASSERT_NE(record, nullptr) << "parameter of another kind";
    EXPECT_FALSE(record->CustomType.has_value());
    EXPECT_TRUE(record->Validators.empty());
  };
  // The template argument of Record has to be known at compile time, so the kind held in the table
  // is turned into a class by this switch.
  switch (expected.kind) {
    case ParamKind::kBool:
      check_record(parameter.Record<function::BoolParameter>());
      break;
    case ParamKind::kDynamic:
      check_record(parameter.Record<function::DynamicParameter>());
      break;
    case ParamKind::kInt64:
      check_record(parameter.Record<function::Int64Parameter>());
      break;
    case ParamKind::kNumber:
      check_record(parameter.Record<function::NumberParameter>());
      break;
    case ParamKind::kString:
      check_record(parameter.Record<function::StringParameter>());
      break;
    case ParamKind::kList: {
      const auto* record = parameter.Record<function::ListParameter>();
      check_record(record);
      if (record != nullptr) {
        // A list also has to declare its element type; a list of anything but strings fails here
        // even though the record class is right.
        EXPECT_NE(record->ElementType.As<basetypes::StringType>(), nullptr);
      }
      break;
    }
    case ParamKind::kMap: {
      const auto* record = parameter.Record<function::MapParameter>();
      check_record(record);
      if (record != nullptr) {
        // The same rule for maps, where the element type is the type of the values.
        EXPECT_NE(record->ElementType.As<basetypes::StringType>(), nullptr);
      }
      break;
    }
  }
}

// Checks each definition in full against the table, including the fields that every check leaves
// empty, then runs the framework's own validation on it.
TEST(ZestorProviderTest, DefinitionsMatchTheCatalogue) {
  const std::vector<function::FunctionFactory> factories = ProviderFunctions();
  // Guards the indexing below: a list of another length would read past the table or leave entries
  // unchecked.
  ASSERT_EQ(factories.size(), Catalogue().size());
  for (size_t i = 0; i < factories.size(); ++i) {
    const ExpectedFunction& expected = Catalogue()[i];
    SCOPED_TRACE(expected.name);
    // The function object is a temporary that is gone after this statement. The response is a
    // separate value, so the reference to its definition taken below stays valid.
    const function::DefinitionResponse response = DefinitionOf(*factories[i]());
    EXPECT_TRUE(response.Diagnostics.empty());
    const function::Definition& definition = response.Definition;
    EXPECT_EQ(definition.Summary, expected.summary);
    EXPECT_EQ(definition.Description, "");
    EXPECT_EQ(definition.MarkdownDescription, "");
    EXPECT_EQ(definition.DeprecationMessage, "");
    // Every check takes a fixed number of arguments. A variadic parameter would not show in the
    // parameter count compared below.
    EXPECT_FALSE(definition.VariadicParameter.has_value());
    const auto* bool_return = definition.Return.Record<function::BoolReturn>();
    ASSERT_NE(bool_return, nullptr);
    EXPECT_FALSE(bool_return->CustomType.has_value());
    // Asserted before the loop, because the loop runs over the expected parameters and uses the
    // same index in the declared ones.
    ASSERT_EQ(definition.Parameters.size(), expected.parameters.size());
    for (size_t p = 0; p < expected.parameters.size(); ++p) {
      ExpectParameter(definition.Parameters[p], expected.parameters[p]);
    }
    function::DefinitionValidateResponse validation;
    // The function's name goes in with the request because a definition does not hold its own
    // name.
    definition.ValidateImplementation(kCtx, function::DefinitionValidateRequest{expected.name},
                                      &validation);
    EXPECT_TRUE(validation.Diagnostics.empty());
  }
}

// The framework server lists the provider as it is: 36 functions that pass
// the definition check, an empty provider schema, no other types, and no
// diagnostics at all.
TEST(ZestorProviderTest, FrameworkServerListings) {
  fwserver::Server server(New("dev")());
  std::set<std::string> names;
  // Names are gathered into sets because only membership is compared here; the order is covered by
  // FunctionsInCatalogueOrder.
  for (const ExpectedFunction& expected : Catalogue()) names.insert(expected.name);

  fwserver::GetFunctionsResponse functions;
  server.GetFunctions(kCtx, fwserver::GetFunctionsRequest{}, &functions);
  EXPECT_TRUE(functions.Diagnostics.empty());
  std::set<std::string> listed;
  for (const auto& [name, definition] : functions.FunctionDefinitions) listed.insert(name);
  EXPECT_EQ(listed, names);

  fwserver::GetProviderSchemaResponse schema;
  server.GetProviderSchema(kCtx, fwserver::GetProviderSchemaRequest{}, &schema);
  EXPECT_TRUE(schema.Diagnostics.empty());
  // The provider schema has to be present though empty, whereas the meta schema below has to be
  // null, since the provider does not offer that extension.
  ASSERT_NE(schema.Provider, nullptr);
  EXPECT_TRUE(schema.Provider->Attributes.empty());
  EXPECT_TRUE(schema.Provider->Blocks.empty());
  EXPECT_EQ(schema.ProviderMeta, nullptr);
  EXPECT_TRUE(schema.ResourceSchemas.empty());
  EXPECT_TRUE(schema.DataSourceSchemas.empty());
  EXPECT_TRUE(schema.EphemeralResourceSchemas.empty());
  // Only the number is compared here, as the names were already checked through GetFunctions
  // above.
  EXPECT_EQ(schema.FunctionDefinitions.size(), Catalogue().size());

  fwserver::GetMetadataResponse metadata;
  server.GetMetadata(kCtx, fwserver::GetMetadataRequest{}, &metadata);
  EXPECT_TRUE(metadata.Diagnostics.empty());
  EXPECT_EQ(metadata.Functions.size(), Catalogue().size());
  EXPECT_TRUE(metadata.Resources.empty());
  EXPECT_TRUE(metadata.DataSources.empty());
  EXPECT_TRUE(metadata.EphemeralResources.empty());
  EXPECT_EQ(server.ProviderTypeName(kCtx), "zestor");
}

// Valid wire arguments for each parameter kind.
ovprotov6::DynamicValue ValidArgument(ParamKind kind) {
  // The values are chosen to be readable by every function taking that kind, not to make a check
  // succeed. "a" is sent to the JSON, address and timestamp checks as well, and these have to
  // answer without an error.
  switch (kind) {
    case ParamKind::kBool:
      return calltest::BoolArgument(true);
    case ParamKind::kDynamic:
      // 0xc0 is the MessagePack nil. It is a valid argument here because both functions with a
      // dynamic parameter accept null.
      return calltest::MsgPackArgument("\xc0");
    case ParamKind::kInt64:
      return calltest::IntegerArgument(200);
    case ParamKind::kNumber:
      // With 1 for every number, between is asked whether 1 lies in 1 to 1, and the comparisons
      // get two equal numbers.
      return calltest::IntegerArgument(1);
    case ParamKind::kString:
      return calltest::StringArgument("a");
    case ParamKind::kList:
      return calltest::StringListArgument({"a"});
    case ParamKind::kMap:
      // Key and value are both "a", so the same map suits the key check and the value check, which
      // are each sent "a" as their string.
      return calltest::StringMapArgument({{"a", "a"}});
  }
  return {};
}

// Gives the protocol type needed to encode a null or unknown argument, which has no content of its
// own to show its type.
ovtypes::Type WireType(ParamKind kind) {
  switch (kind) {
    case ParamKind::kBool:
      return ovtypes::BoolType();
    case ParamKind::kDynamic:
      return ovtypes::DynamicPseudoType();
    // The protocol has a single number type, so the Int64 and Number kinds share it; they differ
    // only in the framework's parameter records.
    case ParamKind::kInt64:
    case ParamKind::kNumber:
      return ovtypes::NumberType();
    case ParamKind::kString:
      return ovtypes::StringType();
    case ParamKind::kList:
      return ovtypes::List(ovtypes::StringType());
    case ParamKind::kMap:
      return ovtypes::Map(ovtypes::StringType());
  }
  return {};
}

// Every function with valid arguments of each kind answers with a Bool.
TEST(ZestorProviderTest, EveryFunctionAnswersValidArguments) {
  for (const ExpectedFunction& expected : Catalogue()) {
    SCOPED_TRACE(expected.name);
    std::vector<ovprotov6::DynamicValue> arguments;
    for (const ExpectedParameter& p : expected.parameters)
      arguments.push_back(ValidArgument(p.kind));
    // Goes through the helper's full call by name, so the arguments are decoded from their wire
    // form before the function runs.
    const calltest::CallOutcome outcome = calltest::CallCheckFunction(expected.name, arguments);
    // The text after << is evaluated only if the expectation fails, which is when an error exists,
    // so the empty optional is not dereferenced on success.
    EXPECT_FALSE(outcome.error.has_value()) << outcome.error->Text;
    ASSERT_TRUE(outcome.result.has_value());
    // The test accepts either answer but no other value; an unknown result would mean that the
    // function returned without setting one.
    EXPECT_TRUE(*outcome.result == calltest::kTrue || *outcome.result == calltest::kFalse);
  }
}

// The provider and its functions hold no mutable state: calls of every
// function on several threads through one server give the answers of calls
// made one at a time.
TEST(ZestorProviderTest, ConcurrentCallsThroughOneServer) {
  // arguments and sequential run parallel to the catalogue: index f stands for the same function
  // in all three. They are filled before the threads start and only read afterwards, so they need
  // no lock.
  std::vector<std::vector<ovprotov6::DynamicValue>> arguments;
  std::vector<calltest::CallOutcome> sequential;
  for (const ExpectedFunction& expected : Catalogue()) {
    std::vector<ovprotov6::DynamicValue> call;
    for (const ExpectedParameter& p : expected.parameters) call.push_back(ValidArgument(p.kind));
    // The reference answer, taken on this thread before any other is started.
    sequential.push_back(calltest::CallCheckFunction(expected.name, call));
    arguments.push_back(std::move(call));
  }
  // All threads share this one server, and through it one provider; a server for each thread would
  // hide a race between them.
  fwserver::Server server(New("dev")());
  constexpr int kThreads = 8;
  constexpr int kRounds = 20;
  // One list of wrong outcomes for each thread. The outer vector has its full size before the
  // threads start and each thread appends only to its own entry, so no lock is needed.
  std::vector<std::vector<calltest::CallOutcome>> outcomes(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // t is captured by value because the loop changes it while threads are already running.
    // Everything else is captured by reference, which holds because the threads are joined before
    // these locals go away.
    threads.emplace_back([&, t] {
      for (int round = 0; round < kRounds; ++round) {
        // The starts are 5 entries apart, so with 36 functions the eight threads begin at 0, 5, 10
        // and so on up to 35. From 35 the next index is 36 % 36 = 0, so a round still covers each
        // function once.
        for (size_t i = 0; i < Catalogue().size(); ++i) {
          // Each thread walks the catalogue from its own starting point.
          const size_t f = (i + static_cast<size_t>(t) * 5) % Catalogue().size();
          calltest::CallOutcome outcome =
              calltest::CallCheckFunction(server, Catalogue()[f].name, arguments[f]);
          // Only wrong outcomes are kept, so an empty list means that all 20 rounds agreed with
          // the reference. The threads make no assertions themselves; the main thread judges the
          // lists.
          if (outcome.error.has_value() || outcome.result != sequential[f].result) {
            outcomes[t].push_back(std::move(outcome));
          }
        }
      }
    });
  }
  // Joining first makes each thread's writes visible here, so the lists can be read without a
  // lock.
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_TRUE(outcomes[t].empty()) << "thread " << t;
}

// A null or unknown argument for a parameter that allows neither (which the
// host is not to send) is a function error naming that argument's position;
// the result stays unknown.
TEST(ZestorProviderTest, NullOrUnknownArgumentNamesItsPosition) {
  for (const ExpectedFunction& expected : Catalogue()) {
    // Only the first parameter is looked at. That is enough because the functions that allow null
    // have a single parameter; one that mixed both sorts would be skipped entirely.
    if (expected.parameters[0].allow_null) continue;
    for (size_t p = 0; p < expected.parameters.size(); ++p) {
      for (const bool unknown : {false, true}) {
        SCOPED_TRACE(expected.name + (unknown ? " unknown at " : " null at ") + std::to_string(p));
        std::vector<ovprotov6::DynamicValue> arguments;
        for (size_t q = 0; q < expected.parameters.size(); ++q) {
          const ParamKind kind = expected.parameters[q].kind;
          // Just the argument at p is spoiled and the others stay valid, so the reported position
          // can have only one cause. For between with p = 1 the call is 1, null, 1, and the error
          // has to name position 1.
          if (q != p) {
            arguments.push_back(ValidArgument(kind));
          } else if (unknown) {
            arguments.push_back(calltest::UnknownArgument(WireType(kind)));
          } else {
            arguments.push_back(calltest::NullArgument(WireType(kind)));
          }
        }
        const calltest::CallOutcome outcome = calltest::CallCheckFunction(expected.name, arguments);
        ASSERT_TRUE(outcome.error.has_value());
        // Positions count from zero, both in this field and in the text compared below.
        EXPECT_EQ(outcome.error->FunctionArgument, static_cast<int64_t>(p));
        const std::string text =
            unknown ? "Invalid Unknown Argument: The argument at position " + std::to_string(p) +
                          " is unknown, but this function does not accept unknown values for it."
                    : "Invalid Null Argument: The argument at position " + std::to_string(p) +
                          " is null, but this function does not accept null values for it.";
        EXPECT_EQ(outcome.error->Text, text);
        // Besides the error, the result has to be the unknown Bool, so a caller cannot mistake a
        // failed check for an answer of false.
        EXPECT_EQ(outcome.result, calltest::kUnknown);
      }
    }
  }
}

// Runs `fn` the way the framework does, with a result that starts unknown.
function::RunResponse RunWith(const function::Function& fn, function::ArgumentsData arguments) {
  // The starting value matters: the tests compare the result with an unknown Bool afterwards, so a
  // function that wrote a result before failing would be caught.
  function::RunResponse response{.Error = std::nullopt,
                                 .Result = function::NewResultData(basetypes::NewBoolUnknown())};
  // Run is called directly, so the arguments are framework values put together by the test and not
  // ones decoded from the wire.
  fn.Run(kCtx, function::RunRequest{.Arguments = std::move(arguments)}, &response);
  return response;
}

// Arguments the framework cannot read into the function's targets: values of
// another class than the parameter's. Get's conversion error is returned as
// it is, and the result is left as it was.
TEST(ZestorProviderTest, FailedConversionLeavesTheResultUntouched) {
  const std::vector<function::FunctionFactory> factories = ProviderFunctions();
  ASSERT_EQ(factories.size(), Catalogue().size());
  // The same value as RunWith starts from, kept for comparison after each of the three failures.
  const function::ResultData unknown = function::NewResultData(basetypes::NewBoolUnknown());
  for (size_t i = 0; i < factories.size(); ++i) {
    const ExpectedFunction& expected = Catalogue()[i];
    SCOPED_TRACE(expected.name);
    const std::unique_ptr<function::Function> fn = factories[i]();
    std::vector<attr::AnyValue> values;
    for (const ExpectedParameter& p : expected.parameters) {
      // Each parameter gets a value of a class it cannot take: a string for a Bool parameter, a
      // Bool for the others. The number of values is still right, so only the conversion can fail.
      // A bare Bool has to fail for the dynamic parameters too.
      if (p.kind == ParamKind::kBool) {
        values.push_back(basetypes::NewStringValue("yes"));
      } else {
        values.push_back(basetypes::NewBoolValue(true));
      }
    }
    const function::RunResponse mismatched = RunWith(*fn, function::NewArgumentsData(values));
    ASSERT_TRUE(mismatched.Error.has_value());
    // rfind with start position 0 can match only at the beginning, so this tests for a prefix: it
    // gives 0 when the text starts with the phrase and npos otherwise.
    EXPECT_EQ(mismatched.Error->Text.rfind("Value Conversion Error: ", 0), 0u)
        << mismatched.Error->Text;
    EXPECT_TRUE(mismatched.Result.Equal(unknown));

    // A default-made ArgumentsData stands for arguments that were not supplied at all. Its error
    // differs from the conversion error and concerns no single argument, so no position is set.
    const function::RunResponse no_data = RunWith(*fn, function::ArgumentsData());
    ASSERT_TRUE(no_data.Error.has_value());
    EXPECT_EQ(no_data.Error->Text.rfind("Invalid Argument Data Usage: ", 0), 0u);
    EXPECT_FALSE(no_data.Error->FunctionArgument.has_value());
    EXPECT_TRUE(no_data.Result.Equal(unknown));

    // One value too many: the targets-count error.
    values.push_back(basetypes::NewBoolValue(true));
    // The values still have the wrong classes as well, so the text expected below also shows that
    // the count is checked before any conversion.
    const function::RunResponse too_many = RunWith(*fn, function::NewArgumentsData(values));
    ASSERT_TRUE(too_many.Error.has_value());
    // Searches the whole text, since the phrase about the count need not stand at the beginning of
    // the message.
    EXPECT_NE(too_many.Error->Text.find("Given targets count: "), std::string::npos)
        << too_many.Error->Text;
    EXPECT_TRUE(too_many.Result.Equal(unknown));
  }
}

}  // namespace
}  // namespace provider
