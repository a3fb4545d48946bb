/*
 * Ties a call's context to the stop set for as long as the scope lives.
 */
#include "common/call_scope.h"

namespace zestor {

CallScope::CallScope(const Context& incoming, CallValues values, CancelSet* stops) : stops_(stops) {
  auto [derived, cancel] = incoming.WithCancel(values.shared, std::move(values.own));
  cancel_ = cancel;
  ctx_ = std::move(derived);
  // A closed set cancels at once, leaving id_ at kNoEntry.
  if (stops_ != nullptr) id_ = stops_->Add(std::move(cancel));
}

CallScope::~CallScope() {
  if (id_ != CancelSet::kNoEntry) stops_->Remove(id_);
  cancel_();
}

}  // namespace zestor
