// The listing requests, provider configuration and its validation, and the
// resource, data-source and ephemeral-resource lookups of Server.
#include <any>
#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "framework/internal/fwserver/server.h"
#include "framework/internal/fwserver/server_test_support.h"
#include "framework/provider/provider_with_config_validators.h"
#include "framework/provider/provider_with_ephemeral_resources.h"
#include "framework/provider/provider_with_validate_config.h"
#include "protocol/ovtypes/payload.h"

namespace fwserver {
namespace {

using ovsdklog::testing::JsonRecord;
using ::testing::ElementsAre;
using testing::FactoryOf;
using ::testing::IsEmpty;
using testing::NewSpec;
using testing::TestDataSource;
using testing::TestEphemeralResource;
using testing::TestProvider;
using testing::TestResource;

// Closes every registration error expected in TypeRegistrationProblems, so a change of this
// wording in the server breaks nine details at once. It has no leading space; the text put before
// it ends with one.
const std::string kReport =
    "This is always an issue with the provider and should be reported to the provider "
    "developers.";

// Keeps the order and the duplicates of the diagnostics, so ElementsAre on the result also checks
// the order in which the server reported them.
std::vector<std::string> Summaries(const diag::Diagnostics& diagnostics) {
  std::vector<std::string> summaries;
  for (const diag::DiagnosticPtr& d : diagnostics) summaries.push_back(d->Summary());
  return summaries;
}

// Works on any map-like container of pairs. The keys come in the container's own iteration order,
// which an ElementsAre check of several keys depends on.
std::vector<std::string> Keys(const auto& map) {
  std::vector<std::string> keys;
  for (const auto& [key, value] : map) keys.push_back(key);
  return keys;
}

// Makes a factory, not an object. The lambda holds its own copies of the name and schema, so it
// can outlive the arguments and each call builds a fresh object from the same values.
template <typename T>
auto Named(std::string name, schema::Schema schema = {}) {
  return [name, schema] { return std::make_unique<T>(name, schema); };
}

// TestProvider alone offers no ephemeral resources. Deriving from the second interface as well is
// what lets the server find that support on this provider.
class EphemeralProvider final : public TestProvider,
                                public provider::ProviderWithEphemeralResources {
 public:
  std::vector<provider::EphemeralResourceFactory> ephemeral_resources;
  std::vector<provider::EphemeralResourceFactory> EphemeralResources(
      const zestor::Context&) const override {
    // Returns a copy of the list. Unlike the listing methods of TestProvider, this one neither
    // counts its calls nor pauses when `slow` is set.
    return ephemeral_resources;
  }
};

// Gives these tests a suite name of their own. Within fwserver a plain `testing` means
// fwserver::testing, which is why the GoogleTest and gMock names here are written with a leading
// `::`.
class ServerRequestsTest : public testing::ServerLogTest {};

// The shape of the provider this system serves: functions only, an empty
// schema, no other types.
TEST_F(ServerRequestsTest, FunctionOnlyProviderListings) {
  auto provider = std::make_shared<TestProvider>();
  provider->functions = {FactoryOf(NewSpec("one")), FactoryOf(NewSpec("two"))};
  Server server(provider);

  GetProviderSchemaResponse schema;
  server.GetProviderSchema(Ctx(), {}, &schema);
  EXPECT_TRUE(schema.Diagnostics.empty());
  EXPECT_EQ(schema.ServerCapabilities, server.ServerCapabilities());
  // An assertion rather than an expectation, because the next lines dereference the pointer.
  ASSERT_NE(schema.Provider, nullptr);
  EXPECT_EQ(schema.Provider->GetVersion(), 0);
  EXPECT_TRUE(schema.Provider->Attributes.empty());
  EXPECT_TRUE(schema.Provider->Blocks.empty());
  // The provider defines no meta schema, and that shows as a null pointer, whereas the empty
  // provider schema above is still a real object.
  EXPECT_EQ(schema.ProviderMeta, nullptr);
  EXPECT_TRUE(schema.ResourceSchemas.empty());
  EXPECT_TRUE(schema.DataSourceSchemas.empty());
  EXPECT_TRUE(schema.EphemeralResourceSchemas.empty());
  EXPECT_THAT(Keys(schema.FunctionDefinitions), ElementsAre("one", "two"));

  // The second listing goes to the same server on purpose: the call counts checked at the end
  // cover both requests together.
  GetMetadataResponse metadata;
  server.GetMetadata(Ctx(), {}, &metadata);
  EXPECT_TRUE(metadata.Diagnostics.empty());
  EXPECT_EQ(metadata.ServerCapabilities, server.ServerCapabilities());
  EXPECT_THAT(metadata.Functions,
              ElementsAre(FunctionMetadata{.Name = "one"}, FunctionMetadata{.Name = "two"}));
  EXPECT_THAT(metadata.DataSources, IsEmpty());
  EXPECT_THAT(metadata.EphemeralResources, IsEmpty());
  EXPECT_THAT(metadata.Resources, IsEmpty());

  // The type-name lookups of the listings asked the provider once.
  EXPECT_EQ(provider->metadata_calls, 1);
  EXPECT_EQ(provider->schema_calls, 1);
  // Both responses list the functions, yet the provider was asked for its factories once, so the
  // server must keep the result of the first request.
  EXPECT_EQ(provider->functions_calls, 1);
}

TEST_F(ServerRequestsTest, TypesAreRegisteredUnderTheirMetadataNames) {
  auto provider = std::make_shared<EphemeralProvider>();
  // Registered as b and then a, while the listing below expects test_a first: the order of the
  // response is by name and not by registration.
  provider->resources = {Named<TestResource>("b"), Named<TestResource>("a")};
  provider->data_sources = {Named<TestDataSource>("info")};
  provider->ephemeral_resources = {Named<TestEphemeralResource>("token")};
  Server server(provider);

  GetMetadataResponse metadata;
  server.GetMetadata(Ctx(), {}, &metadata);
  EXPECT_TRUE(metadata.Diagnostics.empty());
  // NamedType joins the provider's type name and its own with an underscore, so "a" under the
  // provider "test" becomes "test_a".
  EXPECT_THAT(metadata.Resources, ElementsAre(ResourceMetadata{.TypeName = "test_a"},
                                              ResourceMetadata{.TypeName = "test_b"}));
  EXPECT_THAT(metadata.DataSources, ElementsAre(DataSourceMetadata{.TypeName = "test_info"}));
  EXPECT_THAT(metadata.EphemeralResources,
              ElementsAre(EphemeralResourceMetadata{.TypeName = "test_token"}));

  // The superset match leaves the order of the two records open and allows other framework records
  // around them.
  EXPECT_THAT(
      Messages(framework_logging::kKeyResourceType.data()),
      ::testing::IsSupersetOf({"Found resource type | test_b", "Found resource type | test_a"}));
  EXPECT_THAT(Messages(framework_logging::kKeyDataSourceType.data()),
              ::testing::Contains("Found data source type | test_info"));
  EXPECT_THAT(Messages(framework_logging::kKeyEphemeralResourceType.data()),
              ::testing::Contains("Found ephemeral resource type | test_token"));

  // Lookups take the full registered name with its provider prefix, not the short name given to
  // Named.
  auto [resource, resource_diags] = server.Resource(Ctx(), "test_a");
  EXPECT_NE(resource, nullptr);
  EXPECT_TRUE(resource_diags.empty());
  auto [data_source, data_source_diags] = server.DataSource(Ctx(), "test_info");
  EXPECT_NE(data_source, nullptr);
  EXPECT_TRUE(data_source_diags.empty());
  auto [ephemeral, ephemeral_diags] = server.EphemeralResource(Ctx(), "test_token");
  EXPECT_NE(ephemeral, nullptr);
  EXPECT_TRUE(ephemeral_diags.empty());
}

TEST_F(ServerRequestsTest, UnknownTypeNamesAreNotFound) {
  Server server(std::make_shared<TestProvider>());
  // The provider registers nothing, so no registration errors come before the lookup error and
  // exactly one diagnostic is expected.
  auto [resource, resource_diags] = server.Resource(Ctx(), "test_thing");
  EXPECT_EQ(resource, nullptr);
  ASSERT_EQ(resource_diags.size(), 1u);
  EXPECT_EQ(resource_diags[0]->Severity(), diag::Severity::kError);
  EXPECT_EQ(resource_diags[0]->Summary(), "Resource Type Not Found");
  EXPECT_EQ(resource_diags[0]->Detail(),
            "No resource type named \"test_thing\" was found in the provider.");

  auto [data_source, data_source_diags] = server.DataSource(Ctx(), "test_info");
  EXPECT_EQ(data_source, nullptr);
  ASSERT_EQ(data_source_diags.size(), 1u);
  EXPECT_EQ(data_source_diags[0]->Summary(), "Data Source Type Not Found");
  EXPECT_EQ(data_source_diags[0]->Detail(),
            "No data source type named \"test_info\" was found in the provider.");

  // This provider does not implement the ephemeral interface at all, and the name is empty. Both
  // are reported as an ordinary unknown type, with the empty name shown between the quotes.
  auto [ephemeral, ephemeral_diags] = server.EphemeralResource(Ctx(), "");
  EXPECT_EQ(ephemeral, nullptr);
  ASSERT_EQ(ephemeral_diags.size(), 1u);
  EXPECT_EQ(ephemeral_diags[0]->Summary(), "Ephemeral Resource Type Not Found");
  EXPECT_EQ(ephemeral_diags[0]->Detail(),
            "No ephemeral resource type named \"\" was found in the provider.");
}

TEST_F(ServerRequestsTest, TypeRegistrationProblems) {
  auto provider = std::make_shared<EphemeralProvider>();
  // The first factory registers test_x. Each of the other three gives one error, in list order:
  // the empty name stays empty because NamedType adds no prefix to it, the second "x" yields
  // test_x again, and the null factory can make no object.
  provider->resources = {Named<TestResource>("x"), Named<TestResource>(""),
                         Named<TestResource>("x"), nullptr};
  provider->data_sources = {Named<TestDataSource>("x"), Named<TestDataSource>(""),
                            Named<TestDataSource>("x"), nullptr};
  provider->ephemeral_resources = {Named<TestEphemeralResource>("x"),
                                   Named<TestEphemeralResource>(""),
                                   Named<TestEphemeralResource>("x"), nullptr};
  Server server(provider);

  struct Expected {
    std::string summary;
    std::string detail;
  };
  // ASSERT_EQ returns from the lambda only, so a wrong count ends this check and the test goes on
  // with the next kind. It also keeps the loop from indexing past the shorter list.
  auto check = [](const diag::Diagnostics& diagnostics, const std::vector<Expected>& expected) {
    ASSERT_EQ(diagnostics.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
      EXPECT_EQ(diagnostics[i]->Summary(), expected[i].summary);
      EXPECT_EQ(diagnostics[i]->Detail(), expected[i].detail);
    }
  };
  {
    SCOPED_TRACE("resources");
    auto [funcs, diagnostics] = server.ResourceFuncs(Ctx());
    // The three errors do not discard the good entry: the first factory named "x" stays
    // registered.
    EXPECT_THAT(Keys(*funcs), ElementsAre("test_x"));
    check(diagnostics,
          {{"Resource Type Name Missing",
            "The testing.NamedType Resource returned an empty string from the Metadata method. " +
                kReport},
           {"Duplicate Resource Type Defined",
            "The test_x resource type name was returned for multiple resources. Resource type "
            "names must be unique. " +
                kReport},
           {"Invalid Resource Factory",
            "A resource factory of the provider made no resource object. " + kReport}});
  }
  {
    SCOPED_TRACE("data sources");
    // The same four cases as for resources. Only the wording differs, and the type is called
    // DataSource in one word where the Go-style kind is named.
    auto [funcs, diagnostics] = server.DataSourceFuncs(Ctx());
    EXPECT_THAT(Keys(*funcs), ElementsAre("test_x"));
    check(diagnostics,
          {{"Data Source Type Name Missing",
            "The testing.NamedType DataSource returned an empty string from the Metadata "
            "method. " +
                kReport},
           {"Duplicate Data Source Type Defined",
            "The test_x data source type name was returned for multiple data sources. Data "
            "source type names must be unique. " +
                kReport},
           {"Invalid Data Source Factory",
            "A data source factory of the provider made no data source object. " + kReport}});
  }
  {
    SCOPED_TRACE("ephemeral resources");
    // Runs through the ephemeral interface that EphemeralProvider adds; the rules and the order of
    // errors match the other two kinds.
    auto [funcs, diagnostics] = server.EphemeralResourceFuncs(Ctx());
    EXPECT_THAT(Keys(*funcs), ElementsAre("test_x"));
    check(diagnostics,
          {{"Ephemeral Resource Type Name Missing",
            "The testing.NamedType EphemeralResource returned an empty string from the Metadata "
            "method. " +
                kReport},
           {"Duplicate Ephemeral Resource Type Defined",
            "The test_x ephemeral resource type name was returned for multiple ephemeral "
            "resources. Ephemeral resource type names must be unique. " +
                kReport},
           {"Invalid Ephemeral Resource Factory",
            "An ephemeral resource factory of the provider made no ephemeral resource object. " +
                kReport}});
  }

  // A registered type is found, with the registration errors alongside.
  auto [resource, diagnostics] = server.Resource(Ctx(), "test_x");
  EXPECT_NE(resource, nullptr);
  // The lookup succeeds and still passes on all three resource registration errors, so a caller
  // cannot take a non-empty diagnostics list to mean that the type was not found.
  EXPECT_EQ(diagnostics.size(), 3u);

  // The errors stop the metadata listing: every list stays empty.
  GetMetadataResponse metadata;
  server.GetMetadata(Ctx(), {}, &metadata);
  // Three errors from each of the three kinds make nine: a failure in one kind does not keep the
  // others from being gathered.
  EXPECT_EQ(metadata.Diagnostics.size(), 9u);
  EXPECT_THAT(metadata.Resources, IsEmpty());
  EXPECT_THAT(metadata.DataSources, IsEmpty());
  EXPECT_THAT(metadata.EphemeralResources, IsEmpty());
}

// GetMetadata gathers the data-source, ephemeral-resource, function and
// resource diagnostics in that order, and every one of them stops it.
TEST_F(ServerRequestsTest, GetMetadataDiagnosticsComeInListingOrder) {
  auto provider = std::make_shared<EphemeralProvider>();
  // The lists are filled in a different order from the one expected below, and each kind is given
  // exactly one fault, so each summary in the result points to one listing.
  provider->resources = {Named<TestResource>("r"), Named<TestResource>("r")};
  provider->functions = {FactoryOf(NewSpec("f")), FactoryOf(NewSpec("f"))};
  // An empty name is enough for a fault here; a single factory gives one error, where the other
  // kinds need two factories with the same name.
  provider->ephemeral_resources = {Named<TestEphemeralResource>("")};
  provider->data_sources = {Named<TestDataSource>("d"), Named<TestDataSource>("d")};
  Server server(provider);

  GetMetadataResponse metadata;
  server.GetMetadata(Ctx(), {}, &metadata);
  EXPECT_THAT(
      Summaries(metadata.Diagnostics),
      ElementsAre("Duplicate Data Source Type Defined", "Ephemeral Resource Type Name Missing",
                  "Duplicate Function Name Defined", "Duplicate Resource Type Defined"));
  // The capabilities are filled in even though the errors keep every list empty.
  EXPECT_EQ(metadata.ServerCapabilities, server.ServerCapabilities());
  EXPECT_THAT(metadata.Functions, IsEmpty());
  EXPECT_THAT(metadata.Resources, IsEmpty());
  EXPECT_THAT(metadata.DataSources, IsEmpty());
}

TEST_F(ServerRequestsTest, TypeSchemasLeaveBrokenSchemasOut) {
  schema::Schema broken;
  // This single entry is wrong twice, with a space and capitals in its name and no attribute
  // behind it. Two errors are expected for it below.
  broken.Attributes["Bad Name"] = nullptr;
  schema::Schema good;
  good.Description = "fine";
  auto provider = std::make_shared<TestProvider>();
  provider->resources = {Named<TestResource>("good", good), Named<TestResource>("broken", broken)};
  Server server(provider);

  auto [schemas, diagnostics] = server.ResourceSchemas(Ctx());
  // A schema that fails validation is left out of the map, while the valid one is still returned
  // next to the errors.
  EXPECT_THAT(Keys(schemas), ElementsAre("test_good"));
  EXPECT_EQ(schemas.at("test_good").Description, "fine");
  EXPECT_THAT(Summaries(diagnostics),
              ElementsAre("Invalid Schema Implementation", "Invalid Schema Implementation"));
  // The broken schema also has a "Calling" record, since the provider must be asked for a schema
  // before it can be validated.
  EXPECT_THAT(Messages(framework_logging::kKeyResourceType.data()),
              ::testing::IsSupersetOf({"Calling provider defined Resource Schema | test_broken",
                                       "Called provider defined Resource Schema | test_good"}));

  // The listing stops at the resource schemas: data-source schemas and
  // function definitions are never stored.
  provider->functions = {FactoryOf(NewSpec("fn"))};
  GetProviderSchemaResponse response;
  server.GetProviderSchema(Ctx(), {}, &response);
  EXPECT_NE(response.Provider, nullptr);
  // ResourceSchemas itself returned test_good, but the full listing drops even the valid schemas
  // once there are errors.
  EXPECT_TRUE(response.ResourceSchemas.empty());
  EXPECT_TRUE(response.FunctionDefinitions.empty());
  // The two errors for the broken schema appear once each, although the resource schemas were
  // already requested directly above.
  EXPECT_EQ(response.Diagnostics.size(), 2u);
}

TEST_F(ServerRequestsTest, GetProviderSchemaStopsAtABrokenProviderSchema) {
  auto provider = std::make_shared<TestProvider>();
  // TestProvider::Schema appends these to its response, so the error comes from the provider
  // itself and not from the validation of the schema.
  provider->schema_diagnostics.AddError("No Schema", "broken");
  provider->functions = {FactoryOf(NewSpec("fn"))};
  Server server(provider);

  GetProviderSchemaResponse response;
  server.GetProviderSchema(Ctx(), {}, &response);
  EXPECT_EQ(response.ServerCapabilities, server.ServerCapabilities());
  // The provider did fill in a schema along with its error; the response must not carry it.
  EXPECT_EQ(response.Provider, nullptr);
  EXPECT_TRUE(response.FunctionDefinitions.empty());
  EXPECT_THAT(Summaries(response.Diagnostics), ElementsAre("No Schema"));
  // A stronger check than the empty map: the provider was not even asked for its functions.
  EXPECT_EQ(provider->functions_calls, 0);
}

// --- Configuration ----------------------------------------------------------

ovsdk::Config EmptyConfig(std::string deprecation = "") {
  ovsdk::Config config;
  // An object type without attributes, with an empty map as its value. ValidatingProvider's
  // validators compare the type of the config they receive with this same Object({}).
  config.Raw = ovtypes::NewValue(ovtypes::Object({}), std::map<std::string, ovtypes::Value>{});
  // A non-empty message makes validation add a "Deprecated" warning with this text; the default
  // empty one adds nothing.
  config.Schema.DeprecationMessage = std::move(deprecation);
  return config;
}

TEST_F(ServerRequestsTest, ConfigureStoresTheProviderData) {
  auto provider = std::make_shared<TestProvider>();
  int round = 0;
  // Captures `round` by reference, so each call sees the loop's current value. The variable has to
  // outlive every ConfigureProvider call.
  provider->configure = [&round](const provider::ConfigureRequest& request,
                                 provider::ConfigureResponse* response) {
    EXPECT_EQ(request.OrvaneVersion, "1.9.0");
    // The data fields are untyped, and std::any_cast needs the exact stored type. Resource data is
    // therefore a std::string and data-source data an int, and the casts below must match.
    response->ResourceData = std::string("resources ") + std::to_string(round);
    response->DataSourceData = round;
  };
  Server server(provider);
  // Before the first configuration there is no data to hand out, so the value is empty.
  EXPECT_FALSE(server.ResourceConfigureData().has_value());

  const provider::ConfigureRequest request{.OrvaneVersion = "1.9.0",
                                           .ClientCapabilities = {.DeferralAllowed = true}};
  // Two rounds on one server show that configuring again replaces the stored data: after the
  // second call the resource data is "resources 2", not "resources 1".
  for (round = 1; round <= 2; ++round) {
    provider::ConfigureResponse response;
    server.ConfigureProvider(Ctx(), &request, &response);
    EXPECT_TRUE(response.Diagnostics.empty());
    EXPECT_EQ(std::any_cast<std::string>(server.ResourceConfigureData()),
              "resources " + std::to_string(round));
    EXPECT_EQ(std::any_cast<int>(server.DataSourceConfigureData()), round);
    // The callback leaves the ephemeral data unset, and the server does not fill it from the
    // resource or data-source data.
    EXPECT_FALSE(server.EphemeralResourceConfigureData().has_value());
    // The request allows deferral, but the callback asks for none; permission alone defers
    // nothing.
    EXPECT_FALSE(server.Deferred());
  }
  // Two records for each of the two rounds. A deferral would add a further record, as the next
  // test shows.
  EXPECT_THAT(Messages(), ElementsAre("Calling provider defined Provider Configure",
                                      "Called provider defined Provider Configure",
                                      "Calling provider defined Provider Configure",
                                      "Called provider defined Provider Configure"));
}

TEST_F(ServerRequestsTest, DeferralNeedsTheHostsPermission) {
  auto provider = std::make_shared<TestProvider>();
  // Always defers, whatever the request permits, so the outcome in each case depends on the
  // server's check of the request alone.
  provider->configure = [](const provider::ConfigureRequest&,
                           provider::ConfigureResponse* response) {
    response->ResourceData = 7;
    response->Deferred =
        provider::Deferred{.Reason = provider::DeferredReason::kProviderConfigUnknown};
  };

  struct Case {
    const char* name;
    // An empty optional is passed on as a null request pointer, which has to count as no
    // permission.
    std::optional<provider::ConfigureRequest> request;
    bool stored;
  };
  const std::vector<Case> cases = {
      {"absent request", std::nullopt, false},
      {"not allowed", provider::ConfigureRequest{}, false},
      {"allowed", provider::ConfigureRequest{.ClientCapabilities = {.DeferralAllowed = true}},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new server for each case, so that data stored in one case cannot affect another.
    Server server(provider);
    // The cases share the fixture's log, and the accepted case counts its records exactly, so the
    // earlier ones must go first.
    ClearRecords();
    provider::ConfigureResponse response;
    server.ConfigureProvider(Ctx(), c.request ? &*c.request : nullptr, &response);
    if (c.stored) {
      EXPECT_TRUE(response.Diagnostics.empty());
      EXPECT_EQ(server.Deferred(), response.Deferred);
      EXPECT_EQ(std::any_cast<int>(server.ResourceConfigureData()), 7);
      const std::vector<JsonRecord> records = Records();
      // The records of the call and of the return, then the debug record about the deferral at
      // index 2. Records() does not filter by module, so any other record would change this count.
      ASSERT_EQ(records.size(), 3u);
      EXPECT_EQ(records[2].at("@level"), "debug");
      EXPECT_EQ(records[2].at("@message"),
                "Provider has configured a deferred response, all associated resources and data "
                "sources will automatically return a deferred response.");
    } else {
      ASSERT_EQ(response.Diagnostics.size(), 1u);
      EXPECT_EQ(response.Diagnostics[0]->Summary(), "Invalid Deferred Provider Response");
      EXPECT_EQ(response.Diagnostics[0]->Detail(),
                "Provider configured a deferred response for all resources and data sources but "
                "the Orvane request did not indicate support for deferred actions. This is an "
                "issue with the provider and should be reported to the provider developers.");
      EXPECT_FALSE(server.Deferred());
      // A refused deferral stores nothing at all: the value 7 that the callback set is dropped
      // together with the deferral.
      EXPECT_FALSE(server.ResourceConfigureData().has_value());
    }
  }
}

// Implements both optional validation interfaces, so one request passes through the validator list
// and ValidateConfig, and their relative order can be checked.
class ValidatingProvider final : public TestProvider,
                                 public provider::ProviderWithConfigValidators,
                                 public provider::ProviderWithValidateConfig {
 public:
  class Validator final : public provider::ConfigValidator {
   public:
    explicit Validator(std::string name) : name_(std::move(name)) {}
    // Differs from the Markdown text on purpose of the check: the log is expected to show "first
    // check", so a server that logged the Markdown description would fail the test.
    std::string Description(const zestor::Context&) const override { return name_ + " check"; }
    std::string MarkdownDescription(const zestor::Context&) const override { return name_; }
    void ValidateProvider(const zestor::Context&, const provider::ValidateConfigRequest& request,
                          provider::ValidateConfigResponse* response) const override {
      // Runs inside the server's call and confirms that the config reaches each validator with its
      // type unchanged. A mismatch fails the running test.
      EXPECT_TRUE(request.Config.Raw.Type().Equal(ovtypes::Object({})));
      response->Diagnostics.AddWarning(name_, "from the validator");
    }

   private:
    std::string name_;
  };

  std::vector<provider::ConfigValidatorPtr> ConfigValidators(
      const zestor::Context&) const override {
    // The null entry in the middle must be skipped without a diagnostic or a log record, and
    // "second" must still run after it.
    return {std::make_shared<Validator>("first"), nullptr, std::make_shared<Validator>("second")};
  }
  void ValidateConfig(const zestor::Context&, const provider::ValidateConfigRequest&,
                      provider::ValidateConfigResponse* response) const override {
    // An error, where the validators only warn. The deprecation warning and the prepared config
    // are still expected after it.
    response->Diagnostics.AddError("Bad Config", "from ValidateConfig");
  }
};

TEST_F(ServerRequestsTest, ValidateProviderConfigRunsEveryCheckInOrder) {
  Server server(std::make_shared<ValidatingProvider>());
  const ValidateProviderConfigRequest request{.Config = EmptyConfig("use the other provider")};
  ValidateProviderConfigResponse response;
  server.ValidateProviderConfig(Ctx(), &request, &response);

  // Validators run first in list order, then ValidateConfig, and the deprecation message of the
  // schema comes last.
  EXPECT_THAT(Summaries(response.Diagnostics),
              ElementsAre("first", "second", "Bad Config", "Deprecated"));
  EXPECT_EQ(response.Diagnostics[3]->Severity(), diag::Severity::kWarning);
  EXPECT_EQ(response.Diagnostics[3]->Detail(), "use the other provider");
  ASSERT_TRUE(response.PreparedConfig);
  // The config is handed back unchanged even though validation reported an error.
  EXPECT_TRUE(response.PreparedConfig->Raw.Equal(request.Config->Raw));
  // Only the validator records carry a description field, so only they gain the " | first check"
  // or " | second check" ending.
  EXPECT_THAT(Messages("description"),
              ElementsAre("Provider implements ProviderWithConfigValidators",
                          "Calling provider defined ConfigValidator | first check",
                          "Called provider defined ConfigValidator | first check",
                          "Calling provider defined ConfigValidator | second check",
                          "Called provider defined ConfigValidator | second check",
                          "Provider implements ProviderWithValidateConfig",
                          "Calling provider defined Provider ValidateConfig",
                          "Called provider defined Provider ValidateConfig"));
}

TEST_F(ServerRequestsTest, ValidateProviderConfigOfThePlainProvider) {
  Server server(std::make_shared<TestProvider>());

  // One response goes through both calls: a null request and a request without a config. Neither
  // may write to it, so it must still be empty after the second.
  ValidateProviderConfigResponse untouched;
  server.ValidateProviderConfig(Ctx(), nullptr, &untouched);
  const ValidateProviderConfigRequest without_config;
  server.ValidateProviderConfig(Ctx(), &without_config, &untouched);
  EXPECT_FALSE(untouched.PreparedConfig);
  EXPECT_TRUE(untouched.Diagnostics.empty());

  const ValidateProviderConfigRequest request{.Config = EmptyConfig()};
  ValidateProviderConfigResponse response;
  server.ValidateProviderConfig(Ctx(), &request, &response);
  EXPECT_TRUE(response.Diagnostics.empty());
  ASSERT_TRUE(response.PreparedConfig);
  EXPECT_TRUE(response.PreparedConfig->Raw.Equal(request.Config->Raw));
  // The log covers all three requests. With neither optional interface implemented, there is no
  // provider-defined check to call and so nothing to record.
  EXPECT_THAT(Messages(), IsEmpty());
}

}  // namespace
}  // namespace fwserver
