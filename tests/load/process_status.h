// ProcessStatus: what /proc/<pid>/status says about a running process's
// memory and threads.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>

namespace zestor::load {

struct ProcessStatus {
  long rss_kib = 0;  // VmRSS: resident now
  long hwm_kib = 0;  // VmHWM: the most ever resident
  long threads = 0;
  // SigCgt: bit n-1 is set when signal n has a handler.
  uint64_t caught_signals = 0;
};

// Nullopt when the process is gone or the file cannot be read.
std::optional<ProcessStatus> ReadProcessStatus(pid_t pid);

}  // namespace zestor::load
