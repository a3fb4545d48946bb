// The process-wide record of logging subsystems: for each subsystem name ever
// created in this process, the level it was last created with. Written under
// an exclusive lock, read under a shared one; each thread also remembers the
// subsystems it has already found, so the per-record check usually takes no
// lock at all (entries are never removed, only their levels change).
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string_view>

#include "logging/level.h"

namespace ovsdklog {

// Records `level` (NoLevel included) as the level of `subsystem`.
void RecordSubsystemLevel(std::string_view subsystem, logging::Level level);

// RecordSubsystemLevel for one subsystem that is created again and again
// (once per request): the subsystem's entry is found once, and each record
// is then a single store. Thread-safe.
class SubsystemLevelRecorder {
 public:
  explicit SubsystemLevelRecorder(std::string_view subsystem);
  // As RecordSubsystemLevel(subsystem, level).
  void Record(logging::Level level) const;

 private:
  std::atomic<int32_t>* level_;  // an entry of the process-wide record, never freed
};

// The level `subsystem` was last created with, as its number; -1 when it was
// never created in this process. (A plain integer, so the hot path returns in
// a register.)
int32_t SubsystemLevelNumber(std::string_view subsystem);

// The level `subsystem` was last created with; nullopt when it was never
// created in this process.
inline std::optional<logging::Level> SubsystemLevel(std::string_view subsystem) {
  int32_t level = SubsystemLevelNumber(subsystem);
  if (level < 0) return std::nullopt;
  return static_cast<logging::Level>(level);
}

}  // namespace ovsdklog
