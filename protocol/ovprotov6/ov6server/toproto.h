// Response records to wire responses. Texts the host reads as UTF-8 are
// repaired when they are not valid (ValidUTF8); types travel in their JSON
// type form; attribute paths stop at the first set-element step, which has no
// wire form.
#pragma once

#include "protocol/ovprotov6/internal/ovplugin6/ovplugin6.pb.h"
#include "protocol/ovprotov6/provider_server.h"

namespace ov6server::toproto {

// Shared pieces.
void DynamicValue(const ovprotov6::DynamicValue& in, ovplugin6::DynamicValue* out);
// Appends to the steps already in `out` and never clears them, so a caller hands in a fresh
// message. A path whose first step is a set element leaves `out` without steps.
void AttributePath(const ovtypes::AttributePath& in, ovplugin6::AttributePath* out);
// The severity crosses by its number, so the record's enum and the wire enum have to keep the same
// values.
void Diagnostic(const ovprotov6::Diagnostic& in, ovplugin6::Diagnostic* out);
// Absent entries of the list are sent as empty diagnostics: a repeated
// message field cannot hold an absent entry.
void Diagnostics(const ovprotov6::Diagnostics& in,
                 google::protobuf::RepeatedPtrField<ovplugin6::Diagnostic>* out);
// The argument position is written whenever the record holds one, position 0 included, since the
// test is on presence and not on the number.
void FunctionError(const ovprotov6::FunctionError& in, ovplugin6::FunctionError* out);
void Deferred(const ovprotov6::Deferred& in, ovplugin6::Deferred* out);
// Writes all three flags, false ones too. Whether the message is present at all is the caller's
// choice: the metadata and schema responses call this only when the record has capabilities.
void ServerCapabilities(const ovprotov6::ServerCapabilities& in,
                        ovplugin6::ServerCapabilities* out);
// The JSON type form; empty bytes for the absent type.
std::string TypeBytes(const ovtypes::Type& type);

// A variadic parameter travels in a field of its own, apart from the ordered list, and both it and
// the return stay unset when the record has none.
void Function(const ovprotov6::Function& in, ovplugin6::Function* out);
// Converts the whole tree of blocks and attributes by recursion. Without a root block only the
// version is written.
void Schema(const ovprotov6::Schema& in, ovplugin6::Schema* out);

// Responses.
void GetMetadataResponse(const ovprotov6::GetMetadataResponse& in,
                         ovplugin6::GetMetadata_Response* out);
void GetProviderSchemaResponse(const ovprotov6::GetProviderSchemaResponse& in,
                               ovplugin6::GetProviderSchema_Response* out);
void ValidateProviderConfigResponse(const ovprotov6::ValidateProviderConfigResponse& in,
                                    ovplugin6::ValidateProviderConfig_Response* out);
void ConfigureProviderResponse(const ovprotov6::ConfigureProviderResponse& in,
                               ovplugin6::ConfigureProvider_Response* out);
void GetFunctionsResponse(const ovprotov6::GetFunctionsResponse& in,
                          ovplugin6::GetFunctions_Response* out);
// Error and result are tested apart, so both, one or neither can be sent.
void CallFunctionResponse(const ovprotov6::CallFunctionResponse& in,
                          ovplugin6::CallFunction_Response* out);
// Has no diagnostics list: a failed stop is told by a non-empty error text.
void StopProviderResponse(const ovprotov6::StopProviderResponse& in,
                          ovplugin6::StopProvider_Response* out);

void ValidateResourceConfigResponse(const ovprotov6::ValidateResourceConfigResponse& in,
                                    ovplugin6::ValidateResourceConfig_Response* out);
void UpgradeResourceStateResponse(const ovprotov6::UpgradeResourceStateResponse& in,
                                  ovplugin6::UpgradeResourceState_Response* out);
void ReadResourceResponse(const ovprotov6::ReadResourceResponse& in,
                          ovplugin6::ReadResource_Response* out);
void PlanResourceChangeResponse(const ovprotov6::PlanResourceChangeResponse& in,
                                ovplugin6::PlanResourceChange_Response* out);
void ApplyResourceChangeResponse(const ovprotov6::ApplyResourceChangeResponse& in,
                                 ovplugin6::ApplyResourceChange_Response* out);
// Each imported resource carries its own state and private data, while diagnostics and the
// deferral belong to the whole call.
void ImportResourceStateResponse(const ovprotov6::ImportResourceStateResponse& in,
                                 ovplugin6::ImportResourceState_Response* out);
void MoveResourceStateResponse(const ovprotov6::MoveResourceStateResponse& in,
                               ovplugin6::MoveResourceState_Response* out);

void ValidateDataResourceConfigResponse(const ovprotov6::ValidateDataResourceConfigResponse& in,
                                        ovplugin6::ValidateDataResourceConfig_Response* out);
void ReadDataSourceResponse(const ovprotov6::ReadDataSourceResponse& in,
                            ovplugin6::ReadDataSource_Response* out);

void ValidateEphemeralResourceConfigResponse(
    const ovprotov6::ValidateEphemeralResourceConfigResponse& in,
    ovplugin6::ValidateEphemeralResourceConfig_Response* out);
void OpenEphemeralResourceResponse(const ovprotov6::OpenEphemeralResourceResponse& in,
                                   ovplugin6::OpenEphemeralResource_Response* out);
// Carries no result value: a renewal returns only diagnostics, a renewal time and private data.
void RenewEphemeralResourceResponse(const ovprotov6::RenewEphemeralResourceResponse& in,
                                    ovplugin6::RenewEphemeralResource_Response* out);
void CloseEphemeralResourceResponse(const ovprotov6::CloseEphemeralResourceResponse& in,
                                    ovplugin6::CloseEphemeralResource_Response* out);

}  // namespace ov6server::toproto
