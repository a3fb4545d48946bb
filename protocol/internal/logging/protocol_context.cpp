#include "protocol/internal/logging/protocol_context.h"

#include "logging/ovsdklog/context_keys.h"
#include "logging/ovsdklog/logger_opts_context.h"
#include "logging/ovsdklog/root_logger.h"
#include "logging/ovsdklog/subsystem.h"
#include "protocol/internal/logging/keys.h"
#include "protocol/internal/logging/request_id.h"

namespace protocol_logging {
namespace {

// The field on the SDK root, the "proto" subsystem and the provider root, in
// one derivation.
const std::string& ProtoOptsKey() {
  static const std::string* const key =
      new std::string(ovsdklog::SubsystemLoggerOptsKey(kSubsystemProto));
  return *key;
}

zestor::Context SetOnAll(const zestor::Context& ctx, std::string_view key,
                         const logging::Value& value) {
  return ovsdklog::WithLoggerOptsField(
      ctx, {ovsdklog::kSDKRootLoggerOptsKey, ProtoOptsKey(), ovsdklog::kProviderRootLoggerOptsKey},
      key, value);
}

std::string RequestId(RandomSource* random) {
  zestor::Result<std::string> id = NewRequestId(random);
  return id.ok() ? std::move(id).value() : "unable to assign request ID: " + id.error().Message();
}

std::span<const logging::Arg> Span(logging::Args args) { return {args.begin(), args.size()}; }

}  // namespace

zestor::Context InitContext(const zestor::Context& ctx, const ovsdklog::Options& sdk_options,
                            const ovsdklog::Options& provider_options,
                            const zestor::Environment& environment) {
  ovsdklog::Options root_options = {ovsdklog::WithLevelFromEnv("OV_LOG_SDK", {}, environment)};
  root_options.insert(root_options.end(), sdk_options.begin(), sdk_options.end());
  zestor::Context result = ovsdklog::NewRootSDKLogger(ctx, root_options);

  ovsdklog::Options proto_options = {
      ovsdklog::WithAdditionalLocationOffset(1),
      ovsdklog::WithLevelFromEnv("OV_LOG_SDK_PROTO", {}, environment)};
  proto_options.insert(proto_options.end(), sdk_options.begin(), sdk_options.end());
  result = ovsdklog::NewSubsystem(result, kSubsystemProto, proto_options);

  return ovsdklog::NewRootProviderLogger(result, provider_options);
}

zestor::Context RequestIdContext(const zestor::Context& ctx, RandomSource* random) {
  return SetOnAll(ctx, kKeyRequestId, RequestId(random));
}

zestor::Context RequestFieldsContext(const zestor::Context& ctx, std::string_view address,
                                     std::string_view rpc, RandomSource* random) {
  return ovsdklog::WithLoggerOptsFields(
      ctx, {ovsdklog::kSDKRootLoggerOptsKey, ProtoOptsKey(), ovsdklog::kProviderRootLoggerOptsKey},
      {{kKeyRequestId, RequestId(random)}, {kKeyProviderAddress, address}, {kKeyRpc, rpc}});
}

zestor::Context ProviderAddressContext(const zestor::Context& ctx, std::string_view address) {
  return SetOnAll(ctx, kKeyProviderAddress, address);
}

zestor::Context RpcContext(const zestor::Context& ctx, std::string_view rpc) {
  return SetOnAll(ctx, kKeyRpc, rpc);
}

zestor::Context ResourceContext(const zestor::Context& ctx, std::string_view type_name) {
  return SetOnAll(ctx, kKeyResourceType, type_name);
}

zestor::Context DataSourceContext(const zestor::Context& ctx, std::string_view type_name) {
  return SetOnAll(ctx, kKeyDataSourceType, type_name);
}

zestor::Context EphemeralResourceContext(const zestor::Context& ctx, std::string_view type_name) {
  return SetOnAll(ctx, kKeyEphemeralResourceType, type_name);
}

zestor::Context ProtocolVersionContext(const zestor::Context& ctx, std::string_view version) {
  return ProtocolSetField(ctx, kKeyProtocolVersion, version);
}

zestor::Context ProtocolSetField(const zestor::Context& ctx, std::string_view key,
                                 const logging::Value& value) {
  return ovsdklog::SubsystemSetField(ctx, kSubsystemProto, key, value);
}

void ProtocolTrace(const zestor::Context& ctx, std::string_view message, logging::Args fields,
                   std::source_location location) {
  ovsdklog::SubsystemLog(ctx, kSubsystemProto, logging::Level::Trace, message, Span(fields),
                         location);
}
void ProtocolDebug(const zestor::Context& ctx, std::string_view message, logging::Args fields,
                   std::source_location location) {
  ovsdklog::SubsystemLog(ctx, kSubsystemProto, logging::Level::Debug, message, Span(fields),
                         location);
}
void ProtocolWarn(const zestor::Context& ctx, std::string_view message, logging::Args fields,
                  std::source_location location) {
  ovsdklog::SubsystemLog(ctx, kSubsystemProto, logging::Level::Warn, message, Span(fields),
                         location);
}
void ProtocolError(const zestor::Context& ctx, std::string_view message, logging::Args fields,
                   std::source_location location) {
  ovsdklog::SubsystemLog(ctx, kSubsystemProto, logging::Level::Error, message, Span(fields),
                         location);
}
void ProtocolLog(const zestor::Context& ctx, logging::Level level, std::string_view message,
                 std::span<const logging::Arg> fields, std::source_location location) {
  ovsdklog::SubsystemLog(ctx, kSubsystemProto, level, message, fields, location);
}

}  // namespace protocol_logging
