// Deferred: a provider's answer that every resource and data source is to be
// deferred to a later round, and why.
#pragma once

#include <cstdint>
#include <string>

namespace provider {

// Other values than those named here may arrive and read as "Unknown".
enum class DeferredReason : int32_t {
  kUnknown = 0,
  kProviderConfigUnknown = 2,
};

// "Provider Config Unknown" for kProviderConfigUnknown, else "Unknown".
std::string String(DeferredReason reason);

struct Deferred {
  DeferredReason Reason = DeferredReason::kUnknown;
  bool operator==(const Deferred&) const = default;
};

}  // namespace provider
