/*
 * Maps deferral reasons to text with one comparison, so unlisted numbers need no case.
 */
#include "framework/provider/deferred.h"

namespace provider {

std::string String(DeferredReason reason) {
  return reason == DeferredReason::kProviderConfigUnknown ? "Provider Config Unknown" : "Unknown";
}

}  // namespace provider
