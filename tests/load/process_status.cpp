/*
 * Scans the status file of a process line by line, keeping three decimal fields and the mask of
 * caught signals.
 */
#include "tests/load/process_status.h"

#include <fstream>
#include <sstream>
#include <string>

namespace zestor::load {

std::optional<ProcessStatus> ReadProcessStatus(pid_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/status");
  if (!file) return std::nullopt;
  ProcessStatus status;
  int found = 0;
  std::string line;
  while (std::getline(file, line)) {
    // The mask is hexadecimal without a prefix, so it is parsed before the decimal reading below.
    if (line.rfind("SigCgt:", 0) == 0) {
      status.caught_signals = std::stoull(line.substr(7), nullptr, 16);
      continue;
    }
    std::istringstream fields(line);
    std::string key;
    long value = 0;
    fields >> key >> value;
    if (!fields) continue;
    long* slot = key == "VmRSS:"     ? &status.rss_kib
                 : key == "VmHWM:"   ? &status.hwm_kib
                 : key == "Threads:" ? &status.threads
                                     : nullptr;
    if (slot == nullptr) continue;
    *slot = value;
    ++found;
  }
  // An exited process not yet reaped still has this file but no memory lines, so it gives nullopt.
  if (found != 3) return std::nullopt;
  return status;
}

}  // namespace zestor::load
