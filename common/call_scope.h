// CallScope: the context one call works on, from its start to its end. It is
// a cancellable child of the incoming context that holds the call's values,
// made in one derivation, and while the call runs its cancel function is in
// a CancelSet, so that a stop can end it. Ending the scope takes the entry
// out and cancels the child, which releases it from its parent.
#pragma once

#include <any>
#include <utility>
#include <vector>

#include "common/cancel_set.h"
#include "common/context.h"

namespace zestor {

// What a call puts into its context: values made once and shared by many
// calls, and the call's own.
struct CallValues {
  ContextValues shared;
  std::vector<std::pair<ContextKey, std::any>> own;
};

class CallScope {
 public:
  // `stops` (null when no stop ends the call) must outlive the scope.
  CallScope(const Context& incoming, CallValues values, CancelSet* stops);
  ~CallScope();
  CallScope(const CallScope&) = delete;
  CallScope& operator=(const CallScope&) = delete;

  const Context& ctx() const { return ctx_; }
  // Makes `derived`, a context derived from ctx(), the one the call works on
  // from now on.
  void Use(Context derived) { ctx_ = std::move(derived); }

 private:
  CancelSet* stops_;
  CancelSet::Id id_ = CancelSet::kNoEntry;
  CancelFunc cancel_;
  Context ctx_;
};

}  // namespace zestor
