// Test-only providers and functions for the framework server tests, and a
// fixture that captures the framework's log records.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "common/environment.h"
#include "framework/function/bool_return.h"
#include "framework/function/definition.h"
#include "framework/function/function.h"
#include "framework/function/string_parameter.h"
#include "framework/internal/logging/framework_context.h"
#include "framework/provider/provider_with_functions.h"
#include "logging/ovsdklog/testing/json_records.h"
#include "protocol/internal/logging/protocol_context.h"

namespace fwserver::testing {

using ovsdklog::testing::JsonRecord;

// What one test function does. Shared by every object its factory makes, so
// the counters see all of them.
struct FunctionSpec {
  // Metadata reports this text unchanged, so an empty name is how a test gets a function without
  // one.
  std::string name;
  function::Definition definition;
  // Appended to the response after the definition, so a test can have both a definition and its
  // errors in the same answer.
  diag::Diagnostics definition_diagnostics;
  // When left empty, Run returns without touching the response.
  std::function<void(const zestor::Context&, const function::RunRequest&, function::RunResponse*)>
      run;
  // The counters are mutable because factories and functions hold the spec through a pointer to
  // const, and atomic because requests on several threads may count at once.
  mutable std::atomic<int> metadata_calls{0};
  mutable std::atomic<int> definition_calls{0};
  mutable std::atomic<int> objects_made{0};
};

// A valid definition: one string parameter, a boolean result.
inline function::Definition SimpleDefinition() {
  function::Definition definition;
  definition.Parameters.push_back(function::StringParameter{.Name = "input"});
  definition.Return = function::BoolReturn{};
  definition.Summary = "test function";
  return definition;
}

// Holds nothing but the shared spec and reads it at call time, so a change a test makes to the
// spec also shows in objects that already exist. Such changes must not overlap a running call, as
// only the counters are atomic.
class TestFunction final : public function::Function {
 public:
  explicit TestFunction(std::shared_ptr<const FunctionSpec> spec) : spec_(std::move(spec)) {}
  void Metadata(const zestor::Context&, const function::MetadataRequest&,
                function::MetadataResponse* response) const override {
    ++spec_->metadata_calls;
    response->Name = spec_->name;
  }
  void Definition(const zestor::Context&, const function::DefinitionRequest&,
                  function::DefinitionResponse* response) const override {
    ++spec_->definition_calls;
    response->Definition = spec_->definition;
    // Appending keeps whatever diagnostics the response already holds, where assigning would drop
    // them.
    response->Diagnostics.Append(spec_->definition_diagnostics);
  }
  void Run(const zestor::Context& ctx, const function::RunRequest& request,
           function::RunResponse* response) const override {
    // The check is needed because calling an empty std::function throws std::bad_function_call.
    if (spec_->run) spec_->run(ctx, request, response);
  }
  std::string TypeName() const override { return "testing.TestFunction"; }

 private:
  std::shared_ptr<const FunctionSpec> spec_;
};

// Returns a pointer to non-const so the test can still set `run` or the diagnostics, while
// FactoryOf takes the same spec as const. The spec travels by pointer because its atomic counters
// make it impossible to copy.
inline std::shared_ptr<FunctionSpec> NewSpec(std::string name,
                                             function::Definition definition = SimpleDefinition()) {
  auto spec = std::make_shared<FunctionSpec>();
  spec->name = std::move(name);
  spec->definition = std::move(definition);
  return spec;
}

// The lambda owns a share of the spec, so the spec lives as long as some copy of the factory does,
// even after the test drops its own pointer. Copies of the factory add to the same counters.
inline function::FunctionFactory FactoryOf(std::shared_ptr<const FunctionSpec> spec) {
  return [spec]() -> std::unique_ptr<function::Function> {
    // Counts calls of the factory, not distinct names: asking one factory for two objects gives 2,
    // which shows whether a cache makes objects more often than expected.
    ++spec->objects_made;
    return std::make_unique<TestFunction>(spec);
  };
}

// A resource, data source or ephemeral resource named by a fixed text.
template <typename Base, typename MetadataRequest, typename MetadataResponse,
          typename SchemaRequest, typename SchemaResponse>
class NamedType final : public Base {
 public:
  // Without a schema argument the type answers with a default-made schema.
  explicit NamedType(std::string name, schema::Schema schema = {})
      : name_(std::move(name)), schema_(std::move(schema)) {}
  void Metadata(const zestor::Context&, const MetadataRequest& request,
                MetadataResponse* response) const override {
    // With provider type "test" and name "thing" this gives "test_thing". An empty name gives ""
    // and not "test_", so a test can reach the empty-name branch of a registration.
    response->TypeName = name_.empty() ? "" : request.ProviderTypeName + "_" + name_;
  }
  void Schema(const zestor::Context&, const SchemaRequest&,
              SchemaResponse* response) const override {
    response->Schema = schema_;
  }
  // The text is the same for resources, data sources and ephemeral resources, so a message built
  // from it does not tell them apart.
  std::string TypeName() const override { return "testing.NamedType"; }

 private:
  std::string name_;
  schema::Schema schema_;
};

using TestResource = NamedType<provider::Resource, provider::ResourceMetadataRequest,
                               provider::ResourceMetadataResponse, provider::ResourceSchemaRequest,
                               provider::ResourceSchemaResponse>;
using TestDataSource =
    NamedType<provider::DataSource, provider::DataSourceMetadataRequest,
              provider::DataSourceMetadataResponse, provider::DataSourceSchemaRequest,
              provider::DataSourceSchemaResponse>;
using TestEphemeralResource =
    NamedType<provider::EphemeralResource, provider::EphemeralResourceMetadataRequest,
              provider::EphemeralResourceMetadataResponse, provider::EphemeralResourceSchemaRequest,
              provider::EphemeralResourceSchemaResponse>;

// A provider whose answers are set by the test and whose calls are counted.
// `slow` makes every provider call take a little while, so concurrent first
// requests overlap.
class TestProvider : public provider::ProviderWithFunctions {
 public:
  std::string type_name = "test";
  schema::Schema schema;
  // Added to each Schema answer next to the schema itself, so errors do not suppress the schema.
  diag::Diagnostics schema_diagnostics;
  // A null factory may be put in this list or the two below it; the provider hands them out
  // unchecked.
  std::vector<function::FunctionFactory> functions;
  std::vector<provider::ResourceFactory> resources;
  std::vector<provider::DataSourceFactory> data_sources;
  // Optional: when empty, Configure only counts the call and leaves the response alone.
  std::function<void(const provider::ConfigureRequest&, provider::ConfigureResponse*)> configure;
  // A plain bool that concurrent calls read without a lock, so set it, like the other non-atomic
  // members, before the first request starts.
  bool slow = false;

  // Mutable since the overriding methods are const, and atomic since calls may overlap.
  mutable std::atomic<int> metadata_calls{0};
  mutable std::atomic<int> schema_calls{0};
  mutable std::atomic<int> functions_calls{0};
  mutable std::atomic<int> resources_calls{0};
  mutable std::atomic<int> data_sources_calls{0};
  mutable std::atomic<int> configure_calls{0};

  // Does not go through Pause, so `slow` has no effect on this call.
  void Configure(const zestor::Context&, const provider::ConfigureRequest& request,
                 provider::ConfigureResponse* response) const override {
    ++configure_calls;
    if (configure) configure(request, response);
  }
  std::vector<provider::DataSourceFactory> DataSources(const zestor::Context&) const override {
    // Counting comes before the pause, so a second caller that arrives during the wait is already
    // visible in the count. The other pausing methods keep the same order.
    ++data_sources_calls;
    Pause();
    return data_sources;
  }
  void Metadata(const zestor::Context&, const provider::MetadataRequest&,
                provider::MetadataResponse* response) const override {
    ++metadata_calls;
    Pause();
    response->TypeName = type_name;
    response->Version = "1.0";
  }
  std::vector<provider::ResourceFactory> Resources(const zestor::Context&) const override {
    ++resources_calls;
    Pause();
    return resources;
  }
  void Schema(const zestor::Context&, const provider::SchemaRequest&,
              provider::SchemaResponse* response) const override {
    ++schema_calls;
    Pause();
    response->Schema = schema;
    response->Diagnostics.Append(schema_diagnostics);
  }
  std::vector<function::FunctionFactory> Functions(const zestor::Context&) const override {
    ++functions_calls;
    Pause();
    return functions;
  }

 protected:
  // Waits 20 ms when `slow` is set. A cache that lets two first requests through at once then
  // shows a count of 2, where without the wait the first might finish before the second starts.
  void Pause() const {
    if (slow) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
};

// A fixture whose contexts write the framework's records into memory.
class ServerLogTest : public ::testing::Test {
 protected:
  // The protocol context comes first because the framework subsystem is built on what it puts into
  // the context. Both option arguments name output_, so the records end up in one buffer. Set
  // level variables in env_ before calling this, since they are read while the context is made.
  zestor::Context Ctx() {
    ovsdklog::Options sdk = {ovsdklog::WithOutput(output_)};
    zestor::Context ctx = protocol_logging::InitContext(zestor::Context(), sdk, sdk, env_);
    return framework_logging::InitContext(ctx, env_);
  }
  // Parses everything written since the last ClearRecords, from every context made by this fixture
  // and not just the latest.
  std::vector<JsonRecord> Records() {
    auto records = ovsdklog::testing::ParseRecords(output_->Contents());
    // EXPECT is used because ASSERT can't be used in a function that returns a value. Unparsable
    // output marks the test as failed, and the empty list returned below lets the caller go on.
    EXPECT_TRUE(records.has_value()) << output_->Contents();
    return records.value_or(std::vector<JsonRecord>{});
  }
  // The "@message" of every framework record, in order; with `key`, the
  // value of that field is appended after " | " when present.
  std::vector<std::string> Messages(const std::string& key = "") {
    std::vector<std::string> messages;
    for (const JsonRecord& record : Records()) {
      auto module = record.find("@module");
      // Drops records of other modules, such as the protocol's, and those without a module field.
      if (module == record.end() || module->second != "sdk.framework") continue;
      std::string message = record.at("@message");
      // With key "ov_function_name", a record "Found function" for "between" becomes "Found
      // function | between". A record without that field keeps its bare message, so a missing
      // field shows up in a comparison.
      if (!key.empty() && record.contains(key)) message += " | " + record.at(key);
      messages.push_back(std::move(message));
    }
    return messages;
  }
  // Empties the buffer without replacing it, so contexts made earlier keep writing to the one that
  // Records reads.
  void ClearRecords() { output_->Clear(); }

  zestor::MapEnvironment env_;
  std::shared_ptr<logging::MemoryOutput> output_ = std::make_shared<logging::MemoryOutput>();
};

}  // namespace fwserver::testing
