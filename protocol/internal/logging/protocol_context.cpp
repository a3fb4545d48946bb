/*
 * Sets up the loggers a request logs through and puts them, with the request's own fields, into
 * its context. InitContext makes the SDK root, "proto" subsystem and provider root loggers.
 * RequestLoggers either makes them once and shares them until a level variable changes, or makes
 * them anew in each request's context. In both cases FieldValues copies the three option sets and
 * adds the request's fields to the copies, so the shared set stays unchanged. The Protocol
 * functions then log to the "proto" subsystem through that context.
 */
#include "protocol/internal/logging/protocol_context.h"

#include <any>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "logging/ovsdklog/context_keys.h"
#include "logging/ovsdklog/logger_opts_context.h"
#include "logging/ovsdklog/root_logger.h"
#include "logging/ovsdklog/subsystem.h"
#include "logging/ovsdklog/subsystem_levels.h"
#include "protocol/internal/logging/keys.h"
#include "protocol/internal/logging/request_id.h"

namespace protocol_logging {
namespace {

const std::string& ProtoOptsKey() {
  static const std::string* const key =
      new std::string(ovsdklog::SubsystemLoggerOptsKey(kSubsystemProto));
  return *key;
}

// A failed draw does not fail the request: the error text takes the place of the id in the logs.
std::string RequestId(RandomSource* random) {
  zestor::Result<std::string> id = NewRequestId(random);
  return id.ok() ? std::move(id).value() : "unable to assign request ID: " + id.error().Message();
}

std::span<const logging::Arg> Span(logging::Args args) { return {args.begin(), args.size()}; }

}  // namespace

// Each step works on the context the step before returned, so the last one carries all three
// loggers. Both SDK loggers list the environment's level ahead of sdk_options; keep that order, as
// a later option may replace an earlier one.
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

// The keys of the three configurations that take the request's fields.
constexpr size_t kOptsCount = 3;
// The place of the "proto" entry in OptsContextKey and in Made::opts; the two must keep the same
// order.
constexpr size_t kProtoOpts = 1;
const zestor::ContextKey& OptsContextKey(size_t i) {
  // Made on first use and kept for the life of the process. The order is SDK root, "proto",
  // provider root, and i must be below kOptsCount.
  static const zestor::ContextKey* const keys = new zestor::ContextKey[kOptsCount]{
      zestor::ContextKey(std::string(ovsdklog::kSDKRootLoggerOptsKey)),
      zestor::ContextKey(ProtoOptsKey()),
      zestor::ContextKey(std::string(ovsdklog::kProviderRootLoggerOptsKey))};
  return keys[i];
}
std::string_view OptsKey(size_t i) { return OptsContextKey(i).text(); }

// One set of loggers with the level readings that led to it. It is handed out as a pointer to
// const, so a request can go on using its set after another thread has put a newer one in place.
struct RequestLoggers::Made {
  // What the level variables read when the loggers were made.
  std::vector<std::optional<std::string>> levels;
  // The loggers and their structured-logger options, shared by every request.
  zestor::ContextValues loggers;
  // The configurations InitContext stores, copied into each request, which
  // sets its fields on them; empty where InitContext stored none.
  std::optional<ovsdklog::LoggerOpts> opts[kOptsCount];
  // Stays NoLevel when InitContext stored no options for the "proto" subsystem.
  logging::Level proto_level = logging::Level::NoLevel;
};

RequestLoggers::RequestLoggers(ovsdklog::Options sdk_options, ovsdklog::Options provider_options,
                               std::vector<std::string> level_variables,
                               const zestor::Environment& environment, Making making)
    : sdk_options_(std::move(sdk_options)),
      provider_options_(std::move(provider_options)),
      level_variables_(std::move(level_variables)),
      environment_(environment),
      making_(making),
      proto_level_(kSubsystemProto) {}

// Makes the loggers in an empty context, so nothing from a particular request gets into the shared
// set, then takes out the values so that they can be laid over any request's context.
std::shared_ptr<const RequestLoggers::Made> RequestLoggers::Make(
    std::vector<std::optional<std::string>> levels) const {
  auto made = std::make_shared<Made>();
  made->levels = std::move(levels);
  const zestor::Context base =
      InitContext(zestor::Context(), sdk_options_, provider_options_, environment_);
  const std::string proto_key = ovsdklog::SubsystemKey(kSubsystemProto);
  std::vector<std::pair<std::string, std::any>> loggers;
  // The three LoggerOpts are left out here because each request needs its own copy to put fields
  // on.
  for (std::string_view key :
       {ovsdklog::kSDKRootKey, ovsdklog::kSDKRootOptionsKey, std::string_view(proto_key),
        ovsdklog::kProviderRootKey, ovsdklog::kProviderRootOptionsKey}) {
    if (const std::any* value = base.Value(key)) loggers.emplace_back(std::string(key), *value);
  }
  made->loggers = zestor::ContextValues(std::move(loggers));
  for (size_t i = 0; i < kOptsCount; ++i) {
    if (const ovsdklog::LoggerOpts* opts = ovsdklog::FindLoggerOpts(base, OptsKey(i))) {
      // A copy is needed, as base goes away when this function returns.
      made->opts[i] = *opts;
    }
  }
  if (made->opts[kProtoOpts]) made->proto_level = made->opts[kProtoOpts]->Level;
  return made;
}

// Returns the shared loggers, remaking them when a level variable differs from the reading they
// were made with. An unset variable and an empty one count as different.
std::shared_ptr<const RequestLoggers::Made> RequestLoggers::Current() const {
  std::shared_ptr<const Made> made;
  {
    // The lock covers just the pointer; reading the environment and Make run without it. Two
    // requests that see a change together may therefore both make loggers, and the later store
    // stays.
    std::lock_guard<std::mutex> lock(mu_);
    made = made_;
  }
  // The variables are read on every request, and compared in place.
  bool same = made != nullptr;
  std::vector<std::optional<std::string>> levels;
  for (size_t i = 0; i < level_variables_.size(); ++i) {
    std::optional<std::string> level = environment_.Get(level_variables_[i]);
    if (same && level == made->levels[i]) continue;
    if (same) {
      same = false;
      levels.reserve(level_variables_.size());
      // At the first difference the equal readings before it are copied over. With three variables
      // and a change at i = 1, levels gets entry 0 here, the new entry 1 below and entry 2 in the
      // next round, so it ends complete.
      levels.assign(made->levels.begin(), made->levels.begin() + static_cast<std::ptrdiff_t>(i));
    }
    levels.push_back(std::move(level));
  }
  if (!same) {
    made = Make(std::move(levels));
    std::lock_guard<std::mutex> lock(mu_);
    made_ = made;
  } else {
    // Making the subsystem records its level; so does every request.
    proto_level_.Record(made->proto_level);
  }
  return made;
}

std::vector<std::pair<zestor::ContextKey, std::any>> RequestLoggers::FieldValues(
    const zestor::Context& ctx, const Made* made, const RequestFields& fields,
    RandomSource* random) {
  // The request's fields, set once and shared by every configuration that
  // holds no fields of its own (the usual case); the "proto" subsystem's
  // adds the protocol version in front of the same entries.
  ovsdklog::FieldMap request_fields;
  request_fields.Set(kKeyRequestId, RequestId(random));
  request_fields.Set(kKeyProviderAddress, fields.address);
  request_fields.Set(kKeyRpc, fields.rpc);
  if (!fields.type_key.empty()) request_fields.Set(fields.type_key, fields.type_name);
  // Copied before the version is added, so this function puts the version on the "proto" subsystem
  // alone.
  ovsdklog::FieldMap proto_fields = request_fields;
  proto_fields.Set(kKeyProtocolVersion, fields.version);

  std::vector<std::pair<zestor::ContextKey, std::any>> values;
  values.reserve(kOptsCount);
  for (size_t i = 0; i < kOptsCount; ++i) {
    // Options the loggers did not set come from the context, as the fields
    // would be set on them after InitContext.
    ovsdklog::LoggerOpts opts = made != nullptr && made->opts[i]
                                    ? *made->opts[i]
                                    : ovsdklog::CopyLoggerOpts(ctx, OptsKey(i));
    const ovsdklog::FieldMap& own = i == kProtoOpts ? proto_fields : request_fields;
    // Options that already have fields keep them as a base, and the request's fields are set on
    // top one by one.
    if (opts.Fields.empty()) {
      opts.Fields = own;
    } else {
      own.ForEach([&opts](const std::string& key, const logging::Value& value) {
        opts.Fields.Set(key, value);
      });
    }
    values.emplace_back(OptsContextKey(i), std::move(opts));
  }
  return values;
}

// Gives the values without building a context, or nullopt when the loggers are made per request,
// in which case Init does the work.
std::optional<zestor::CallValues> RequestLoggers::Values(const zestor::Context& ctx,
                                                         const RequestFields& fields,
                                                         RandomSource* random) const {
  if (making_ != Making::kOnce) return std::nullopt;
  // Holding the pointer keeps this set alive while FieldValues reads it, even if another request
  // replaces it.
  const std::shared_ptr<const Made> made = Current();
  return zestor::CallValues{made->loggers, FieldValues(ctx, made.get(), fields, random)};
}

zestor::Context RequestLoggers::Init(const zestor::Context& ctx, const RequestFields& fields,
                                     RandomSource* random) const {
  if (std::optional<zestor::CallValues> values = Values(ctx, fields, random)) {
    return ctx.WithValues(values->shared, std::move(values->own));
  }
  // Made in the request's context: the fields go on the configurations that
  // InitContext stored there.
  const zestor::Context base = InitContext(ctx, sdk_options_, provider_options_, environment_);
  // The null made sends FieldValues to base for each option set. No shared values are passed,
  // because base already holds the loggers.
  return base.WithValues(zestor::ContextValues(), FieldValues(base, nullptr, fields, random));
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
// Takes a level chosen at run time; the fields are already a span and need no conversion.
void ProtocolLog(const zestor::Context& ctx, logging::Level level, std::string_view message,
                 std::span<const logging::Arg> fields, std::source_location location) {
  ovsdklog::SubsystemLog(ctx, kSubsystemProto, level, message, fields, location);
}

}  // namespace protocol_logging
