#include "framework/internal/proto6server/call_context.h"

#include <any>
#include <utility>
#include <vector>

namespace proto6server {

CallContext::CallContext(const zestor::Context& incoming, zestor::CancelSet* cancels,
                         bool stoppable, const framework_logging::FrameworkLoggers& loggers)
    : cancels_(cancels) {
  // The cancellable child and the framework's logging in one derivation
  // when the logging is only values.
  zestor::ContextValues shared;
  std::vector<std::pair<zestor::ContextKey, std::any>> values;
  const bool only_values = loggers.Values(incoming, &shared, &values);
  auto [derived, cancel] =
      only_values ? incoming.WithCancel(shared, std::move(values)) : incoming.WithCancel();
  cancel_ = cancel;
  if (stoppable) id_ = cancels_->Add(std::move(cancel));
  ctx_ = only_values ? derived : loggers.Init(derived);
}

CallContext::~CallContext() {
  if (id_ != zestor::CancelSet::kNoEntry) cancels_->Remove(id_);
  cancel_();
}

}  // namespace proto6server
