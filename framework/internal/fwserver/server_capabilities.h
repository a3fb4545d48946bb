// ServerCapabilities: the protocol features the framework server supports,
// reported with every metadata and schema answer.
#pragma once

namespace fwserver {

struct ServerCapabilities {
  bool GetProviderSchemaOptional = false;
  bool MoveResourceState = false;
  bool PlanDestroy = false;
  bool operator==(const ServerCapabilities&) const = default;
};

}  // namespace fwserver
