// Context: the request context every layer passes on explicitly. It carries
// cancellation (cancel functions, deadlines, waiting and callbacks) and values
// stored under text keys. A Context is an immutable handle around shared state:
// copying it is one reference-count increment, deriving a child never changes
// the parent, and a child's values shadow the parent's under the same key.
// All operations are thread-safe.
#pragma once

#include <any>
#include <chrono>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/error.h"

namespace zestor {

namespace context_internal {
struct Node;
struct CancelState;
struct Entry;
}  // namespace context_internal

// The error of a context ended by its cancel function: "context canceled".
const Error& ContextCanceled();
// The error of a context whose deadline passed: "context deadline exceeded".
const Error& ContextDeadlineExceeded();

// Ends a cancellable context (and all contexts derived from it) with
// ContextCanceled. Calling it again, or after the context ended otherwise, does
// nothing. Copies share the same target; a default-constructed one is inert.
// Callers should call it once the work is over so the parent forgets the child.
class CancelFunc {
 public:
  CancelFunc() = default;
  void operator()() const;

 private:
  friend class Context;
  explicit CancelFunc(std::shared_ptr<context_internal::CancelState> state)
      : state_(std::move(state)) {}
  std::shared_ptr<context_internal::CancelState> state_;
};

// Calls a cancel function when it goes out of scope, so a cancellable child
// made for one piece of work ends with that work on every way out.
class ScopedCancel {
 public:
  explicit ScopedCancel(CancelFunc cancel) : cancel_(std::move(cancel)) {}
  ~ScopedCancel() { cancel_(); }
  ScopedCancel(const ScopedCancel&) = delete;
  ScopedCancel& operator=(const ScopedCancel&) = delete;

 private:
  CancelFunc cancel_;
};

// Handle of a callback registered with Context::OnDone.
class DoneCallback {
 public:
  DoneCallback() = default;
  // Unregisters the callback. Returns true when this stopped it from running;
  // false when it has already run, is running, or was stopped before.
  bool Stop() const;

 private:
  friend class Context;
  DoneCallback(std::weak_ptr<context_internal::CancelState> state, uint64_t id)
      : state_(std::move(state)), id_(id) {}
  std::weak_ptr<context_internal::CancelState> state_;
  uint64_t id_ = 0;
};

// A key made once for values set on many contexts: its text is shared, not
// copied, and its hash is computed once. Immutable; cheap to copy.
class ContextKey {
 public:
  explicit ContextKey(std::string text);
  const std::string& text() const { return *text_; }

 private:
  friend class Context;
  std::shared_ptr<const std::string> text_;
  uint64_t hash_;
};

// Values made once and put into many contexts: each key is hashed once, and
// every context holding the set shares its values instead of copying them.
// Immutable; copying it is one reference-count increment. With a repeated
// key the last entry wins.
class ContextValues {
 public:
  ContextValues() = default;
  explicit ContextValues(std::vector<std::pair<std::string, std::any>> values);

  bool empty() const { return entries_ == nullptr; }

 private:
  friend class Context;
  // Null when empty.
  std::shared_ptr<const std::vector<context_internal::Entry>> entries_;
};

class Context {
 public:
  using Clock = std::chrono::steady_clock;

  // The background context: never ends, holds no values.
  Context();
  static Context Background() { return Context(); }

  // --- Deriving -----------------------------------------------------------

  // A child that ends when `cancel` is called or when this context ends,
  // whichever comes first.
  std::pair<Context, CancelFunc> WithCancel() const;
  // A child that also ends with ContextDeadlineExceeded at `deadline`. A
  // deadline later than this context's own keeps the earlier one.
  std::pair<Context, CancelFunc> WithDeadline(Clock::time_point deadline) const;
  std::pair<Context, CancelFunc> WithTimeout(Clock::duration timeout) const;
  // WithCancel and then WithValues(shared, values), as one child.
  std::pair<Context, CancelFunc> WithCancel(
      const ContextValues& shared, std::vector<std::pair<ContextKey, std::any>> values) const;

  // A child holding `value` under `key`, shadowing any earlier value there.
  Context WithValue(std::string key, std::any value) const;
  // One child holding several values at once (cheaper than a chain of
  // WithValue; with a repeated key the last entry wins).
  Context WithValues(std::vector<std::pair<std::string, std::any>> values) const;
  // One child holding `shared` and `values`; `values` are the newer, so they
  // shadow `shared`'s under the same key.
  Context WithValues(const ContextValues& shared,
                     std::vector<std::pair<std::string, std::any>> values = {}) const;
  Context WithValues(const ContextValues& shared,
                     std::vector<std::pair<ContextKey, std::any>> values) const;

  // --- Cancellation -------------------------------------------------------

  // Whether the context has ended (polling; one atomic load for contexts
  // without a deadline).
  bool Done() const;
  // Why the context ended: empty while it runs, else ContextCanceled or
  // ContextDeadlineExceeded (or the error that ended an ancestor).
  Error Err() const;
  // The effective deadline, when there is one.
  std::optional<Clock::time_point> Deadline() const;

  // Blocks until the context ends. On a context that can never end (the
  // background context and its value children) this blocks forever.
  void Wait() const;
  // Blocks until the context ends or the time is up; returns Done().
  bool WaitFor(Clock::duration timeout) const;
  bool WaitUntil(Clock::time_point time) const;

  // Runs `callback` once when the context ends, on the thread that ends it
  // (or right away on this thread when it has already ended). On a context
  // that can never end the callback is dropped and never runs.
  DoneCallback OnDone(std::function<void()> callback) const;

  // --- Values -------------------------------------------------------------

  // The newest value stored under `key`, or null. The pointer stays valid as
  // long as any context sharing that value lives.
  const std::any* Value(std::string_view key) const;
  // The newest value under `key` when it holds a T; null when the key is
  // absent or its newest value has another type.
  template <typename T>
  const T* Value(std::string_view key) const {
    return std::any_cast<T>(Value(key));
  }

 private:
  explicit Context(std::shared_ptr<const context_internal::Node> node) : node_(std::move(node)) {}
  // `shared` and `values` (may be null) go into the new child.
  std::pair<Context, CancelFunc> DeriveCancellable(
      std::optional<Clock::time_point> deadline, const ContextValues* shared = nullptr,
      std::vector<std::pair<ContextKey, std::any>>* values = nullptr) const;

  // Null for the background context.
  std::shared_ptr<const context_internal::Node> node_;
};

}  // namespace zestor
