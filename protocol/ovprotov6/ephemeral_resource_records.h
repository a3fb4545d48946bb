// The request and response records of the ephemeral-resource calls.
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "protocol/ovprotov6/deferred.h"
#include "protocol/ovprotov6/diagnostic.h"
#include "protocol/ovprotov6/dynamic_value.h"

namespace ovprotov6 {

// A point in time; the zero point (the epoch) means "none" on the wire.
using Timestamp = std::chrono::system_clock::time_point;

struct ValidateEphemeralResourceConfigRequest {
  std::string TypeName;
  std::optional<DynamicValue> Config;
};

struct ValidateEphemeralResourceConfigResponse {
  ovprotov6::Diagnostics Diagnostics;
};

struct OpenEphemeralResourceClientCapabilities {
  bool DeferralAllowed = false;
};

struct OpenEphemeralResourceRequest {
  std::string TypeName;
  std::optional<DynamicValue> Config;
  std::optional<OpenEphemeralResourceClientCapabilities> ClientCapabilities;
};

struct OpenEphemeralResourceResponse {
  ovprotov6::Diagnostics Diagnostics;
  // Starts at the epoch, so a response that leaves it alone carries no renewal time.
  Timestamp RenewAt{};
  std::optional<DynamicValue> Result;
  // Bytes held in a string, where absent and present but empty are different states. The matching
  // wire field is listed as "optional" in the descriptor test, so the difference can be carried
  // there too.
  std::optional<std::string> Private;
  // The namespace is spelled out because the member takes the type's own name within this struct.
  std::optional<ovprotov6::Deferred> Deferred;
};

struct RenewEphemeralResourceRequest {
  std::string TypeName;
  std::optional<std::string> Private;
};

struct RenewEphemeralResourceResponse {
  ovprotov6::Diagnostics Diagnostics;
  Timestamp RenewAt{};
  // Absent and empty differ here as well, so test for presence before using the bytes.
  std::optional<std::string> Private;
};

struct CloseEphemeralResourceRequest {
  std::string TypeName;
  std::optional<std::string> Private;
};

struct CloseEphemeralResourceResponse {
  ovprotov6::Diagnostics Diagnostics;
};

}  // namespace ovprotov6
