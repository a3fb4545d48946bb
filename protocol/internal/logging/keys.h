// Field keys the protocol server writes on its records.
#pragma once

#include <string_view>

namespace protocol_logging {

// The subsystem of the protocol server's records ("sdk.proto").
inline constexpr std::string_view kSubsystemProto = "proto";

// Set on the SDK root, "proto" and provider loggers alike, so that the records of one request can
// be matched; it holds the failure text when no id could be made.
inline constexpr std::string_view kKeyRequestId = "ov_req_id";
// A field given at the log call wins over this one, and this one replaces a value the parent
// context had under the same key.
inline constexpr std::string_view kKeyRpc = "ov_rpc";
inline constexpr std::string_view kKeyProviderAddress = "ov_provider_addr";
// Set on the "proto" subsystem only, so SDK root and provider records do not carry it.
inline constexpr std::string_view kKeyProtocolVersion = "ov_proto_version";
// This key and the next two each have a builder that sets the type name on the three loggers.
inline constexpr std::string_view kKeyResourceType = "ov_resource_type";
inline constexpr std::string_view kKeyDataSourceType = "ov_data_source_type";
inline constexpr std::string_view kKeyEphemeralResourceType = "ov_ephemeral_resource_type";
inline constexpr std::string_view kKeyRequestDurationMs = "ov_req_duration_ms";
inline constexpr std::string_view kKeyProtocolDataFile = "ov_proto_data_file";
inline constexpr std::string_view kKeyClientCapabilityDeferralAllowed =
    "ov_client_capability_deferral_allowed";
inline constexpr std::string_view kKeyServerCapabilityGetProviderSchemaOptional =
    "ov_server_capability_get_provider_schema_optional";
inline constexpr std::string_view kKeyServerCapabilityMoveResourceState =
    "ov_server_capability_move_resource_state";
inline constexpr std::string_view kKeyServerCapabilityPlanDestroy =
    "ov_server_capability_plan_destroy";
inline constexpr std::string_view kKeyDeferredReason = "ov_deferred_reason";
// From here down the names carry no "ov_" prefix, so a search for that prefix misses these fields.
inline constexpr std::string_view kKeyDiagnosticErrorCount = "diagnostic_error_count";
inline constexpr std::string_view kKeyDiagnosticWarningCount = "diagnostic_warning_count";
inline constexpr std::string_view kKeyDiagnosticSeverity = "diagnostic_severity";
inline constexpr std::string_view kKeyDiagnosticSummary = "diagnostic_summary";
inline constexpr std::string_view kKeyDiagnosticDetail = "diagnostic_detail";
inline constexpr std::string_view kKeyDiagnosticAttribute = "diagnostic_attribute";
inline constexpr std::string_view kKeyFunctionErrorExists = "function_error_exists";
inline constexpr std::string_view kKeyFunctionErrorText = "function_error_text";
inline constexpr std::string_view kKeyFunctionErrorArgument = "function_error_argument";
// A zestor::Error under this key is written as its message text.
inline constexpr std::string_view kKeyError = "error";

}  // namespace protocol_logging
