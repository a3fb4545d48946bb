// The response messages of every call.
#include <chrono>

#include "protocol/ovprotov6/ov6server/toproto.h"
#include "protocol/ovprotov6/ov6server/valid_utf8.h"

namespace ov6server::toproto {
namespace {

// Unix seconds and nanoseconds, the nanoseconds always in [0, 1e9).
void Timestamp(const ovprotov6::Timestamp& in, google::protobuf::Timestamp* out) {
  using namespace std::chrono;
  // A 64-bit nanosecond count spans about 292 years on either side of 1970, so times outside that
  // range cannot pass through this cast.
  nanoseconds since_epoch = duration_cast<nanoseconds>(in.time_since_epoch());
  // Rounding down, not toward zero, keeps the remainder non-negative before 1970. At -0.25 s,
  // floor gives -1 s and leaves 750000000 ns; truncation would give 0 s and -250000000 ns, outside
  // the range.
  seconds whole = floor<seconds>(since_epoch);
  out->set_seconds(whole.count());
  // The remainder is below 1000000000, so it fits in 32 bits.
  out->set_nanos(static_cast<int32_t>((since_epoch - whole).count()));
}

// The zero point in time is sent as absent.
template <typename Response>
void RenewAt(const ovprotov6::Timestamp& in, Response* out) {
  // The return has to come before mutable_renew_at, because that call alone marks the field
  // present. As a result, a renewal time of exactly the epoch cannot be sent.
  if (in == ovprotov6::Timestamp{}) return;
  Timestamp(in, out->mutable_renew_at());
}

// Indexing the protobuf map creates the entry, and Schema fills it in place, so no finished
// message is copied. Schema here is the converter function of this namespace; the record type
// needs its ovprotov6 prefix.
template <typename Map>
void SchemaMap(const std::map<std::string, ovprotov6::Schema>& in, Map* out) {
  for (const auto& [name, schema] : in) Schema(schema, &(*out)[ValidUTF8(name)]);
}

}  // namespace

// Sends names only, in the order of the record's lists; nothing here drops duplicates.
void GetMetadataResponse(const ovprotov6::GetMetadataResponse& in,
                         ovplugin6::GetMetadata_Response* out) {
  // Testing first keeps absent capabilities absent on the wire, since calling
  // mutable_server_capabilities would by itself create the message.
  if (in.ServerCapabilities) {
    ServerCapabilities(*in.ServerCapabilities, out->mutable_server_capabilities());
  }
  Diagnostics(in.Diagnostics, out->mutable_diagnostics());
  for (const ovprotov6::DataSourceMetadata& entry : in.DataSources) {
    out->add_data_sources()->set_type_name(ValidUTF8(entry.TypeName));
  }
  for (const ovprotov6::ResourceMetadata& entry : in.Resources) {
    out->add_resources()->set_type_name(ValidUTF8(entry.TypeName));
  }
  for (const ovprotov6::FunctionMetadata& entry : in.Functions) {
    out->add_functions()->set_name(ValidUTF8(entry.Name));
  }
  for (const ovprotov6::EphemeralResourceMetadata& entry : in.EphemeralResources) {
    out->add_ephemeral_resources()->set_type_name(ValidUTF8(entry.TypeName));
  }
}

// Names become map keys here, where GetMetadataResponse sends them as list entries, so the host
// gets no order from them: a protobuf map keeps none.
void GetProviderSchemaResponse(const ovprotov6::GetProviderSchemaResponse& in,
                               ovplugin6::GetProviderSchema_Response* out) {
  if (in.ServerCapabilities) {
    ServerCapabilities(*in.ServerCapabilities, out->mutable_server_capabilities());
  }
  // An unset provider schema differs on the wire from a present but empty one, so both optional
  // schemas are written only when they exist.
  if (in.Provider) Schema(*in.Provider, out->mutable_provider());
  if (in.ProviderMeta) Schema(*in.ProviderMeta, out->mutable_provider_meta());
  SchemaMap(in.ResourceSchemas, out->mutable_resource_schemas());
  SchemaMap(in.DataSourceSchemas, out->mutable_data_source_schemas());
  // Functions need a loop of their own, since SchemaMap converts its values with Schema.
  for (const auto& [name, function] : in.Functions) {
    Function(function, &(*out->mutable_functions())[ValidUTF8(name)]);
  }
  SchemaMap(in.EphemeralResourceSchemas, out->mutable_ephemeral_resource_schemas());
  Diagnostics(in.Diagnostics, out->mutable_diagnostics());
}

void ValidateProviderConfigResponse(const ovprotov6::ValidateProviderConfigResponse& in,
                                    ovplugin6::ValidateProviderConfig_Response* out) {
  // PreparedConfig has no wire field.
  Diagnostics(in.Diagnostics, out->mutable_diagnostics());
}

void ConfigureProviderResponse(const ovprotov6::ConfigureProviderResponse& in,
                               ovplugin6::ConfigureProvider_Response* out) {
  Diagnostics(in.Diagnostics, out->mutable_diagnostics());
}

void GetFunctionsResponse(const ovprotov6::GetFunctionsResponse& in,
                          ovplugin6::GetFunctions_Response* out) {
  for (const auto& [name, function] : in.Functions) {
    Function(function, &(*out->mutable_functions())[ValidUTF8(name)]);
  }
  Diagnostics(in.Diagnostics, out->mutable_diagnostics());
}

void CallFunctionResponse(const ovprotov6::CallFunctionResponse& in,
                          ovplugin6::CallFunction_Response* out) {
  if (in.Error) FunctionError(*in.Error, out->mutable_error());
  if (in.Result) DynamicValue(*in.Result, out->mutable_result());
}

void StopProviderResponse(const ovprotov6::StopProviderResponse& in,
                          ovplugin6::StopProvider_Response* out) {
  // An empty text means success. A text with bad bytes is repaired and still reads as an error,
  // since repair never empties a non-empty text.
  out->set_error(ValidUTF8(in.Error));
}

void ValidateResourceConfigResponse(const ovprotov6::ValidateResourceConfigResponse& in,
                                    ovplugin6::ValidateResourceConfig_Response* out) {
  Diagnostics(in.Diagnostics, out->mutable_diagnostics());
}

void UpgradeResourceStateResponse(const ovprotov6::UpgradeResourceStateResponse& in,
                                  ovplugin6::UpgradeResourceState_Response* out) {
  if (in.UpgradedState) DynamicValue(*in.UpgradedState, out->mutable_upgraded_state());
  Diagnostics(in.Diagnostics, out->mutable_diagnostics());
}

void ReadResourceResponse(const ovprotov6::ReadResourceResponse& in,
                          ovplugin6::ReadResource_Response* out) {
  if (in.NewState) DynamicValue(*in.NewState, out->mutable_new_state());
  Diagnostics(in.Diagnostics, out->mutable_diagnostics());
  // Private data is handed on as it stands, without ValidUTF8, since repair could change the
  // provider's bytes. The trailing underscore comes from protobuf, as private is a C++ keyword.
  out->set_private_(in.Private);
  if (in.Deferred) Deferred(*in.Deferred, out->mutable_deferred());
}

void PlanResourceChangeResponse(const ovprotov6::PlanResourceChangeResponse& in,
                                ovplugin6::PlanResourceChange_Response* out) {
  if (in.PlannedState) DynamicValue(*in.PlannedState, out->mutable_planned_state());
  // Each path gets an entry even when it is cut short: attribute `rules`, a set element, attribute
  // `port` is sent as `rules` alone, and a path that begins with a set element as an entry with no
  // steps.
  for (const ovtypes::AttributePath& path : in.RequiresReplace) {
    AttributePath(path, out->add_requires_replace());
  }
  out->set_planned_private(in.PlannedPrivate);
  Diagnostics(in.Diagnostics, out->mutable_diagnostics());
  // The record's long name maps to the wire's legacy_type_system; the flag is only passed on and
  // changes nothing in this conversion.
  out->set_legacy_type_system(in.UnsafeToUseLegacyTypeSystem);
  if (in.Deferred) Deferred(*in.Deferred, out->mutable_deferred());
}

void ApplyResourceChangeResponse(const ovprotov6::ApplyResourceChangeResponse& in,
                                 ovplugin6::ApplyResourceChange_Response* out) {
  if (in.NewState) DynamicValue(*in.NewState, out->mutable_new_state());
  out->set_private_(in.Private);
  Diagnostics(in.Diagnostics, out->mutable_diagnostics());
  out->set_legacy_type_system(in.UnsafeToUseLegacyTypeSystem);
}

void ImportResourceStateResponse(const ovprotov6::ImportResourceStateResponse& in,
                                 ovplugin6::ImportResourceState_Response* out) {
  for (const ovprotov6::ImportedResource& resource : in.ImportedResources) {
    // The pointer from add_imported_resources belongs to `out`, so the fields are filled in place
    // and nothing is freed here.
    ovplugin6::ImportResourceState_ImportedResource* wire = out->add_imported_resources();
    wire->set_type_name(ValidUTF8(resource.TypeName));
    if (resource.State) DynamicValue(*resource.State, wire->mutable_state());
    wire->set_private_(resource.Private);
  }
  Diagnostics(in.Diagnostics, out->mutable_diagnostics());
  if (in.Deferred) Deferred(*in.Deferred, out->mutable_deferred());
}

void MoveResourceStateResponse(const ovprotov6::MoveResourceStateResponse& in,
                               ovplugin6::MoveResourceState_Response* out) {
  if (in.TargetState) DynamicValue(*in.TargetState, out->mutable_target_state());
  Diagnostics(in.Diagnostics, out->mutable_diagnostics());
  out->set_target_private(in.TargetPrivate);
}

void ValidateDataResourceConfigResponse(const ovprotov6::ValidateDataResourceConfigResponse& in,
                                        ovplugin6::ValidateDataResourceConfig_Response* out) {
  Diagnostics(in.Diagnostics, out->mutable_diagnostics());
}

void ReadDataSourceResponse(const ovprotov6::ReadDataSourceResponse& in,
                            ovplugin6::ReadDataSource_Response* out) {
  if (in.State) DynamicValue(*in.State, out->mutable_state());
  Diagnostics(in.Diagnostics, out->mutable_diagnostics());
  if (in.Deferred) Deferred(*in.Deferred, out->mutable_deferred());
}

void ValidateEphemeralResourceConfigResponse(
    const ovprotov6::ValidateEphemeralResourceConfigResponse& in,
    ovplugin6::ValidateEphemeralResourceConfig_Response* out) {
  Diagnostics(in.Diagnostics, out->mutable_diagnostics());
}

void OpenEphemeralResourceResponse(const ovprotov6::OpenEphemeralResourceResponse& in,
                                   ovplugin6::OpenEphemeralResource_Response* out) {
  Diagnostics(in.Diagnostics, out->mutable_diagnostics());
  // RenewAt is a template so that this response and the renewal response, two separate message
  // types, share the rule for absent times.
  RenewAt(in.RenewAt, out);
  if (in.Result) DynamicValue(*in.Result, out->mutable_result());
  // Private is optional in this record, unlike in ReadResourceResponse: an absent value leaves the
  // field unset, while a present empty one is set to empty.
  if (in.Private) out->set_private_(*in.Private);
  if (in.Deferred) Deferred(*in.Deferred, out->mutable_deferred());
}

void RenewEphemeralResourceResponse(const ovprotov6::RenewEphemeralResourceResponse& in,
                                    ovplugin6::RenewEphemeralResource_Response* out) {
  Diagnostics(in.Diagnostics, out->mutable_diagnostics());
  RenewAt(in.RenewAt, out);
  // Nothing is written for absent private data; the bytes sent on opening are not repeated here.
  if (in.Private) out->set_private_(*in.Private);
}

void CloseEphemeralResourceResponse(const ovprotov6::CloseEphemeralResourceResponse& in,
                                    ovplugin6::CloseEphemeralResource_Response* out) {
  // Closing reports only through diagnostics; an empty list leaves the response empty.
  Diagnostics(in.Diagnostics, out->mutable_diagnostics());
}

}  // namespace ov6server::toproto
