#include "internal/provider/regex_cache.h"

#include <mutex>
#include <utility>

namespace provider {

RegexCache::RegexCache(size_t capacity, size_t max_pattern_size)
    : capacity_(capacity), max_pattern_size_(max_pattern_size) {}

std::shared_ptr<const RE2> RegexCache::Find(std::string_view pattern) const {
  if (pattern.size() > max_pattern_size_) return nullptr;
  std::shared_lock lock(mu_);
  auto it = entries_.find(pattern);
  return it == entries_.end() ? nullptr : it->second;
}

void RegexCache::Add(std::string_view pattern, std::shared_ptr<const RE2> re) {
  if (capacity_ == 0 || pattern.size() > max_pattern_size_ || !re) return;
  std::unique_lock lock(mu_);
  if (entries_.find(pattern) != entries_.end()) return;
  std::string key(pattern);
  while (entries_.size() >= capacity_ && !order_.empty()) {
    entries_.erase(order_.front());
    order_.pop_front();
  }
  entries_.emplace(key, std::move(re));
  order_.push_back(std::move(key));
}

size_t RegexCache::size() const {
  std::shared_lock lock(mu_);
  return entries_.size();
}

RegexCache& SharedRegexCache() {
  // A compiled pattern keeps its matching state too, which may grow to
  // RE2's memory budget, so few are kept; a host rarely checks more
  // patterns than this over and over.
  static RegexCache* const cache = new RegexCache(16, 1024);
  return *cache;
}

}  // namespace provider
