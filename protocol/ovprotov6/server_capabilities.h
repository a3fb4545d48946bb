// ServerCapabilities: the optional protocol features the provider supports.
#pragma once

namespace ovprotov6 {

struct ServerCapabilities {
  bool GetProviderSchemaOptional = false;
  bool MoveResourceState = false;
  bool PlanDestroy = false;
};

}  // namespace ovprotov6
