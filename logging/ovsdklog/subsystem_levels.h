// The process-wide record of logging subsystems: for each subsystem name ever
// created in this process, the level it was last created with. Written under
// an exclusive lock, read under a shared one; each thread also remembers the
// subsystems it has already found, so the per-record check usually takes no
// lock at all (entries are never removed, only their levels change).
#pragma once

#include <optional>
#include <string_view>

#include "logging/level.h"

namespace ovsdklog {

// Records `level` (NoLevel included) as the level of `subsystem`.
void RecordSubsystemLevel(std::string_view subsystem, logging::Level level);

// The level `subsystem` was last created with; nullopt when it was never
// created in this process.
std::optional<logging::Level> SubsystemLevel(std::string_view subsystem);

}  // namespace ovsdklog
