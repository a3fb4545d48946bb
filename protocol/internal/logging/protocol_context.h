// The protocol server's per-request logging context: the SDK root logger,
// its "proto" subsystem and the provider root logger, and the builders that
// set the request's fields on them.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <source_location>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/context.h"
#include "common/environment.h"
#include "logging/logger.h"
#include "logging/ovsdklog/logger_opts.h"
#include "logging/ovsdklog/subsystem_levels.h"
#include "protocol/internal/logging/random_source.h"

namespace protocol_logging {

// A context with fresh request loggers: the SDK root logger (level from
// "OV_LOG_SDK", then `sdk_options`), the "proto" subsystem (location offset
// 1, level from "OV_LOG_SDK_PROTO", then `sdk_options`) and the provider root
// logger (`provider_options`). `environment` must outlive the call.
zestor::Context InitContext(const zestor::Context& ctx, const ovsdklog::Options& sdk_options,
                            const ovsdklog::Options& provider_options,
                            const zestor::Environment& environment = zestor::ProcessEnvironment());

// The loggers InitContext makes, made once and put into each request's
// context in one derivation, for as long as the environment variables their
// levels come from read the same (when one changes, they are made again).
// For options whose outputs are fixed: an option that takes the standard
// error stream as it is at each request cannot be made once.
class RequestLoggers {
 public:
  // `level_variables` names every environment variable that the options read
  // a level from. `environment` must outlive this object.
  RequestLoggers(ovsdklog::Options sdk_options, ovsdklog::Options provider_options,
                 std::vector<std::string> level_variables,
                 const zestor::Environment& environment = zestor::ProcessEnvironment());

  // As InitContext(ctx, sdk_options, provider_options, environment).
  zestor::Context Init(const zestor::Context& ctx) const;

  // As Init and then RequestFieldsWithVersionContext, in one derivation.
  zestor::Context InitWithRequestFields(const zestor::Context& ctx, std::string_view address,
                                        std::string_view rpc, std::string_view version,
                                        RandomSource* random) const;

 private:
  struct Made;
  // The loggers for what the level variables read now, made again when that changed.
  std::shared_ptr<const Made> Current() const;
  std::shared_ptr<const Made> Make(std::vector<std::optional<std::string>> levels) const;

  const ovsdklog::Options sdk_options_;
  const ovsdklog::Options provider_options_;
  const std::vector<std::string> level_variables_;
  const zestor::Environment& environment_;
  const ovsdklog::SubsystemLevelRecorder proto_level_;
  mutable std::mutex mu_;
  mutable std::shared_ptr<const Made> made_;  // under mu_
};

// "ov_req_id" = a new request id on the SDK root, "proto" and provider
// loggers; when no id can be made, "unable to assign request ID: <error>".
zestor::Context RequestIdContext(const zestor::Context& ctx,
                                 RandomSource* random = &SecureRandom());

// RequestIdContext, ProviderAddressContext and RpcContext in turn, in one
// derivation.
zestor::Context RequestFieldsContext(const zestor::Context& ctx, std::string_view address,
                                     std::string_view rpc, RandomSource* random = &SecureRandom());

// RequestFieldsContext and then ProtocolVersionContext with `version`, in one
// derivation.
zestor::Context RequestFieldsWithVersionContext(const zestor::Context& ctx,
                                                std::string_view address, std::string_view rpc,
                                                std::string_view version,
                                                RandomSource* random = &SecureRandom());

// "ov_provider_addr", "ov_rpc", "ov_resource_type", "ov_data_source_type",
// "ov_ephemeral_resource_type" on the same three loggers.
zestor::Context ProviderAddressContext(const zestor::Context& ctx, std::string_view address);
zestor::Context RpcContext(const zestor::Context& ctx, std::string_view rpc);
zestor::Context ResourceContext(const zestor::Context& ctx, std::string_view type_name);
zestor::Context DataSourceContext(const zestor::Context& ctx, std::string_view type_name);
zestor::Context EphemeralResourceContext(const zestor::Context& ctx, std::string_view type_name);

// "ov_proto_version" on the "proto" subsystem only.
zestor::Context ProtocolVersionContext(const zestor::Context& ctx, std::string_view version);

// A field on the "proto" subsystem only.
zestor::Context ProtocolSetField(const zestor::Context& ctx, std::string_view key,
                                 const logging::Value& value);

// Records on the "proto" subsystem.
void ProtocolTrace(const zestor::Context& ctx, std::string_view message, logging::Args fields = {},
                   std::source_location location = std::source_location::current());
void ProtocolDebug(const zestor::Context& ctx, std::string_view message, logging::Args fields = {},
                   std::source_location location = std::source_location::current());
void ProtocolWarn(const zestor::Context& ctx, std::string_view message, logging::Args fields = {},
                  std::source_location location = std::source_location::current());
void ProtocolError(const zestor::Context& ctx, std::string_view message, logging::Args fields = {},
                   std::source_location location = std::source_location::current());
// Any level, with fields built at run time.
void ProtocolLog(const zestor::Context& ctx, logging::Level level, std::string_view message,
                 std::span<const logging::Arg> fields,
                 std::source_location location = std::source_location::current());

}  // namespace protocol_logging
