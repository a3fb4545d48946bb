// SignalWatch: calls a function on a task of its own when one of a list of
// signals arrives, for as long as the watch lives. While it lives those
// signals no longer have their default effect; destroying it first puts the
// previous handling back, then ends the task.
#pragma once

#include <signal.h>

#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "common/result.h"

namespace ov6server {

class SignalWatch {
 public:
  // Only one watch may be active in the process at a time.
  static zestor::Result<std::unique_ptr<SignalWatch>> Start(const std::vector<int>& signals,
                                                            std::function<void()> on_signal);
  ~SignalWatch();
  SignalWatch(const SignalWatch&) = delete;
  SignalWatch& operator=(const SignalWatch&) = delete;

 private:
  SignalWatch() = default;
  void Run();

  std::function<void()> on_signal_;
  std::vector<std::pair<int, struct sigaction>> previous_;
  int pipe_[2] = {-1, -1};
  std::thread task_;
};

}  // namespace ov6server
