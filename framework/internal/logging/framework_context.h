// The framework's logging on a request context: the "framework" subsystem
// ("sdk.framework"), made once per request after the protocol context exists,
// carrying the request's root fields.
#pragma once

#include <optional>
#include <source_location>
#include <span>
#include <string_view>

#include "common/call_scope.h"
#include "common/context.h"
#include "common/environment.h"
#include "logging/logger.h"
#include "logging/ovsdklog/subsystem.h"

namespace framework_logging {

inline constexpr std::string_view kSubsystemFramework = "framework";

inline constexpr std::string_view kKeyFunctionName = "ov_function_name";
inline constexpr std::string_view kKeyAttributePath = "ov_attribute_path";
inline constexpr std::string_view kKeyResourceType = "ov_resource_type";
inline constexpr std::string_view kKeyDataSourceType = "ov_data_source_type";
inline constexpr std::string_view kKeyEphemeralResourceType = "ov_ephemeral_resource_type";
inline constexpr std::string_view kKeyValueType = "ov_value_type";

// A context with the "framework" subsystem: location offset 1, level from
// "OV_LOG_SDK_FRAMEWORK", the SDK root's fields copied. `environment` must
// outlive the call.
zestor::Context InitContext(const zestor::Context& ctx,
                            const zestor::Environment& environment = zestor::ProcessEnvironment());

// InitContext for the requests of one server: the subsystem is made once per
// SDK root logger and level, and put into each request's context in one
// derivation. The level variable is read on every call. `environment` must
// outlive the object.
class FrameworkLoggers {
 public:
  explicit FrameworkLoggers(const zestor::Environment& environment = zestor::ProcessEnvironment());

  // As InitContext(ctx, environment).
  zestor::Context Init(const zestor::Context& ctx) const { return maker_.Init(ctx); }
  // What Init puts into a child of `ctx`, for a caller that derives that
  // child itself; nothing when Init must be used instead.
  std::optional<zestor::CallValues> Values(const zestor::Context& ctx) const;

 private:
  ovsdklog::SubsystemMaker maker_;
};

// Records on the "framework" subsystem; `fields` is a flat key, value list.
void FrameworkTrace(const zestor::Context& ctx, std::string_view message, logging::Args fields = {},
                    std::source_location location = std::source_location::current());
void FrameworkDebug(const zestor::Context& ctx, std::string_view message, logging::Args fields = {},
                    std::source_location location = std::source_location::current());
void FrameworkWarn(const zestor::Context& ctx, std::string_view message, logging::Args fields = {},
                   std::source_location location = std::source_location::current());
void FrameworkError(const zestor::Context& ctx, std::string_view message, logging::Args fields = {},
                    std::source_location location = std::source_location::current());

// "ov_attribute_path" on the "framework" subsystem. Takes the path's text form.
zestor::Context FrameworkWithAttributePath(const zestor::Context& ctx, std::string_view path);

}  // namespace framework_logging
