// Deferred: a response that postpones its work, with the reason why.
#pragma once

#include <cstdint>
#include <string_view>

namespace ovprotov6 {

enum class DeferredReason : int32_t {
  kUnknown = 0,
  kResourceConfigUnknown = 1,
  kProviderConfigUnknown = 2,
  kAbsentPrereq = 3,
};

// "UNKNOWN", "RESOURCE_CONFIG_UNKNOWN", "PROVIDER_CONFIG_UNKNOWN",
// "ABSENT_PREREQ", or "UNKNOWN" for any other number.
std::string_view String(DeferredReason reason);

struct Deferred {
  DeferredReason Reason = DeferredReason::kUnknown;
};

}  // namespace ovprotov6
