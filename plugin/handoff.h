// Handoff: an unbuffered queue. A Put completes only once a taker has the
// value, so a producer waits for its consumer. Several handoffs can share one
// WaitHub so that a task can wait on whichever of them is ready first.
//
// Waits also end when a stop predicate becomes true; predicates that the
// handoffs cannot be told about (a gRPC call's cancellation) are polled every
// kStopPollInterval.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace zestor::plugin {

inline constexpr std::chrono::milliseconds kStopPollInterval{20};

using StopFn = std::function<bool()>;

// The lock and wake-up signal of a group of handoffs.
struct WaitHub {
  std::mutex mu;
  std::condition_variable cv;

  // Waits for a wake-up or one poll interval, under `lock` of `mu`.
  void Wait(std::unique_lock<std::mutex>& lock) { cv.wait_for(lock, kStopPollInterval); }
  // Waits for a wake-up alone: for a wait whose every end is signalled.
  void WaitForSignal(std::unique_lock<std::mutex>& lock) { cv.wait(lock); }
};

template <typename T>
class Handoff {
 public:
  explicit Handoff(std::shared_ptr<WaitHub> hub) : hub_(std::move(hub)) {}
  Handoff(const Handoff&) = delete;
  Handoff& operator=(const Handoff&) = delete;

  const std::shared_ptr<WaitHub>& hub() const { return hub_; }

  // Waits until a taker has `value`. False when the handoff closed or `stop`
  // answered true before that; the value is then dropped.
  bool Put(T value, const StopFn& stop = nullptr) {
    std::unique_lock<std::mutex> lock(hub_->mu);
    while (slot_.has_value() && !Stopped(stop)) Wait(lock, stop);
    if (Stopped(stop)) return false;
    slot_ = std::move(value);
    const uint64_t mine = ++put_count_;
    hub_->cv.notify_all();
    while (taken_count_ < mine) {
      if (Stopped(stop)) {
        slot_.reset();
        ++taken_count_;  // withdrawn: the slot is free for the next producer
        hub_->cv.notify_all();
        return false;
      }
      Wait(lock, stop);
    }
    return true;
  }

  // Takes the waiting value, if any. The caller holds the hub's lock.
  std::optional<T> TryTakeLocked() {
    if (!slot_.has_value()) return std::nullopt;
    std::optional<T> value = std::move(slot_);
    slot_.reset();
    ++taken_count_;
    hub_->cv.notify_all();
    return value;
  }

  // Waits for a value; nullopt when the handoff closed or `stop` answered
  // true first.
  std::optional<T> Take(const StopFn& stop = nullptr) {
    std::unique_lock<std::mutex> lock(hub_->mu);
    for (;;) {
      if (std::optional<T> value = TryTakeLocked()) return value;
      if (Stopped(stop)) return std::nullopt;
      Wait(lock, stop);
    }
  }

  // Waits up to `timeout` for a value; nullopt when none came, the handoff
  // closed or `stop` answered true first.
  std::optional<T> TakeFor(std::chrono::steady_clock::duration timeout,
                           const StopFn& stop = nullptr) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    return Take([&] { return std::chrono::steady_clock::now() >= deadline || (stop && stop()); });
  }

  // Ends every wait, now and later. The caller holds the hub's lock.
  void CloseLocked() {
    closed_ = true;
    hub_->cv.notify_all();
  }
  void Close() {
    std::lock_guard<std::mutex> lock(hub_->mu);
    CloseLocked();
  }
  bool ClosedLocked() const { return closed_; }

 private:
  bool Stopped(const StopFn& stop) const { return closed_ || (stop && stop()); }
  // Every change of the slot and the closing are signalled; only a stop
  // predicate needs polling.
  void Wait(std::unique_lock<std::mutex>& lock, const StopFn& stop) {
    if (stop) {
      hub_->Wait(lock);
    } else {
      hub_->WaitForSignal(lock);
    }
  }

  std::shared_ptr<WaitHub> hub_;
  std::optional<T> slot_;
  uint64_t put_count_ = 0;
  uint64_t taken_count_ = 0;
  bool closed_ = false;
};

}  // namespace zestor::plugin
