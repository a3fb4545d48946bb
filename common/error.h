// Errors as values: an Error is either empty (no error) or a shared, immutable
// chain of error nodes. A node has a message and may wrap a cause, so wrapping
// keeps the inner error reachable (Unwrap, Is, As) while its text carries the
// context in front of the cause's text.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace zestor {

class Error;

// One node of an error chain. Subclass it for errors that carry data (for
// example an attribute path) and find them again with Error::As.
class ErrorNode {
 public:
  virtual ~ErrorNode() = default;
  // The full text of this error, including the text of any wrapped cause.
  virtual std::string Message() const = 0;
  // The wrapped cause, or an empty Error.
  virtual Error Unwrap() const;
};

class [[nodiscard]] Error {
 public:
  // The empty error: "no error".
  Error() = default;
  explicit Error(std::shared_ptr<const ErrorNode> node) : node_(std::move(node)) {}

  // A plain error with a fixed text.
  static Error New(std::string message);
  // An error whose text is `message` and that unwraps to `cause`. The caller
  // formats the cause's text into `message` (the "...: %w" form).
  static Error Wrap(std::string message, Error cause);
  // "prefix: <cause text>", unwrapping to `cause`.
  static Error WrapPrefix(std::string_view prefix, Error cause);

  explicit operator bool() const { return node_ != nullptr; }
  bool ok() const { return node_ == nullptr; }

  // The text of the error; empty for the empty error.
  std::string Message() const { return node_ ? node_->Message() : std::string(); }
  Error Unwrap() const;

  // Whether `target` is this error or any error in its chain, by identity.
  // Sentinel errors are made once and compared with Is.
  bool Is(const Error& target) const;

  // The first node of type T in the chain, or null.
  template <typename T>
  const T* As() const {
    for (Error e = *this; e; e = e.Unwrap()) {
      if (const T* t = dynamic_cast<const T*>(e.node_.get())) return t;
    }
    return nullptr;
  }

  const ErrorNode* node() const { return node_.get(); }

 private:
  std::shared_ptr<const ErrorNode> node_;
};

// Prints the message to standard error and aborts. For programming errors that
// no outside input can reach.
[[noreturn]] void Panic(std::string_view message);

// Sets what Panic runs first, such as writing out records a log sink still
// holds; null for nothing.
void SetBeforePanic(void (*hook)());

}  // namespace zestor
