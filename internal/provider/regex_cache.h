// A bounded, thread-safe store of compiled patterns, keyed by pattern text.
#pragma once

#include <re2/re2.h>

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace provider {

class RegexCache {
 public:
  // Holds at most `capacity` patterns, each at most `max_pattern_size` bytes
  // long; longer patterns are never kept. When full, the pattern kept longest
  // makes room for a new one.
  RegexCache(size_t capacity, size_t max_pattern_size);

  // The compiled form of `pattern`, or null when it is not kept.
  std::shared_ptr<const RE2> Find(std::string_view pattern) const;

  // Keeps `re`, the compiled form of `pattern`, when the pattern is short
  // enough; a pattern kept already keeps its first compiled form.
  void Add(std::string_view pattern, std::shared_ptr<const RE2> re);

  size_t size() const;

 private:
  const size_t capacity_;
  const size_t max_pattern_size_;
  mutable std::shared_mutex mu_;
  // Looked up by string_view, without copying the pattern.
  struct Hash {
    using is_transparent = void;
    size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
  };
  std::unordered_map<std::string, std::shared_ptr<const RE2>, Hash, std::equal_to<>>
      entries_;                    // under mu_
  std::deque<std::string> order_;  // under mu_: the kept patterns, oldest first
};

// The process's store used by RegexMatches.
RegexCache& SharedRegexCache();

}  // namespace provider
