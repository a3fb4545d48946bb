// Test support: downstream ProviderServers whose every operation is a
// replaceable function. An operation without one answers the empty response.
#pragma once

#include <functional>

#include "protocol/ovprotov6/provider_server.h"

namespace ov6server::testing {

// Gives the class a field on_Name and an override Name that forwards to it: StopProvider yields
// on_StopProvider and StopProvider(). An unset std::function tests false, so the call succeeds
// with a default-constructed response. The field is read without a lock, so assign it before calls
// start on other threads.
#define OV6SERVER_FAKE_OPERATION(Name)                                                      \
  std::function<zestor::Result<ovprotov6::Name##Response>(const zestor::Context&,           \
                                                          const ovprotov6::Name##Request&)> \
      on_##Name;                                                                            \
  zestor::Result<ovprotov6::Name##Response> Name(                                           \
      const zestor::Context& ctx, const ovprotov6::Name##Request& request) override {       \
    if (on_##Name) return on_##Name(ctx, request);                                          \
    return ovprotov6::Name##Response{};                                                     \
  }

// The operations both fakes share, kept in one list so they cannot drift apart. It expands inside
// a class body, which is why the two macros are undefined only after the last class.
#define OV6SERVER_FAKE_PROVIDER_OPERATIONS             \
  OV6SERVER_FAKE_OPERATION(ApplyResourceChange)        \
  OV6SERVER_FAKE_OPERATION(CallFunction)               \
  OV6SERVER_FAKE_OPERATION(ConfigureProvider)          \
  OV6SERVER_FAKE_OPERATION(GetFunctions)               \
  OV6SERVER_FAKE_OPERATION(GetMetadata)                \
  OV6SERVER_FAKE_OPERATION(GetProviderSchema)          \
  OV6SERVER_FAKE_OPERATION(ImportResourceState)        \
  OV6SERVER_FAKE_OPERATION(MoveResourceState)          \
  OV6SERVER_FAKE_OPERATION(PlanResourceChange)         \
  OV6SERVER_FAKE_OPERATION(ReadDataSource)             \
  OV6SERVER_FAKE_OPERATION(ReadResource)               \
  OV6SERVER_FAKE_OPERATION(StopProvider)               \
  OV6SERVER_FAKE_OPERATION(UpgradeResourceState)       \
  OV6SERVER_FAKE_OPERATION(ValidateDataResourceConfig) \
  OV6SERVER_FAKE_OPERATION(ValidateProviderConfig)     \
  OV6SERVER_FAKE_OPERATION(ValidateResourceConfig)

// A downstream with the ephemeral-resource operations.
class FakeProviderServer final : public ovprotov6::ProviderServerWithEphemeralResources {
 public:
  // Expanded under `public:` so that tests can assign the on_ fields directly.
  OV6SERVER_FAKE_PROVIDER_OPERATIONS
  OV6SERVER_FAKE_OPERATION(CloseEphemeralResource)
  OV6SERVER_FAKE_OPERATION(OpenEphemeralResource)
  OV6SERVER_FAKE_OPERATION(RenewEphemeralResource)
  OV6SERVER_FAKE_OPERATION(ValidateEphemeralResourceConfig)
};

// A downstream that offers only the sixteen operations of ProviderServer.
class FakeBasicProviderServer final : public ovprotov6::ProviderServer {
 public:
  // Has no on_OpenEphemeralResource or its three siblings, so it stands for a downstream that
  // lacks those operations rather than one that answers them with empty responses.
  OV6SERVER_FAKE_PROVIDER_OPERATIONS
};

#undef OV6SERVER_FAKE_PROVIDER_OPERATIONS
#undef OV6SERVER_FAKE_OPERATION

}  // namespace ov6server::testing
