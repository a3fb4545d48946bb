// CallContext: the context one bridge call works on, made by the call's
// preamble: a cancellable child of the incoming context, registered with
// the server's set of contexts to cancel when a stop may cancel it, with the
// framework's logging prepared on it. Its destructor removes the
// registration and cancels the child, which releases it from its parent.
#pragma once

#include "common/cancel_set.h"
#include "common/context.h"
#include "framework/internal/logging/framework_context.h"

namespace proto6server {

class CallContext {
 public:
  // `cancels` and `loggers` must outlive the object.
  CallContext(const zestor::Context& incoming, zestor::CancelSet* cancels, bool stoppable,
              const framework_logging::FrameworkLoggers& loggers);
  ~CallContext();
  CallContext(const CallContext&) = delete;
  CallContext& operator=(const CallContext&) = delete;

  const zestor::Context& ctx() const { return ctx_; }

 private:
  zestor::CancelSet* cancels_;
  zestor::CancelSet::Id id_ = zestor::CancelSet::kNoEntry;
  zestor::CancelFunc cancel_;
  zestor::Context ctx_;
};

}  // namespace proto6server
