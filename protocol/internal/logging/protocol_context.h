// The protocol server's per-request logging context: the SDK root logger,
// its "proto" subsystem and the provider root logger, and the request's
// fields on them.
#pragma once

#include <any>
#include <memory>
#include <mutex>
#include <optional>
#include <source_location>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/call_scope.h"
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

// The fields the protocol server sets on a request's loggers, besides the
// request id. Views: the texts must outlive the call that takes them.
struct RequestFields {
  // "ov_provider_addr" and "ov_rpc" on the SDK root, "proto" and provider
  // loggers.
  std::string_view address;
  std::string_view rpc;
  // "ov_proto_version" on the "proto" subsystem only.
  std::string_view version;
  // The type field of calls about one type (kKeyResourceType,
  // kKeyDataSourceType or kKeyEphemeralResourceType) on the same three
  // loggers, with the request's type name; none when the key is empty.
  std::string_view type_key;
  std::string_view type_name;
};

// The request loggers of one server: the loggers InitContext makes, with
// the request's fields. Made once and put into each request's context in
// one derivation, for as long as the environment variables their levels
// come from read the same (when one changes, they are made again); or, for
// options that cannot be made once, made in each request's own context.
class RequestLoggers {
 public:
  // How the loggers are made.
  enum class Making {
    // Once: for options whose outputs are fixed.
    kOnce,
    // For every request, in its context: for an option that takes the
    // standard error stream as it is at each request, or a context that
    // holds a test sink.
    kPerRequest,
  };

  // `level_variables` names every environment variable that the options
  // read a level from. `environment` must outlive this object.
  RequestLoggers(ovsdklog::Options sdk_options, ovsdklog::Options provider_options,
                 std::vector<std::string> level_variables,
                 const zestor::Environment& environment = zestor::ProcessEnvironment(),
                 Making making = Making::kOnce);

  // A child of `ctx` with the request loggers carrying "ov_req_id" (a new
  // request id from `random`; when none can be made, "unable to assign
  // request ID: <error>") and `fields`. Fields the context already set on
  // the three loggers stay, under the request's own keys the request's win.
  zestor::Context Init(const zestor::Context& ctx, const RequestFields& fields,
                       RandomSource* random = &SecureRandom()) const;
  // What Init puts into a child of `ctx`, for a caller that derives that
  // child itself; only when the loggers are made once (otherwise nothing,
  // and Init is the way).
  std::optional<zestor::CallValues> Values(const zestor::Context& ctx, const RequestFields& fields,
                                           RandomSource* random = &SecureRandom()) const;

 private:
  struct Made;
  // The loggers for what the level variables read now, made again when that changed.
  std::shared_ptr<const Made> Current() const;
  std::shared_ptr<const Made> Make(std::vector<std::optional<std::string>> levels) const;
  // The configurations of the three loggers with the request's fields: those
  // of `made` where it has them, else those of `ctx`.
  static std::vector<std::pair<zestor::ContextKey, std::any>> FieldValues(
      const zestor::Context& ctx, const Made* made, const RequestFields& fields,
      RandomSource* random);

  const ovsdklog::Options sdk_options_;
  const ovsdklog::Options provider_options_;
  const std::vector<std::string> level_variables_;
  const zestor::Environment& environment_;
  const Making making_;
  const ovsdklog::SubsystemLevelRecorder proto_level_;
  mutable std::mutex mu_;
  mutable std::shared_ptr<const Made> made_;  // under mu_
};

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
