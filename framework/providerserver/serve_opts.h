// ServeOpts: what the entry asks of the framework's serve operation, and
// their validation.
#pragma once

#include <string>

#include "common/error.h"

namespace providerserver {

struct ServeOpts {
  // The provider address, "hostname/namespace/type".
  std::string Address;
  // Serve in managed-debug mode.
  bool Debug = false;
  // 0 (unset, meaning 6), 5 or 6.
  int ProtocolVersion = 0;
};

// Checks the address and the protocol version. The error is
// "unable to validate ServeOpts: ..." around the first problem found, which
// stays reachable through the chain.
zestor::Error ValidateServeOpts(const ServeOpts& opts);

// Checks that `address` has exactly three non-empty "/"-separated parts.
zestor::Error ValidateAddress(const std::string& address);

}  // namespace providerserver
