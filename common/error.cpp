/*
 * Implements Error as a shared pointer to an immutable node, with one node type for plain texts
 * and one that also holds a cause. Unwrap moves one node down the chain and an empty Error marks
 * its end, which is what Is relies on to stop. Panic is separate: it runs an optional process-wide
 * hook, prints and aborts.
 */
#include "common/error.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace zestor {
namespace {

class SimpleError final : public ErrorNode {
 public:
  explicit SimpleError(std::string message) : message_(std::move(message)) {}
  std::string Message() const override { return message_; }

 private:
  std::string message_;
};

class WrappedError final : public ErrorNode {
 public:
  WrappedError(std::string message, Error cause)
      : message_(std::move(message)), cause_(std::move(cause)) {}
  std::string Message() const override { return message_; }
  Error Unwrap() const override { return cause_; }

 private:
  std::string message_;
  Error cause_;
};

}  // namespace

Error ErrorNode::Unwrap() const { return Error(); }

Error Error::New(std::string message) {
  return Error(std::make_shared<SimpleError>(std::move(message)));
}

Error Error::Wrap(std::string message, Error cause) {
  return Error(std::make_shared<WrappedError>(std::move(message), std::move(cause)));
}

Error Error::WrapPrefix(std::string_view prefix, Error cause) {
  std::string message(prefix);
  message += ": ";
  // The cause's text must be read before the cause is moved away in the return.
  message += cause.Message();
  return Wrap(std::move(message), std::move(cause));
}

Error Error::Unwrap() const { return node_ ? node_->Unwrap() : Error(); }

bool Error::Is(const Error& target) const {
  // The loop never visits the empty end of a chain, so an empty target is answered here: it
  // matches only an empty error.
  if (!target) return !*this;
  for (Error e = *this; e; e = e.Unwrap()) {
    if (e.node_ == target.node_) return true;
  }
  return false;
}

namespace {
std::atomic<void (*)()> before_panic{nullptr};
}  // namespace

void SetBeforePanic(void (*hook)()) { before_panic.store(hook); }

void Panic(std::string_view message) {
  if (void (*hook)() = before_panic.load()) hook();
  // The precision bounds the print, since a string_view need not be null-terminated.
  std::fprintf(stderr, "panic: %.*s\n", static_cast<int>(message.size()), message.data());
  std::fflush(stderr);
  std::abort();
}

}  // namespace zestor
