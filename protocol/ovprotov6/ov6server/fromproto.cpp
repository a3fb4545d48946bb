/*
 * Turns the protobuf requests of the plugin protocol into the plain records that handlers work
 * with. Each converter builds a fresh record, copies the scalar fields as they are and passes
 * sub-messages through the helpers below, which keep "not sent" apart from "sent but empty".
 * Nothing is decoded or validated here: configurations and states stay as the bytes the host sent.
 * Dynamic values and function calls also have overloads that take an rvalue and move the bytes out
 * instead of copying them.
 */
#include "protocol/ovprotov6/ov6server/fromproto.h"

#include <string>
#include <utility>

namespace ov6server::fromproto {
namespace {

// Presence has to be passed in separately, because the getter of an unset message field returns a
// default instance that looks just like an empty message.
std::optional<ovprotov6::DynamicValue> OptionalDynamicValue(bool present,
                                                            const ovplugin6::DynamicValue& in) {
  if (!present) return std::nullopt;
  return DynamicValue(in);
}

// The same rule for raw states: nullopt means the host sent none, while an empty message gives a
// RawState with nothing in it.
std::optional<ovprotov6::RawState> OptionalRawState(bool present, const ovplugin6::RawState& in) {
  if (!present) return std::nullopt;
  return RawState(in);
}

// Whether the host announced client capabilities, and deferral with them.
template <typename Capabilities>
std::optional<Capabilities> ClientCapabilities(bool present,
                                               const ovplugin6::ClientCapabilities& in) {
  // An absent message stays absent instead of becoming "deferral not allowed", so a handler can
  // tell a host that announced nothing from one that said no.
  if (!present) return std::nullopt;
  // Every request has a capabilities type of its own in the records. The template needs no more
  // from it than a DeferralAllowed member.
  Capabilities out;
  out.DeferralAllowed = in.deferral_allowed();
  return out;
}

}  // namespace

// Empty bytes count as absent. No value is lost by this, since both MessagePack and JSON need at
// least one byte for any value, null included. The two encodings are independent: both, one or
// neither may be set.
ovprotov6::DynamicValue DynamicValue(const ovplugin6::DynamicValue& in) {
  ovprotov6::DynamicValue out;
  if (!in.msgpack().empty()) out.MsgPack = in.msgpack();
  if (!in.json().empty()) out.JSON = in.json();
  return out;
}

// Gives the same result as the copying overload but takes over the byte strings, which can be
// large. The message is left with unspecified contents, so its fields must not be read afterwards.
ovprotov6::DynamicValue DynamicValue(ovplugin6::DynamicValue&& in) {
  ovprotov6::DynamicValue out;
  if (!in.msgpack().empty()) out.MsgPack = std::move(*in.mutable_msgpack());
  if (!in.json().empty()) out.JSON = std::move(*in.mutable_json());
  return out;
}

// JSON is assigned without the check for emptiness that DynamicValue makes.
ovprotov6::RawState RawState(const ovplugin6::RawState& in) {
  ovprotov6::RawState out;
  out.JSON = in.json();
  // A repeated key keeps its last entry.
  for (const ovplugin6::RawState_FlatmapEntry& entry : in.flatmap()) {
    // Assigning through operator[] is what lets a later entry win: a=1, b=2, a=3 ends as a=3, b=2.
    // With emplace or insert the first value would stay.
    out.Flatmap[entry.key()] = entry.value();
  }
  return out;
}

// The record has nothing to fill from the message, so the parameter is unnamed. The converter
// exists all the same, so that this call is handled like the others.
ovprotov6::GetMetadataRequest GetMetadataRequest(const ovplugin6::GetMetadata_Request&) {
  return {};
}

ovprotov6::GetProviderSchemaRequest GetProviderSchemaRequest(
    const ovplugin6::GetProviderSchema_Request&) {
  return {};
}

ovprotov6::ValidateProviderConfigRequest ValidateProviderConfigRequest(
    const ovplugin6::ValidateProviderConfig_Request& in) {
  ovprotov6::ValidateProviderConfigRequest out;
  out.Config = OptionalDynamicValue(in.has_config(), in.config());
  return out;
}

ovprotov6::ConfigureProviderRequest ConfigureProviderRequest(
    const ovplugin6::ConfigureProvider_Request& in) {
  ovprotov6::ConfigureProviderRequest out;
  out.OrvaneVersion = in.orvane_version();
  out.Config = OptionalDynamicValue(in.has_config(), in.config());
  // The type is spelled out because it appears only in the return type and cannot be deduced from
  // the arguments.
  out.ClientCapabilities = ClientCapabilities<ovprotov6::ConfigureProviderClientCapabilities>(
      in.has_client_capabilities(), in.client_capabilities());
  return out;
}

ovprotov6::GetFunctionsRequest GetFunctionsRequest(const ovplugin6::GetFunctions_Request&) {
  return {};
}

ovprotov6::CallFunctionRequest CallFunctionRequest(const ovplugin6::CallFunction_Request& in) {
  // Copies the message once and moves out of the copy, so the caller's request stays intact and
  // the conversion is written in one place. The temporary is an rvalue and so selects the overload
  // below; passing `in` itself would call this function again without end.
  return CallFunctionRequest(ovplugin6::CallFunction_Request(in));
}

// Consumes the request: the name and the bytes of every argument are moved out, so the caller must
// be done with them.
ovprotov6::CallFunctionRequest CallFunctionRequest(ovplugin6::CallFunction_Request&& in) {
  ovprotov6::CallFunctionRequest out;
  out.Name = std::move(*in.mutable_name());
  // The size is known up front, so a call with very many arguments does not reallocate the vector
  // as it grows.
  out.Arguments.reserve(static_cast<size_t>(in.arguments_size()));
  // A repeated message field holds no absent entries on the wire: each
  // element decodes to a (possibly empty) message.
  for (ovplugin6::DynamicValue& argument : *in.mutable_arguments()) {
    // The std::move is needed although the message is being consumed: `argument` is an lvalue here
    // and would otherwise select the copying overload. An entry is added even when both encodings
    // are empty, so that index i in the record is argument i of the call.
    out.Arguments.emplace_back(DynamicValue(std::move(argument)));
  }
  return out;
}

ovprotov6::StopProviderRequest StopProviderRequest(const ovplugin6::StopProvider_Request&) {
  return {};
}

ovprotov6::ValidateResourceConfigRequest ValidateResourceConfigRequest(
    const ovplugin6::ValidateResourceConfig_Request& in) {
  ovprotov6::ValidateResourceConfigRequest out;
  out.TypeName = in.type_name();
  out.Config = OptionalDynamicValue(in.has_config(), in.config());
  return out;
}

ovprotov6::UpgradeResourceStateRequest UpgradeResourceStateRequest(
    const ovplugin6::UpgradeResourceState_Request& in) {
  ovprotov6::UpgradeResourceStateRequest out;
  out.TypeName = in.type_name();
  out.Version = in.version();
  // The state is handed on undecoded, as JSON or flatmap, next to the schema version the host gave
  // for it.
  out.RawState = OptionalRawState(in.has_raw_state(), in.raw_state());
  return out;
}

ovprotov6::ReadResourceRequest ReadResourceRequest(const ovplugin6::ReadResource_Request& in) {
  ovprotov6::ReadResourceRequest out;
  out.TypeName = in.type_name();
  out.CurrentState = OptionalDynamicValue(in.has_current_state(), in.current_state());
  // Copied without a check for presence, so private data that was never set and private data that
  // is empty look the same to the handler.
  out.Private = in.private_();
  out.ProviderMeta = OptionalDynamicValue(in.has_provider_meta(), in.provider_meta());
  out.ClientCapabilities = ClientCapabilities<ovprotov6::ReadResourceClientCapabilities>(
      in.has_client_capabilities(), in.client_capabilities());
  return out;
}

ovprotov6::PlanResourceChangeRequest PlanResourceChangeRequest(
    const ovplugin6::PlanResourceChange_Request& in) {
  ovprotov6::PlanResourceChangeRequest out;
  out.TypeName = in.type_name();
  // Each of the values is tested for presence by itself, so a missing prior state reaches the
  // handler as nullopt and not as a value without bytes.
  out.PriorState = OptionalDynamicValue(in.has_prior_state(), in.prior_state());
  out.ProposedNewState = OptionalDynamicValue(in.has_proposed_new_state(), in.proposed_new_state());
  out.Config = OptionalDynamicValue(in.has_config(), in.config());
  out.PriorPrivate = in.prior_private();
  out.ProviderMeta = OptionalDynamicValue(in.has_provider_meta(), in.provider_meta());
  out.ClientCapabilities = ClientCapabilities<ovprotov6::PlanResourceChangeClientCapabilities>(
      in.has_client_capabilities(), in.client_capabilities());
  return out;
}

// Takes the planned state and planned private data where the plan request has the proposed state
// and the prior private data. Client capabilities are not part of this record.
ovprotov6::ApplyResourceChangeRequest ApplyResourceChangeRequest(
    const ovplugin6::ApplyResourceChange_Request& in) {
  ovprotov6::ApplyResourceChangeRequest out;
  out.TypeName = in.type_name();
  out.PriorState = OptionalDynamicValue(in.has_prior_state(), in.prior_state());
  out.PlannedState = OptionalDynamicValue(in.has_planned_state(), in.planned_state());
  out.Config = OptionalDynamicValue(in.has_config(), in.config());
  out.PlannedPrivate = in.planned_private();
  out.ProviderMeta = OptionalDynamicValue(in.has_provider_meta(), in.provider_meta());
  return out;
}

ovprotov6::ImportResourceStateRequest ImportResourceStateRequest(
    const ovplugin6::ImportResourceState_Request& in) {
  ovprotov6::ImportResourceStateRequest out;
  out.TypeName = in.type_name();
  out.ID = in.id();
  out.ClientCapabilities = ClientCapabilities<ovprotov6::ImportResourceStateClientCapabilities>(
      in.has_client_capabilities(), in.client_capabilities());
  return out;
}

ovprotov6::MoveResourceStateRequest MoveResourceStateRequest(
    const ovplugin6::MoveResourceState_Request& in) {
  ovprotov6::MoveResourceStateRequest out;
  out.SourceProviderAddress = in.source_provider_address();
  out.SourceTypeName = in.source_type_name();
  out.SourceSchemaVersion = in.source_schema_version();
  // The source state is a raw state like the one in an upgrade, not a dynamic value, so it may
  // come as JSON or as a flatmap.
  out.SourceState = OptionalRawState(in.has_source_state(), in.source_state());
  out.TargetTypeName = in.target_type_name();
  out.SourcePrivate = in.source_private();
  return out;
}

ovprotov6::ValidateDataResourceConfigRequest ValidateDataResourceConfigRequest(
    const ovplugin6::ValidateDataResourceConfig_Request& in) {
  ovprotov6::ValidateDataResourceConfigRequest out;
  out.TypeName = in.type_name();
  out.Config = OptionalDynamicValue(in.has_config(), in.config());
  return out;
}

ovprotov6::ReadDataSourceRequest ReadDataSourceRequest(
    const ovplugin6::ReadDataSource_Request& in) {
  ovprotov6::ReadDataSourceRequest out;
  out.TypeName = in.type_name();
  out.Config = OptionalDynamicValue(in.has_config(), in.config());
  out.ProviderMeta = OptionalDynamicValue(in.has_provider_meta(), in.provider_meta());
  out.ClientCapabilities = ClientCapabilities<ovprotov6::ReadDataSourceClientCapabilities>(
      in.has_client_capabilities(), in.client_capabilities());
  return out;
}

ovprotov6::ValidateEphemeralResourceConfigRequest ValidateEphemeralResourceConfigRequest(
    const ovplugin6::ValidateEphemeralResourceConfig_Request& in) {
  ovprotov6::ValidateEphemeralResourceConfigRequest out;
  out.TypeName = in.type_name();
  out.Config = OptionalDynamicValue(in.has_config(), in.config());
  return out;
}

ovprotov6::OpenEphemeralResourceRequest OpenEphemeralResourceRequest(
    const ovplugin6::OpenEphemeralResource_Request& in) {
  ovprotov6::OpenEphemeralResourceRequest out;
  out.TypeName = in.type_name();
  out.Config = OptionalDynamicValue(in.has_config(), in.config());
  out.ClientCapabilities = ClientCapabilities<ovprotov6::OpenEphemeralResourceClientCapabilities>(
      in.has_client_capabilities(), in.client_capabilities());
  return out;
}

ovprotov6::RenewEphemeralResourceRequest RenewEphemeralResourceRequest(
    const ovplugin6::RenewEphemeralResource_Request& in) {
  ovprotov6::RenewEphemeralResourceRequest out;
  out.TypeName = in.type_name();
  // Here the field does carry presence, unlike the private data of a resource read: nullopt means
  // none was sent, and an empty string that was sent is kept as a present one.
  if (in.has_private_()) out.Private = in.private_();
  return out;
}

ovprotov6::CloseEphemeralResourceRequest CloseEphemeralResourceRequest(
    const ovplugin6::CloseEphemeralResource_Request& in) {
  ovprotov6::CloseEphemeralResourceRequest out;
  out.TypeName = in.type_name();
  // Presence is kept just as for a renewal, so both calls show the handler the same private data
  // in the same way.
  if (in.has_private_()) out.Private = in.private_();
  return out;
}

}  // namespace ov6server::fromproto
