#include "common/context.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <iterator>
#include <map>
#include <mutex>
#include <thread>

namespace zestor {

const Error& ContextCanceled() {
  static const Error* const error = new Error(Error::New("context canceled"));
  return *error;
}

const Error& ContextDeadlineExceeded() {
  static const Error* const error = new Error(Error::New("context deadline exceeded"));
  return *error;
}

namespace context_internal {

using Clock = Context::Clock;

// One registration with a cancellable state: a child context to end with
// the same error, or an OnDone callback. Children are held weakly, so a
// child nobody uses any more is freed without waiting for its parent.
struct Registration {
  uint64_t id;
  std::weak_ptr<CancelState> child;
  std::function<void()> callback;  // empty for a child
};

// The cancellation state of one cancellable context. Children and OnDone
// callbacks register here; ending the state runs them outside the lock.
struct CancelState {
  ~CancelState();

  // Ends the state with `error` unless it has ended already.
  void Cancel(const Error& error);
  // Ends the state when its deadline has passed; returns whether it is done.
  bool PollDeadline();
  // Register a child or a callback; each returns 0 (and registers nothing,
  // leaving `callback` as it was) when the state is already done.
  uint64_t RegisterChild(const std::shared_ptr<CancelState>& child);
  uint64_t RegisterCallback(std::function<void()>& callback);
  bool Unregister(uint64_t id);

  std::atomic<bool> done{false};
  std::mutex mu;
  std::condition_variable cv;
  // Written once under `mu` before `done` is set; read after `done` is seen.
  Error error;
  // In registration order; a request's context has a handful at most, and
  // the vector's storage is reused as they come and go.
  std::vector<Registration> registrations;  // guarded by mu
  uint64_t next_id = 1;                     // guarded by mu

  // Fixed at construction.
  std::optional<Clock::time_point> deadline;
  std::shared_ptr<CancelState> parent;

  std::atomic<uint64_t> parent_registration{0};
  std::atomic<uint64_t> timer_id{0};
};

// One process-wide thread that ends contexts when their deadlines pass. It
// starts with the first deadline and is never joined (the object is leaked on
// purpose so that it outlives every context, including static ones).
class DeadlineTimer {
 public:
  static DeadlineTimer& Instance() {
    static DeadlineTimer* const timer = new DeadlineTimer();
    return *timer;
  }

  uint64_t Add(Clock::time_point when, std::weak_ptr<CancelState> state) {
    std::lock_guard<std::mutex> lock(mu_);
    if (!started_) {
      std::thread([this] { Run(); }).detach();
      started_ = true;
    }
    uint64_t id = next_id_++;
    bool earliest = queue_.empty() || when < queue_.begin()->first.first;
    queue_.emplace(std::make_pair(when, id), std::move(state));
    if (earliest) cv_.notify_one();
    return id;
  }

  void Remove(Clock::time_point when, uint64_t id) {
    std::lock_guard<std::mutex> lock(mu_);
    queue_.erase(std::make_pair(when, id));
  }

 private:
  void Run() {
    std::unique_lock<std::mutex> lock(mu_);
    for (;;) {
      if (queue_.empty()) {
        cv_.wait(lock);
        continue;
      }
      auto first = queue_.begin();
      // A copy: waiting releases the lock, and Remove may erase the entry.
      const Clock::time_point when = first->first.first;
      if (Clock::now() < when) {
        cv_.wait_until(lock, when);
        continue;
      }
      std::weak_ptr<CancelState> weak = std::move(first->second);
      queue_.erase(first);
      lock.unlock();
      {
        // Scoped so that a last reference is dropped before the lock is retaken.
        std::shared_ptr<CancelState> state = weak.lock();
        if (state) state->Cancel(ContextDeadlineExceeded());
      }
      lock.lock();
    }
  }

  std::mutex mu_;
  std::condition_variable cv_;
  std::map<std::pair<Clock::time_point, uint64_t>, std::weak_ptr<CancelState>> queue_;
  uint64_t next_id_ = 1;
  bool started_ = false;
};

CancelState::~CancelState() {
  // A child dropped without being cancelled must not stay registered forever.
  if (parent) parent->Unregister(parent_registration.load());
  uint64_t timer = timer_id.load();
  if (timer != 0 && deadline) DeadlineTimer::Instance().Remove(*deadline, timer);
}

void CancelState::Cancel(const Error& cause) {
  std::vector<Registration> to_run;
  {
    std::lock_guard<std::mutex> lock(mu);
    if (done.load(std::memory_order_relaxed)) return;
    error = cause;
    done.store(true, std::memory_order_release);
    to_run.swap(registrations);
  }
  cv.notify_all();
  if (parent) parent->Unregister(parent_registration.exchange(0));
  uint64_t timer = timer_id.exchange(0);
  if (timer != 0) DeadlineTimer::Instance().Remove(*deadline, timer);
  for (Registration& registration : to_run) {
    if (registration.callback) {
      registration.callback();
    } else if (std::shared_ptr<CancelState> child = registration.child.lock()) {
      child->Cancel(cause);
    }
  }
}

bool CancelState::PollDeadline() {
  if (done.load(std::memory_order_acquire)) return true;
  if (deadline && Clock::now() >= *deadline) {
    Cancel(ContextDeadlineExceeded());
    return true;
  }
  return false;
}

uint64_t CancelState::RegisterChild(const std::shared_ptr<CancelState>& child) {
  std::lock_guard<std::mutex> lock(mu);
  if (done.load(std::memory_order_relaxed)) return 0;
  registrations.push_back(Registration{next_id++, child, nullptr});
  return registrations.back().id;
}

uint64_t CancelState::RegisterCallback(std::function<void()>& callback) {
  std::lock_guard<std::mutex> lock(mu);
  if (done.load(std::memory_order_relaxed)) return 0;
  registrations.push_back(Registration{next_id++, {}, std::move(callback)});
  return registrations.back().id;
}

bool CancelState::Unregister(uint64_t id) {
  if (id == 0) return false;
  // The registration is destroyed after the lock is released: what a
  // callback captured may hold the last reference to a child, whose
  // destructor unregisters from this very state.
  Registration removed;
  {
    std::lock_guard<std::mutex> lock(mu);
    // The newest registrations usually leave first.
    auto it = std::find_if(registrations.rbegin(), registrations.rend(),
                           [id](const Registration& r) { return r.id == id; });
    if (it == registrations.rend()) return false;
    removed = std::move(*it);
    registrations.erase(std::next(it).base());
  }
  return true;
}

struct Entry {
  Entry(uint64_t h, std::string k, std::any v)
      : hash(h), own_key(std::move(k)), value(std::move(v)) {}
  Entry(uint64_t h, std::shared_ptr<const std::string> k, std::any v)
      : hash(h), shared_key(std::move(k)), value(std::move(v)) {}
  std::string_view key() const { return shared_key != nullptr ? *shared_key : own_key; }

  uint64_t hash;
  // The key's text: its own, or one shared by every context given the same
  // ContextKey.
  std::string own_key;
  std::shared_ptr<const std::string> shared_key;
  std::any value;
};

struct Node {
  std::shared_ptr<const Node> parent;
  // The nearest cancellable state on the way to the root; null when the
  // context can never end.
  std::shared_ptr<CancelState> cancel;
  // Values of this node, searched from the back (newest first), then those
  // of `shared`, which are older.
  std::vector<Entry> entries;
  std::shared_ptr<const std::vector<Entry>> shared;
  // The nearest ancestor that holds values, so lookups skip cancel nodes.
  const Node* value_parent = nullptr;
};

namespace {

// Keys are compared in full after a hash match, so the hash only has to be
// quick and spread well; it takes eight bytes per step.
uint64_t HashKey(std::string_view key) {
  uint64_t hash = 0x9e3779b97f4a7c15ull ^ key.size();
  size_t i = 0;
  for (; i + 8 <= key.size(); i += 8) {
    uint64_t word;
    std::memcpy(&word, key.data() + i, 8);
    hash = (hash ^ word) * 0xff51afd7ed558ccdull;
    hash ^= hash >> 32;
  }
  uint64_t tail = 0;
  if (i < key.size()) std::memcpy(&tail, key.data() + i, key.size() - i);
  hash = (hash ^ tail) * 0xc4ceb9fe1a85ec53ull;
  return hash ^ (hash >> 29);
}

bool HoldsValues(const Node& node) { return !node.entries.empty() || node.shared != nullptr; }

std::shared_ptr<Node> NewChild(const std::shared_ptr<const Node>& parent) {
  auto node = std::make_shared<Node>();
  node->parent = parent;
  if (parent) {
    node->cancel = parent->cancel;
    node->value_parent = HoldsValues(*parent) ? parent.get() : parent->value_parent;
  }
  return node;
}

const std::any* FindIn(const std::vector<Entry>& entries, uint64_t hash, std::string_view key) {
  for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
    if (it->hash == hash && it->key() == key) return &it->value;
  }
  return nullptr;
}

}  // namespace
}  // namespace context_internal

using context_internal::CancelState;
using context_internal::DeadlineTimer;
using context_internal::Node;

void CancelFunc::operator()() const {
  if (state_) state_->Cancel(ContextCanceled());
}

bool DoneCallback::Stop() const {
  std::shared_ptr<CancelState> state = state_.lock();
  return state && state->Unregister(id_);
}

Context::Context() = default;

std::pair<Context, CancelFunc> Context::WithCancel() const {
  return DeriveCancellable(std::nullopt);
}

std::pair<Context, CancelFunc> Context::WithDeadline(Clock::time_point deadline) const {
  return DeriveCancellable(deadline);
}

std::pair<Context, CancelFunc> Context::WithTimeout(Clock::duration timeout) const {
  return DeriveCancellable(Clock::now() + timeout);
}

std::pair<Context, CancelFunc> Context::WithCancel(
    const ContextValues& shared, std::vector<std::pair<ContextKey, std::any>> values) const {
  return DeriveCancellable(std::nullopt, &shared, &values);
}

std::pair<Context, CancelFunc> Context::DeriveCancellable(
    std::optional<Clock::time_point> deadline, const ContextValues* shared,
    std::vector<std::pair<ContextKey, std::any>>* values) const {
  std::shared_ptr<CancelState> parent_state = node_ ? node_->cancel : nullptr;
  auto state = std::make_shared<CancelState>();
  state->parent = parent_state;
  state->deadline = deadline;
  if (parent_state && parent_state->deadline) {
    state->deadline =
        deadline ? std::min(*deadline, *parent_state->deadline) : parent_state->deadline;
  }

  std::shared_ptr<Node> node = context_internal::NewChild(node_);
  node->cancel = state;
  if (shared != nullptr) node->shared = shared->entries_;
  if (values != nullptr) {
    node->entries.reserve(values->size());
    for (auto& [key, value] : *values) {
      node->entries.emplace_back(key.hash_, std::move(key.text_), std::move(value));
    }
  }

  if (parent_state) {
    uint64_t id = parent_state->RegisterChild(state);
    if (id == 0) {
      state->Cancel(parent_state->error);
    } else {
      state->parent_registration.store(id);
    }
  }
  if (deadline && !state->PollDeadline()) {
    state->timer_id.store(DeadlineTimer::Instance().Add(*state->deadline, state));
    // A cancel that raced with the registration left nothing to remove it.
    if (state->done.load()) {
      uint64_t timer = state->timer_id.exchange(0);
      if (timer != 0) DeadlineTimer::Instance().Remove(*state->deadline, timer);
    }
  }
  return {Context(std::move(node)), CancelFunc(std::move(state))};
}

Context Context::WithValue(std::string key, std::any value) const {
  std::shared_ptr<Node> node = context_internal::NewChild(node_);
  uint64_t hash = context_internal::HashKey(key);
  node->entries.emplace_back(hash, std::move(key), std::move(value));
  return Context(std::move(node));
}

ContextKey::ContextKey(std::string text)
    : text_(std::make_shared<const std::string>(std::move(text))),
      hash_(context_internal::HashKey(*text_)) {}

Context Context::WithValues(const ContextValues& shared,
                            std::vector<std::pair<ContextKey, std::any>> values) const {
  std::shared_ptr<Node> node = context_internal::NewChild(node_);
  node->shared = shared.entries_;
  node->entries.reserve(values.size());
  for (auto& [key, value] : values) {
    node->entries.emplace_back(key.hash_, std::move(key.text_), std::move(value));
  }
  return Context(std::move(node));
}

ContextValues::ContextValues(std::vector<std::pair<std::string, std::any>> values) {
  if (values.empty()) return;
  auto entries = std::make_shared<std::vector<context_internal::Entry>>();
  entries->reserve(values.size());
  for (auto& [key, value] : values) {
    uint64_t hash = context_internal::HashKey(key);
    entries->emplace_back(hash, std::move(key), std::move(value));
  }
  entries_ = std::move(entries);
}

Context Context::WithValues(const ContextValues& shared,
                            std::vector<std::pair<std::string, std::any>> values) const {
  std::shared_ptr<Node> node = context_internal::NewChild(node_);
  node->shared = shared.entries_;
  node->entries.reserve(values.size());
  for (auto& [key, value] : values) {
    uint64_t hash = context_internal::HashKey(key);
    node->entries.emplace_back(hash, std::move(key), std::move(value));
  }
  return Context(std::move(node));
}

Context Context::WithValues(std::vector<std::pair<std::string, std::any>> values) const {
  return WithValues(ContextValues(), std::move(values));
}

bool Context::Done() const { return node_ && node_->cancel && node_->cancel->PollDeadline(); }

Error Context::Err() const {
  if (!Done()) return Error();
  return node_->cancel->error;
}

std::optional<Context::Clock::time_point> Context::Deadline() const {
  if (!node_ || !node_->cancel) return std::nullopt;
  return node_->cancel->deadline;
}

void Context::Wait() const {
  if (!node_ || !node_->cancel) {
    // Nothing can end this context.
    std::mutex mu;
    std::condition_variable never;
    std::unique_lock<std::mutex> lock(mu);
    never.wait(lock, [] { return false; });
    return;
  }
  CancelState& state = *node_->cancel;
  if (state.deadline) {
    while (!WaitUntil(*state.deadline)) {
    }
    return;
  }
  std::unique_lock<std::mutex> lock(state.mu);
  state.cv.wait(lock, [&] { return state.done.load(std::memory_order_acquire); });
}

bool Context::WaitFor(Clock::duration timeout) const { return WaitUntil(Clock::now() + timeout); }

bool Context::WaitUntil(Clock::time_point time) const {
  if (!node_ || !node_->cancel) {
    std::this_thread::sleep_until(time);
    return false;
  }
  CancelState& state = *node_->cancel;
  for (;;) {
    if (state.PollDeadline()) return true;
    if (Clock::now() >= time) return false;
    Clock::time_point wake = state.deadline ? std::min(time, *state.deadline) : time;
    std::unique_lock<std::mutex> lock(state.mu);
    if (state.cv.wait_until(lock, wake,
                            [&] { return state.done.load(std::memory_order_acquire); })) {
      return true;
    }
  }
}

DoneCallback Context::OnDone(std::function<void()> callback) const {
  if (!node_ || !node_->cancel) return DoneCallback();
  std::shared_ptr<CancelState> state = node_->cancel;
  if (!state->PollDeadline()) {
    uint64_t id = state->RegisterCallback(callback);
    if (id != 0) return DoneCallback(state, id);
  }
  callback();
  return DoneCallback();
}

const std::any* Context::Value(std::string_view key) const {
  if (!node_) return nullptr;
  uint64_t hash = context_internal::HashKey(key);
  const Node* node = context_internal::HoldsValues(*node_) ? node_.get() : node_->value_parent;
  for (; node != nullptr; node = node->value_parent) {
    if (const std::any* value = context_internal::FindIn(node->entries, hash, key)) return value;
    if (node->shared != nullptr) {
      if (const std::any* value = context_internal::FindIn(*node->shared, hash, key)) return value;
    }
  }
  return nullptr;
}

}  // namespace zestor
