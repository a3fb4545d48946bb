// The request and response records of the managed-resource calls.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "protocol/ovprotov6/deferred.h"
#include "protocol/ovprotov6/diagnostic.h"
#include "protocol/ovprotov6/dynamic_value.h"
#include "protocol/ovprotov6/raw_state.h"
#include "protocol/ovtypes/attribute_path.h"

namespace ovprotov6 {

struct ValidateResourceConfigRequest {
  std::string TypeName;
  std::optional<DynamicValue> Config;
};

struct ValidateResourceConfigResponse {
  // The type is written with its namespace because the member has the same name: a bare
  // Diagnostics would change its meaning inside the struct, which the language doesn't allow. The
  // same holds for RawState and Deferred members below.
  ovprotov6::Diagnostics Diagnostics;
};

struct UpgradeResourceStateRequest {
  std::string TypeName;
  int64_t Version = 0;
  std::optional<ovprotov6::RawState> RawState;
};

struct UpgradeResourceStateResponse {
  std::optional<DynamicValue> UpgradedState;
  ovprotov6::Diagnostics Diagnostics;
};

struct ReadResourceClientCapabilities {
  bool DeferralAllowed = false;
};

struct ReadResourceRequest {
  std::string TypeName;
  std::optional<DynamicValue> CurrentState;
  // Held as std::string, which may contain zero bytes, so its length is size() and not what a C
  // string function would count.
  std::string Private;
  std::optional<DynamicValue> ProviderMeta;
  // Absent differs from present with DeferralAllowed false, so a reader must test for presence
  // before looking at the flag.
  std::optional<ReadResourceClientCapabilities> ClientCapabilities;
};

struct ReadResourceResponse {
  std::optional<DynamicValue> NewState;
  ovprotov6::Diagnostics Diagnostics;
  std::string Private;
  std::optional<ovprotov6::Deferred> Deferred;
};

struct PlanResourceChangeClientCapabilities {
  bool DeferralAllowed = false;
};

struct PlanResourceChangeRequest {
  std::string TypeName;
  std::optional<DynamicValue> PriorState;
  std::optional<DynamicValue> ProposedNewState;
  std::optional<DynamicValue> Config;
  std::string PriorPrivate;
  std::optional<DynamicValue> ProviderMeta;
  std::optional<PlanResourceChangeClientCapabilities> ClientCapabilities;
};

struct PlanResourceChangeResponse {
  std::optional<DynamicValue> PlannedState;
  // Each entry addresses a spot inside a value. An empty path would stand for the whole value,
  // while an empty vector names no spot at all.
  std::vector<ovtypes::AttributePath> RequiresReplace;
  std::string PlannedPrivate;
  ovprotov6::Diagnostics Diagnostics;
  bool UnsafeToUseLegacyTypeSystem = false;
  std::optional<ovprotov6::Deferred> Deferred;
};

struct ApplyResourceChangeRequest {
  std::string TypeName;
  std::optional<DynamicValue> PriorState;
  // PlannedState and PlannedPrivate have the same names and types as in
  // PlanResourceChangeResponse, whereas RequiresReplace and Deferred have no counterpart in this
  // request.
  std::optional<DynamicValue> PlannedState;
  std::optional<DynamicValue> Config;
  std::string PlannedPrivate;
  std::optional<DynamicValue> ProviderMeta;
};

struct ApplyResourceChangeResponse {
  std::optional<DynamicValue> NewState;
  std::string Private;
  ovprotov6::Diagnostics Diagnostics;
  bool UnsafeToUseLegacyTypeSystem = false;
};

struct ImportResourceStateClientCapabilities {
  bool DeferralAllowed = false;
};

struct ImportResourceStateRequest {
  std::string TypeName;
  std::string ID;
  std::optional<ImportResourceStateClientCapabilities> ClientCapabilities;
};

struct ImportedResource {
  std::string TypeName;
  std::optional<DynamicValue> State;
  std::string Private;
};

struct ImportResourceStateResponse {
  // The response can hold zero, one or several resources. Each entry has its own TypeName, which
  // nothing in these records ties to the one requested.
  std::vector<ImportedResource> ImportedResources;
  ovprotov6::Diagnostics Diagnostics;
  std::optional<ovprotov6::Deferred> Deferred;
};

struct MoveResourceStateRequest {
  std::string SourceProviderAddress;
  std::string SourceTypeName;
  int64_t SourceSchemaVersion = 0;
  // RawState needs no namespace here, since the member's name differs from the type's.
  std::optional<RawState> SourceState;
  std::string TargetTypeName;
  std::string SourcePrivate;
};

struct MoveResourceStateResponse {
  std::optional<DynamicValue> TargetState;
  ovprotov6::Diagnostics Diagnostics;
  std::string TargetPrivate;
};

}  // namespace ovprotov6
