// The once-only provider caches of Server: what they ask, how often, what
// they log, and that concurrent first requests ask the provider once.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "framework/diag/error_diagnostic.h"
#include "framework/internal/fwserver/server.h"
#include "framework/internal/fwserver/server_test_support.h"
#include "framework/provider/provider_with_ephemeral_resources.h"
#include "framework/provider/provider_with_meta_schema.h"

namespace fwserver {
namespace {

using ::testing::ElementsAre;
using testing::FactoryOf;
using testing::NewSpec;
using testing::TestProvider;

// A provider with the meta schema extension. The counter is mutable because MetaSchema is const,
// and atomic because tests may call it from several threads.
class MetaSchemaProvider final : public TestProvider, public provider::ProviderWithMetaSchema {
 public:
  mutable std::atomic<int> meta_schema_calls{0};
  schema::Schema meta_schema;
  void MetaSchema(const zestor::Context&, const provider::MetaSchemaRequest&,
                  provider::MetaSchemaResponse* response) const override {
    ++meta_schema_calls;
    Pause();
    // Copied, not moved, so the fixture could answer again and a second call would show up in the
    // counter alone.
    response->Schema = meta_schema;
    // The warning lets a test see that diagnostics are cached together with the schema.
    response->Diagnostics.AddWarning("meta warning", "detail");
  }
};

// A provider with the ephemeral resources extension, which counts how often its factories are
// asked for. With the list left empty, the call and its trace records still take place.
class EphemeralProvider final : public TestProvider,
                                public provider::ProviderWithEphemeralResources {
 public:
  mutable std::atomic<int> ephemeral_calls{0};
  std::vector<provider::EphemeralResourceFactory> ephemeral_resources;
  std::vector<provider::EphemeralResourceFactory> EphemeralResources(
      const zestor::Context&) const override {
    ++ephemeral_calls;
    Pause();
    return ephemeral_resources;
  }
};

class ServerCachesTest : public testing::ServerLogTest {};

// The second call logs only its lock record, since it returns the cached name before reaching the
// provider. That gives three records for the first call and one for the second.
TEST_F(ServerCachesTest, TypeNameIsAskedOnceAndLogged) {
  auto provider = std::make_shared<TestProvider>();
  Server server(provider);
  EXPECT_EQ(server.ProviderTypeName(Ctx()), "test");
  EXPECT_EQ(server.ProviderTypeName(Ctx()), "test");
  EXPECT_EQ(provider->metadata_calls, 1);
  EXPECT_THAT(
      Messages(),
      ElementsAre("Checking ProviderTypeName lock", "Calling provider defined Provider Metadata",
                  "Called provider defined Provider Metadata", "Checking ProviderTypeName lock"));
}

// An empty name cannot be told from an unfilled cache, so two lookups make two provider calls.
TEST_F(ServerCachesTest, EmptyTypeNameIsAskedAgain) {
  auto provider = std::make_shared<TestProvider>();
  provider->type_name = "";
  Server server(provider);
  EXPECT_EQ(server.ProviderTypeName(Ctx()), "");
  EXPECT_EQ(server.ProviderTypeName(Ctx()), "");
  EXPECT_EQ(provider->metadata_calls, 2);
}

// The provider reports one error itself, and the null attribute "Bad" leads to two more from the
// schema's implementation check. All three must come back in that order from the first call and
// from the cache.
TEST_F(ServerCachesTest, ProviderSchemaIsAskedOnceAndErrorsAreKept) {
  auto provider = std::make_shared<TestProvider>();
  provider->schema.Description = "the provider";
  provider->schema.Attributes["Bad"] = nullptr;
  provider->schema_diagnostics.AddError("Schema Broken", "provider said so");
  Server server(provider);

  // Round 0 fills the cache and round 1 reads it; the expectations are the same for both.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    auto [schema, diagnostics] = server.ProviderSchema(Ctx());
    ASSERT_NE(schema, nullptr);
    EXPECT_EQ(schema->Description, "the provider");
    ASSERT_EQ(diagnostics.size(), 3u);
    EXPECT_EQ(diagnostics[0]->Summary(), "Schema Broken");
    EXPECT_EQ(diagnostics[1]->Summary(), "Invalid Schema Implementation");
    EXPECT_EQ(diagnostics[2]->Summary(), "Invalid Schema Implementation");
  }
  EXPECT_EQ(provider->schema_calls, 1);
  EXPECT_THAT(
      Messages(),
      ElementsAre("Checking ProviderSchema lock", "Calling provider defined Provider Schema",
                  "Called provider defined Provider Schema", "Checking ProviderSchema lock"));
}

// The server wraps whatever the provider answers, so even a schema that nobody filled in comes
// back as a non-null pointer.
TEST_F(ServerCachesTest, EmptyProviderSchemaHasNoDiagnostics) {
  Server server(std::make_shared<TestProvider>());
  auto [schema, diagnostics] = server.ProviderSchema(Ctx());
  ASSERT_NE(schema, nullptr);
  EXPECT_EQ(schema->GetVersion(), 0);
  EXPECT_TRUE(schema->Attributes.empty());
  EXPECT_TRUE(schema->Blocks.empty());
  EXPECT_TRUE(diagnostics.empty());
}

// The null pointer here means "not offered". No record is expected because the method returns
// before its first trace.
TEST_F(ServerCachesTest, MetaSchemaWithoutTheExtensionIsAbsentAndSilent) {
  Server server(std::make_shared<TestProvider>());
  auto [schema, diagnostics] = server.ProviderMetaSchema(Ctx());
  EXPECT_EQ(schema, nullptr);
  EXPECT_TRUE(diagnostics.empty());
  EXPECT_TRUE(Messages().empty());
}

// The first round logs four records and the second two: the extension is looked up and the lock
// taken each time, but the provider is called once.
TEST_F(ServerCachesTest, MetaSchemaIsAskedOnce) {
  auto provider = std::make_shared<MetaSchemaProvider>();
  provider->meta_schema.Description = "meta";
  Server server(provider);
  for (int round = 0; round < 2; ++round) {
    auto [schema, diagnostics] = server.ProviderMetaSchema(Ctx());
    ASSERT_NE(schema, nullptr);
    EXPECT_EQ(schema->Description, "meta");
    ASSERT_EQ(diagnostics.size(), 1u);
    EXPECT_EQ(diagnostics[0]->Severity(), diag::Severity::kWarning);
  }
  EXPECT_EQ(provider->meta_schema_calls, 1);
  EXPECT_THAT(Messages(), ElementsAre("Provider implements ProviderWithMetaSchema",
                                      "Checking ProviderMetaSchema lock",
                                      "Calling provider defined Provider MetaSchema",
                                      "Called provider defined Provider MetaSchema",
                                      "Provider implements ProviderWithMetaSchema",
                                      "Checking ProviderMetaSchema lock"));
}

// Each factory cache takes its own lock first and then asks for the type name. Only the first of
// them reaches the provider's Metadata; the later ones find the name cached. The repeated
// ResourceFuncs call returns early, so it adds a single lock record and no type name lookup: 6 + 4
// + 4 + 1 = 15 records.
TEST_F(ServerCachesTest, FactoryCachesAskForTheTypeNameInsideTheirLock) {
  auto provider = std::make_shared<EphemeralProvider>();
  Server server(provider);
  server.ResourceFuncs(Ctx());
  server.DataSourceFuncs(Ctx());
  server.EphemeralResourceFuncs(Ctx());
  server.ResourceFuncs(Ctx());
  EXPECT_EQ(provider->metadata_calls, 1);
  EXPECT_EQ(provider->resources_calls, 1);
  EXPECT_EQ(provider->data_sources_calls, 1);
  EXPECT_EQ(provider->ephemeral_calls, 1);
  EXPECT_THAT(
      Messages(),
      ElementsAre(
          "Checking ResourceTypes lock", "Checking ProviderTypeName lock",
          "Calling provider defined Provider Metadata", "Called provider defined Provider Metadata",
          "Calling provider defined Provider Resources",
          "Called provider defined Provider Resources", "Checking DataSourceTypes lock",
          "Checking ProviderTypeName lock", "Calling provider defined Provider DataSources",
          "Called provider defined Provider DataSources", "Checking EphemeralResourceFuncs lock",
          "Checking ProviderTypeName lock", "Calling provider defined Provider EphemeralResources",
          "Called provider defined Provider EphemeralResources", "Checking ResourceTypes lock"));
}

// The type name is looked up before the extension matters, so Metadata is called although there is
// nothing to register. The factory map is empty but not null.
TEST_F(ServerCachesTest, EphemeralCacheWithoutTheExtensionStillAsksForTheTypeName) {
  auto provider = std::make_shared<TestProvider>();
  Server server(provider);
  auto [funcs, diagnostics] = server.EphemeralResourceFuncs(Ctx());
  ASSERT_NE(funcs, nullptr);
  EXPECT_TRUE(funcs->empty());
  EXPECT_TRUE(diagnostics.empty());
  EXPECT_EQ(provider->metadata_calls, 1);
  EXPECT_THAT(Messages(),
              ElementsAre("Checking EphemeralResourceFuncs lock", "Checking ProviderTypeName lock",
                          "Calling provider defined Provider Metadata",
                          "Called provider defined Provider Metadata"));
}

TEST(ServerCapabilitiesTest, AllTrue) {
  Server server(std::make_shared<TestProvider>());
  // The extra parentheses keep the commas of the braced initializer from being read as macro
  // argument separators.
  EXPECT_EQ(server.ServerCapabilities(), (ServerCapabilities{.GetProviderSchemaOptional = true,
                                                             .MoveResourceState = true,
                                                             .PlanDestroy = true}));
}

// Many first requests at once, of every cache, on fresh servers with a slow
// provider: each cache asks the provider once, and the nested type-name
// lookups inside the factory caches neither deadlock nor ask again.
TEST(ServerConcurrencyTest, ConcurrentFirstRequestsAskTheProviderOnce) {
  // Each round starts 8 operations times 6 threads, 48 threads in all, against a fresh server. A
  // used server would have its caches filled and prove nothing about first requests.
  constexpr int kRounds = 3;
  constexpr int kThreadsPerOperation = 6;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE(round);
    auto provider = std::make_shared<MetaSchemaProvider>();
    provider->slow = true;
    auto spec = NewSpec("echo");
    provider->functions = {FactoryOf(spec)};
    provider->resources = {[] { return std::make_unique<testing::TestResource>("thing"); }};
    provider->data_sources = {[] { return std::make_unique<testing::TestDataSource>("info"); }};
    Server server(provider);

    // The operations capture the server by reference, which holds because the threads are joined
    // before the round ends. They pass an empty context, as this test looks at call counts and not
    // at log records.
    const std::vector<std::function<void()>> operations = {
        [&] { EXPECT_EQ(server.ProviderTypeName(zestor::Context()), "test"); },
        [&] { EXPECT_NE(server.ProviderSchema(zestor::Context()).first, nullptr); },
        [&] { EXPECT_NE(server.ProviderMetaSchema(zestor::Context()).first, nullptr); },
        [&] { EXPECT_EQ(server.FunctionFuncs(zestor::Context()).first->size(), 1u); },
        [&] { EXPECT_EQ(server.ResourceFuncs(zestor::Context()).first->size(), 1u); },
        [&] { EXPECT_EQ(server.DataSourceFuncs(zestor::Context()).first->size(), 1u); },
        [&] { EXPECT_TRUE(server.EphemeralResourceFuncs(zestor::Context()).first->empty()); },
        [&] { EXPECT_FALSE(server.FunctionDefinition(zestor::Context(), "echo").second); },
    };
    // Holds the threads back until all of them exist. Without it the early ones could fill the
    // caches before the later ones start.
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (const auto& operation : operations) {
      for (int i = 0; i < kThreadsPerOperation; ++i) {
        // The reference to the operation stays valid: the vector is const and outlives the
        // threads.
        threads.emplace_back([&go, &operation] {
          while (!go.load()) std::this_thread::yield();
          operation();
        });
      }
    }
    go = true;
    // The counts below are final only once every thread has finished.
    for (std::thread& thread : threads) thread.join();

    // The name is wanted by the direct lookups and also by the factory caches, yet one call has to
    // serve them all.
    EXPECT_EQ(provider->metadata_calls, 1);
    EXPECT_EQ(provider->schema_calls, 1);
    EXPECT_EQ(provider->meta_schema_calls, 1);
    EXPECT_EQ(provider->functions_calls, 1);
    EXPECT_EQ(provider->resources_calls, 1);
    EXPECT_EQ(provider->data_sources_calls, 1);
    // Registration asks each function for its name once.
    EXPECT_EQ(spec->metadata_calls, 1);
    // Concurrent first definition lookups may each ask; later ones hit the
    // cache and ask nothing more.
    const int definition_calls = spec->definition_calls;
    // At least one thread must have asked, and at most the six that ran FunctionDefinition can
    // have.
    EXPECT_GE(definition_calls, 1);
    EXPECT_LE(definition_calls, kThreadsPerOperation);
    EXPECT_FALSE(server.FunctionDefinition(zestor::Context(), "echo").second);
    // The lookup just above must leave the count where it was, which shows that the definition is
    // now cached.
    EXPECT_EQ(spec->definition_calls, definition_calls);
  }
}

// A door a provider call waits at until the test opens it.
class Gate {
 public:
  // Reports the arrival first and then waits, so WaitEntered can return while the caller is still
  // held here. The predicate covers spurious wakeups, and a gate that is already open lets the
  // caller straight through.
  void Pass() {
    std::unique_lock lock(mutex_);
    entered_ = true;
    // Both kinds of waiter share one condition variable, so waking a single thread could pick the
    // wrong one.
    changed_.notify_all();
    changed_.wait(lock, [this] { return open_; });
  }
  bool WaitEntered() {
    std::unique_lock lock(mutex_);
    // The time limit turns a call that never arrives into a false result instead of a hanging
    // test.
    return changed_.wait_for(lock, std::chrono::seconds(30), [this] { return entered_; });
  }
  void Open() {
    std::lock_guard lock(mutex_);
    // Nothing closes the gate again, so later calls pass without waiting.
    open_ = true;
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool entered_ = false;
  bool open_ = false;
};

// Stops the provider's Schema call at a gate, and with it the thread that holds the server's
// provider schema lock.
class GatedSchemaProvider final : public TestProvider {
 public:
  // Mutable because Schema is const, while passing the gate locks a mutex and changes its state.
  mutable Gate schema_gate;
  void Schema(const zestor::Context& ctx, const provider::SchemaRequest& request,
              provider::SchemaResponse* response) const override {
    schema_gate.Pass();
    // The base class does the answering, and only after the gate has opened.
    TestProvider::Schema(ctx, request, response);
  }
};

// A function whose Definition waits at a gate.
class GatedDefinitionFunction final : public function::Function {
 public:
  // The gate is borrowed, not owned. It must outlive each object that the factory makes from it.
  explicit GatedDefinitionFunction(Gate* gate) : gate_(gate) {}
  void Metadata(const zestor::Context&, const function::MetadataRequest&,
                function::MetadataResponse* response) const override {
    // The name is given without waiting at the gate. Registration needs it, so a gate here would
    // hold up the lookup of every other function as well.
    response->Name = "gated";
  }
  void Definition(const zestor::Context&, const function::DefinitionRequest&,
                  function::DefinitionResponse* response) const override {
    gate_->Pass();
    response->Definition = testing::SimpleDefinition();
  }
  // Nothing to do, since the test looks up the definition but does not run the function.
  void Run(const zestor::Context&, const function::RunRequest&,
           function::RunResponse*) const override {}

 private:
  Gate* gate_;
};

// Each cache has a lock of its own, and the definitions cache is not held
// while a function is asked for its definition: with one provider call
// stuck in the provider schema and one in a function's Definition, the
// other caches and a cached definition are still served.
TEST(ServerConcurrencyTest, AProviderCallInProgressHoldsUpNoOtherCache) {
  auto provider = std::make_shared<GatedSchemaProvider>();
  // Declared before the server and the threads, so it is still there for any function object that
  // uses it.
  Gate definition_gate;
  auto echo = NewSpec("echo");
  provider->functions = {FactoryOf(echo), [&definition_gate] {
                           return std::make_unique<GatedDefinitionFunction>(&definition_gate);
                         }};
  Server server(provider);
  // Fills the factory and definition caches for "echo" before anything is held at a gate. The
  // lookup further down can then be served from the cache.
  ASSERT_FALSE(server.FunctionDefinition(zestor::Context(), "echo").second);

  std::thread schema_thread([&] { server.ProviderSchema(zestor::Context()); });
  std::thread definition_thread([&] { server.FunctionDefinition(zestor::Context(), "gated"); });
  // Both calls must be known to be stuck before the other caches are tried, or the test could pass
  // without any overlap.
  const bool both_entered = provider->schema_gate.WaitEntered() && definition_gate.WaitEntered();
  // An expectation, not an assertion: leaving the test here would destroy joinable threads, which
  // ends the process, and would leave the gates shut.
  EXPECT_TRUE(both_entered);

  // Run on a thread of its own so that a blocked lookup can be noticed by timeout. The explicit
  // launch policy matters, because a deferred task would not start and wait_for would never report
  // it ready.
  std::future<void> others = std::async(std::launch::async, [&] {
    EXPECT_FALSE(server.FunctionDefinition(zestor::Context(), "echo").second);
    // Two factories are registered, "echo" and "gated".
    EXPECT_EQ(server.FunctionFuncs(zestor::Context()).first->size(), 2u);
    EXPECT_EQ(server.ProviderTypeName(zestor::Context()), "test");
    EXPECT_TRUE(server.ResourceFuncs(zestor::Context()).first->empty());
  });
  const bool served = others.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
  EXPECT_TRUE(served) << "a cache waited for an unrelated provider call";

  // The gates open even if the lookups were not served in time. The joins and the wait below would
  // otherwise never return.
  provider->schema_gate.Open();
  definition_gate.Open();
  schema_thread.join();
  definition_thread.join();
  others.wait();
  EXPECT_EQ(provider->schema_calls, 1);
  // The one call is the lookup made before the threads started; the lookup made during the
  // blockage came from the cache.
  EXPECT_EQ(echo->definition_calls, 1);
}

}  // namespace
}  // namespace fwserver
