/*
 * Copies the capability flags into the protocol record. A null pointer gives no record, which is
 * distinct from a record whose flags are all false.
 */
#include "framework/internal/toproto6/server_capabilities.h"

namespace toproto6 {

std::optional<ovprotov6::ServerCapabilities> ServerCapabilities(
    const fwserver::ServerCapabilities* capabilities) {
  if (capabilities == nullptr) return std::nullopt;
  return ovprotov6::ServerCapabilities{
      .GetProviderSchemaOptional = capabilities->GetProviderSchemaOptional,
      .MoveResourceState = capabilities->MoveResourceState,
      .PlanDestroy = capabilities->PlanDestroy,
  };
}

}  // namespace toproto6
