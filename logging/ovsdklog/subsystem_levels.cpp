#include "logging/ovsdklog/subsystem_levels.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <unordered_map>

namespace ovsdklog {
namespace {

struct LevelCell {
  explicit LevelCell(std::string_view n) : name(n) {}
  const std::string name;
  std::atomic<int32_t> level{0};
};

struct StringHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
};

struct Registry {
  std::shared_mutex mu;
  // Cells are never freed, so their addresses may be remembered anywhere.
  std::unordered_map<std::string, std::unique_ptr<LevelCell>, StringHash, std::equal_to<>> cells;
};

Registry& TheRegistry() {
  static Registry* const registry = new Registry();
  return *registry;
}

// Negative numbers are kept out: they mean "never created" to readers.
int32_t LevelNumber(logging::Level level) {
  return std::max<int32_t>(0, static_cast<int32_t>(level));
}

// The cell of `subsystem`, made (as never created) when there is none yet.
LevelCell* CellOf(std::string_view subsystem) {
  Registry& registry = TheRegistry();
  std::unique_lock<std::shared_mutex> lock(registry.mu);
  auto it = registry.cells.find(subsystem);
  if (it == registry.cells.end()) {
    auto cell = std::make_unique<LevelCell>(subsystem);
    cell->level.store(-1, std::memory_order_relaxed);
    it = registry.cells.emplace(std::string(subsystem), std::move(cell)).first;
  }
  return it->second.get();
}

}  // namespace

SubsystemLevelRecorder::SubsystemLevelRecorder(std::string_view subsystem)
    : level_(&CellOf(subsystem)->level) {}

void SubsystemLevelRecorder::Record(logging::Level level) const {
  level_->store(LevelNumber(level), std::memory_order_relaxed);
}

void RecordSubsystemLevel(std::string_view subsystem, logging::Level level) {
  Registry& registry = TheRegistry();
  const int32_t number = LevelNumber(level);
  {
    // Every request records its subsystems again: once a cell exists, its
    // level is stored under the shared lock.
    std::shared_lock<std::shared_mutex> lock(registry.mu);
    auto it = registry.cells.find(subsystem);
    if (it != registry.cells.end()) {
      it->second->level.store(number, std::memory_order_relaxed);
      return;
    }
  }
  std::unique_lock<std::shared_mutex> lock(registry.mu);
  auto it = registry.cells.find(subsystem);
  if (it == registry.cells.end()) {
    it = registry.cells.emplace(std::string(subsystem), std::make_unique<LevelCell>(subsystem))
             .first;
  }
  it->second->level.store(number, std::memory_order_relaxed);
}

int32_t SubsystemLevelNumber(std::string_view subsystem) {
  Registry& registry = TheRegistry();
  std::shared_lock<std::shared_mutex> lock(registry.mu);
  auto it = registry.cells.find(subsystem);
  if (it == registry.cells.end()) return -1;
  const LevelCell* cell = it->second.get();
  return cell->level.load(std::memory_order_relaxed);
}

}  // namespace ovsdklog
