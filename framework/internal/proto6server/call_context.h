// CallContext: the context one bridge call works on, made by the call's
// preamble: a cancellable child of the incoming context, registered with
// the server's ContextCancels when a stop may cancel it, with the
// framework's logging prepared on it. Its destructor removes the
// registration and cancels the child, which releases it from its parent.
#pragma once

#include <optional>

#include "common/context.h"
#include "framework/internal/logging/framework_context.h"
#include "framework/internal/proto6server/context_cancels.h"

namespace proto6server {

class CallContext {
 public:
  // `cancels` and `loggers` must outlive the object.
  CallContext(const zestor::Context& incoming, ContextCancels* cancels, bool stoppable,
              const framework_logging::FrameworkLoggers& loggers);
  ~CallContext();
  CallContext(const CallContext&) = delete;
  CallContext& operator=(const CallContext&) = delete;

  const zestor::Context& ctx() const { return ctx_; }

 private:
  ContextCancels* cancels_;
  std::optional<ContextCancels::Id> id_;
  zestor::CancelFunc cancel_;
  zestor::Context ctx_;
};

}  // namespace proto6server
