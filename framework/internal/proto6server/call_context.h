// CallContext: the context one bridge call works on, made by the call's
// preamble: a cancellable child of the incoming context, in the server's set
// of contexts to cancel when a stop may cancel it, with the framework's
// logging prepared on it. Its end takes the child out of the set and cancels
// it, which releases it from its parent.
#pragma once

#include <optional>

#include "common/call_scope.h"
#include "common/cancel_set.h"
#include "common/context.h"
#include "framework/internal/logging/framework_context.h"

namespace proto6server {

class CallContext {
 public:
  // `cancels` and `loggers` must outlive the object.
  CallContext(const zestor::Context& incoming, zestor::CancelSet* cancels, bool stoppable,
              const framework_logging::FrameworkLoggers& loggers);
  CallContext(const CallContext&) = delete;
  CallContext& operator=(const CallContext&) = delete;

  const zestor::Context& ctx() const { return scope_->ctx(); }

 private:
  // Set for the whole call.
  std::optional<zestor::CallScope> scope_;
};

}  // namespace proto6server
