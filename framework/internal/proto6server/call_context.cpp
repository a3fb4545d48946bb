#include "framework/internal/proto6server/call_context.h"

#include <utility>

namespace proto6server {

CallContext::CallContext(const zestor::Context& incoming, zestor::CancelSet* cancels,
                         bool stoppable, const framework_logging::FrameworkLoggers& loggers) {
  // The cancellable child and the framework's logging in one derivation
  // when the logging is only values.
  std::optional<zestor::CallValues> values = loggers.Values(incoming);
  scope_.emplace(incoming, values ? std::move(*values) : zestor::CallValues(),
                 stoppable ? cancels : nullptr);
  if (!values) scope_->Use(loggers.Init(scope_->ctx()));
}

}  // namespace proto6server
