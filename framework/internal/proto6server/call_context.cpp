#include "framework/internal/proto6server/call_context.h"

#include <utility>

#include "framework/internal/logging/framework_context.h"

namespace proto6server {

CallContext::CallContext(const zestor::Context& incoming, ContextCancels* cancels, bool stoppable,
                         const zestor::Environment& environment)
    : cancels_(cancels) {
  auto [derived, cancel] = incoming.WithCancel();
  cancel_ = cancel;
  if (stoppable) id_ = cancels_->Register(std::move(cancel));
  ctx_ = framework_logging::InitContext(derived, environment);
}

CallContext::~CallContext() {
  if (id_) cancels_->Unregister(*id_);
  cancel_();
}

}  // namespace proto6server
