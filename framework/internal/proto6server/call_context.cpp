#include "framework/internal/proto6server/call_context.h"

#include <utility>

namespace proto6server {

CallContext::CallContext(const zestor::Context& incoming, ContextCancels* cancels, bool stoppable,
                         const framework_logging::FrameworkLoggers& loggers)
    : cancels_(cancels) {
  auto [derived, cancel] = incoming.WithCancel();
  cancel_ = cancel;
  if (stoppable) id_ = cancels_->Register(std::move(cancel));
  ctx_ = loggers.Init(derived);
}

CallContext::~CallContext() {
  if (id_) cancels_->Unregister(*id_);
  cancel_();
}

}  // namespace proto6server
