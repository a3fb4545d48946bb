// Test support for the bridge tests: request contexts with the protocol's
// loggers writing into memory, and bridge servers over test providers.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

// The framework server's test support relies on these being included first.
#include "framework/provider/data_source.h"
#include "framework/provider/ephemeral_resource.h"
#include "framework/provider/resource.h"

#include "common/environment.h"
#include "framework/internal/fwserver/server_test_support.h"
#include "framework/internal/proto6server/server.h"
#include "logging/output.h"
#include "logging/ovsdklog/logger_opts.h"
#include "protocol/internal/logging/protocol_context.h"
#include "protocol/ovprotov6/dynamic_value.h"

namespace proto6server::testing {

using fwserver::testing::FactoryOf;
using fwserver::testing::NewSpec;
using fwserver::testing::TestProvider;

class BridgeTest : public ::testing::Test {
 protected:
  // A context as the protocol server hands it down: protocol loggers, no
  // framework subsystem yet.
  zestor::Context Ctx() {
    ovsdklog::Options sdk = {ovsdklog::WithOutput(output_)};
    return protocol_logging::InitContext(zestor::Context(), sdk, sdk, env_);
  }

  std::unique_ptr<Server> NewServer(std::shared_ptr<const provider::Provider> provider) {
    return std::make_unique<Server>(std::move(provider), env_);
  }

  zestor::MapEnvironment env_;
  std::shared_ptr<logging::MemoryOutput> output_ = std::make_shared<logging::MemoryOutput>();
};

inline ovprotov6::DynamicValue MsgPack(std::string bytes) {
  return ovprotov6::DynamicValue{.MsgPack = std::move(bytes), .JSON = std::nullopt};
}

inline ovprotov6::DynamicValue Json(std::string text) {
  return ovprotov6::DynamicValue{.MsgPack = std::nullopt, .JSON = std::move(text)};
}

// The summaries of the present diagnostics, in order.
inline std::vector<std::string> Summaries(const ovprotov6::Diagnostics& diagnostics) {
  std::vector<std::string> summaries;
  for (const auto& diagnostic : diagnostics) {
    if (diagnostic) summaries.push_back(diagnostic->Summary);
  }
  return summaries;
}

}  // namespace proto6server::testing
