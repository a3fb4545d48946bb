// Test helper: runs a function on a thread with a small stack, as request
// threads of a server may have.
#pragma once

#include <pthread.h>

#include <cstddef>
#include <functional>

#include "common/error.h"

namespace provider::testing {

inline void RunOnSmallStack(std::function<void()> body, std::size_t stack_bytes = 256 * 1024) {
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  if (pthread_attr_setstacksize(&attr, stack_bytes) != 0) zestor::Panic("bad stack size");
  pthread_t thread;
  auto trampoline = [](void* arg) -> void* {
    (*static_cast<std::function<void()>*>(arg))();
    return nullptr;
  };
  if (pthread_create(&thread, &attr, trampoline, &body) != 0) zestor::Panic("pthread_create");
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attr);
}

}  // namespace provider::testing
