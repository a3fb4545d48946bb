// Wire requests to request records. Every wire message comes from the host:
// these conversions accept any message the wire format can carry (absent
// sub-messages stay absent, bytes and texts are copied as they are) and
// cannot fail.
#pragma once

#include <optional>

#include "protocol/ovprotov6/internal/ovplugin6/ovplugin6.pb.h"
#include "protocol/ovprotov6/provider_server.h"

namespace ov6server::fromproto {

// Empty bytes on the wire are indistinguishable from unset ones; both become
// an absent field.
ovprotov6::DynamicValue DynamicValue(const ovplugin6::DynamicValue& in);
// The same, taking the bytes over from `in` instead of copying them.
ovprotov6::DynamicValue DynamicValue(ovplugin6::DynamicValue&& in);
ovprotov6::RawState RawState(const ovplugin6::RawState& in);

ovprotov6::GetMetadataRequest GetMetadataRequest(const ovplugin6::GetMetadata_Request& in);
ovprotov6::GetProviderSchemaRequest GetProviderSchemaRequest(
    const ovplugin6::GetProviderSchema_Request& in);
ovprotov6::ValidateProviderConfigRequest ValidateProviderConfigRequest(
    const ovplugin6::ValidateProviderConfig_Request& in);
ovprotov6::ConfigureProviderRequest ConfigureProviderRequest(
    const ovplugin6::ConfigureProvider_Request& in);
ovprotov6::GetFunctionsRequest GetFunctionsRequest(const ovplugin6::GetFunctions_Request& in);
ovprotov6::CallFunctionRequest CallFunctionRequest(const ovplugin6::CallFunction_Request& in);
// The same, taking the arguments' bytes over from `in`: an argument may be
// hundreds of megabytes, and the server has no further use for the message.
ovprotov6::CallFunctionRequest CallFunctionRequest(ovplugin6::CallFunction_Request&& in);
ovprotov6::StopProviderRequest StopProviderRequest(const ovplugin6::StopProvider_Request& in);

ovprotov6::ValidateResourceConfigRequest ValidateResourceConfigRequest(
    const ovplugin6::ValidateResourceConfig_Request& in);
ovprotov6::UpgradeResourceStateRequest UpgradeResourceStateRequest(
    const ovplugin6::UpgradeResourceState_Request& in);
ovprotov6::ReadResourceRequest ReadResourceRequest(const ovplugin6::ReadResource_Request& in);
ovprotov6::PlanResourceChangeRequest PlanResourceChangeRequest(
    const ovplugin6::PlanResourceChange_Request& in);
ovprotov6::ApplyResourceChangeRequest ApplyResourceChangeRequest(
    const ovplugin6::ApplyResourceChange_Request& in);
ovprotov6::ImportResourceStateRequest ImportResourceStateRequest(
    const ovplugin6::ImportResourceState_Request& in);
ovprotov6::MoveResourceStateRequest MoveResourceStateRequest(
    const ovplugin6::MoveResourceState_Request& in);

ovprotov6::ValidateDataResourceConfigRequest ValidateDataResourceConfigRequest(
    const ovplugin6::ValidateDataResourceConfig_Request& in);
ovprotov6::ReadDataSourceRequest ReadDataSourceRequest(const ovplugin6::ReadDataSource_Request& in);

ovprotov6::ValidateEphemeralResourceConfigRequest ValidateEphemeralResourceConfigRequest(
    const ovplugin6::ValidateEphemeralResourceConfig_Request& in);
ovprotov6::OpenEphemeralResourceRequest OpenEphemeralResourceRequest(
    const ovplugin6::OpenEphemeralResource_Request& in);
ovprotov6::RenewEphemeralResourceRequest RenewEphemeralResourceRequest(
    const ovplugin6::RenewEphemeralResource_Request& in);
ovprotov6::CloseEphemeralResourceRequest CloseEphemeralResourceRequest(
    const ovplugin6::CloseEphemeralResource_Request& in);

}  // namespace ov6server::fromproto
