/*
 * Derives contexts with changed logger configurations. Each function copies the stored
 * configuration, changes the copy and stores it under the same key in a new context, leaving the
 * one passed in as it was. The field functions collect the changed copies for their keys first and
 * then derive once.
 */
#include "logging/ovsdklog/logger_opts_context.h"

#include <utility>
#include <vector>

namespace ovsdklog {

LoggerOpts CopyLoggerOpts(const zestor::Context& ctx, std::string_view key) {
  const LoggerOpts* stored = FindLoggerOpts(ctx, key);
  // Without a stored entry the result is a plain default configuration, whose Output is still null
  // because no options were applied.
  return stored != nullptr ? stored->Copy() : LoggerOpts();
}

zestor::Context WithLoggerOptsField(const zestor::Context& ctx,
                                    std::initializer_list<std::string_view> opts_keys,
                                    std::string_view field, const logging::Value& value) {
  std::vector<std::pair<std::string, std::any>> values;
  values.reserve(opts_keys.size());
  for (std::string_view key : opts_keys) {
    LoggerOpts opts = CopyLoggerOpts(ctx, key);
    opts.Fields.Set(field, value);
    values.emplace_back(std::string(key), std::move(opts));
  }
  return ctx.WithValues(std::move(values));
}

zestor::Context WithLoggerOptsFields(const zestor::Context& ctx,
                                     std::initializer_list<std::string_view> opts_keys,
                                     std::initializer_list<OptsField> fields) {
  std::vector<std::pair<std::string, std::any>> values;
  values.reserve(opts_keys.size());
  for (std::string_view key : opts_keys) {
    LoggerOpts opts = CopyLoggerOpts(ctx, key);
    // Fields are set in list order, so the last value wins when a key is repeated.
    for (const OptsField& field : fields) opts.Fields.Set(field.key, field.value);
    values.emplace_back(std::string(key), std::move(opts));
  }
  return ctx.WithValues(std::move(values));
}

zestor::Context UpdateLoggerOpts(const zestor::Context& ctx, std::string_view key,
                                 const std::function<void(LoggerOpts&)>& update) {
  LoggerOpts opts = CopyLoggerOpts(ctx, key);
  // `update` works on a local that is moved away afterwards, so it must not keep the reference.
  update(opts);
  return ctx.WithValue(std::string(key), std::move(opts));
}

}  // namespace ovsdklog
