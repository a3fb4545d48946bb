// Conversion of the framework server's capabilities into the protocol record.
#pragma once

#include <optional>

#include "framework/internal/fwserver/server_capabilities.h"
#include "protocol/ovprotov6/server_capabilities.h"

namespace toproto6 {

// Absent for null; otherwise the three flags copied.
std::optional<ovprotov6::ServerCapabilities> ServerCapabilities(
    const fwserver::ServerCapabilities* capabilities);

}  // namespace toproto6
