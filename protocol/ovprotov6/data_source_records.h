// The request and response records of the data-source calls.
#pragma once

#include <optional>
#include <string>

#include "protocol/ovprotov6/deferred.h"
#include "protocol/ovprotov6/diagnostic.h"
#include "protocol/ovprotov6/dynamic_value.h"

namespace ovprotov6 {

struct ValidateDataResourceConfigRequest {
  std::string TypeName;
  std::optional<DynamicValue> Config;
};

struct ValidateDataResourceConfigResponse {
  // The member has the alias's own name, so the type is written with its namespace; unqualified,
  // the name would change meaning inside the struct, which C++ does not allow.
  ovprotov6::Diagnostics Diagnostics;
};

struct ReadDataSourceClientCapabilities {
  bool DeferralAllowed = false;
};

struct ReadDataSourceRequest {
  std::string TypeName;
  std::optional<DynamicValue> Config;
  std::optional<DynamicValue> ProviderMeta;
  // Absent is a different state from present with DeferralAllowed false, so test for presence
  // before reading it.
  std::optional<ReadDataSourceClientCapabilities> ClientCapabilities;
};

struct ReadDataSourceResponse {
  std::optional<DynamicValue> State;
  ovprotov6::Diagnostics Diagnostics;
  std::optional<ovprotov6::Deferred> Deferred;
};

}  // namespace ovprotov6
