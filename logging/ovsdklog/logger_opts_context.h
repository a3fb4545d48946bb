// Reading and deriving the LoggerOpts kept in a context. Every change copies
// the stored configuration, so contexts derived earlier keep theirs.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

#include "common/context.h"
#include "logging/ovsdklog/logger_opts.h"

namespace ovsdklog {

// The configuration stored under `key`, or null.
inline const LoggerOpts* FindLoggerOpts(const zestor::Context& ctx, std::string_view key) {
  return ctx.Value<LoggerOpts>(key);
}

// A deep copy of the configuration under `key` (the defaults when absent).
LoggerOpts CopyLoggerOpts(const zestor::Context& ctx, std::string_view key);

// A context in which the configuration under each of `opts_keys` holds the
// field `field` = `value` (replacing a value under the same key). One
// derivation for all of them.
zestor::Context WithLoggerOptsField(const zestor::Context& ctx,
                                    std::initializer_list<std::string_view> opts_keys,
                                    std::string_view field, const logging::Value& value);

// One field of WithLoggerOptsFields.
struct OptsField {
  std::string_view key;
  logging::Value value;
};

// As WithLoggerOptsField for each of `fields` in turn, in one derivation.
zestor::Context WithLoggerOptsFields(const zestor::Context& ctx,
                                     std::initializer_list<std::string_view> opts_keys,
                                     std::initializer_list<OptsField> fields);

// A context in which the configuration under `key` is `update` applied to a
// copy of the current one. For setting omission and masking rules.
zestor::Context UpdateLoggerOpts(const zestor::Context& ctx, std::string_view key,
                                 const std::function<void(LoggerOpts&)>& update);

}  // namespace ovsdklog
