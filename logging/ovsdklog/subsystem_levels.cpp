#include "logging/ovsdklog/subsystem_levels.h"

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

// The cells this thread has looked up before.
struct ThreadCache {
  static constexpr int kCapacity = 8;
  const LevelCell* cells[kCapacity];
  int count = 0;
};
thread_local ThreadCache thread_cache;

}  // namespace

void RecordSubsystemLevel(std::string_view subsystem, logging::Level level) {
  Registry& registry = TheRegistry();
  std::unique_lock<std::shared_mutex> lock(registry.mu);
  auto it = registry.cells.find(subsystem);
  if (it == registry.cells.end()) {
    it = registry.cells.emplace(std::string(subsystem), std::make_unique<LevelCell>(subsystem))
             .first;
  }
  it->second->level.store(static_cast<int32_t>(level), std::memory_order_relaxed);
}

std::optional<logging::Level> SubsystemLevel(std::string_view subsystem) {
  ThreadCache& cache = thread_cache;
  for (int i = 0; i < cache.count; ++i) {
    if (cache.cells[i]->name == subsystem) {
      return static_cast<logging::Level>(cache.cells[i]->level.load(std::memory_order_relaxed));
    }
  }
  Registry& registry = TheRegistry();
  std::shared_lock<std::shared_mutex> lock(registry.mu);
  auto it = registry.cells.find(subsystem);
  if (it == registry.cells.end()) return std::nullopt;
  const LevelCell* cell = it->second.get();
  if (cache.count < ThreadCache::kCapacity) cache.cells[cache.count++] = cell;
  return static_cast<logging::Level>(cell->level.load(std::memory_order_relaxed));
}

}  // namespace ovsdklog
