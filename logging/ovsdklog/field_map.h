// FieldMap: the fields of a logger configuration, by key. Copies share their
// entries, so copying a configuration costs one reference count however many
// fields it holds, and setting a field adds one entry in front of the shared
// ones; a change to one copy never shows in another. Every request copies
// its loggers' configurations once per field it sets, which is why this is
// not a plain std::map.
//
// Not thread-safe for concurrent changes of one map; copies may be used and
// changed on different threads.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "logging/value.h"

namespace ovsdklog {

class FieldMap {
 public:
  FieldMap() = default;

  // Sets `key` to `value`, replacing the value under the same key.
  void Set(std::string_view key, logging::Value value);
  // The value under `key`, created null when absent. The reference is valid
  // until this map is next copied or changed.
  logging::Value& operator[](std::string_view key);

  // The value under `key`, or null.
  const logging::Value* Find(std::string_view key) const;
  // The value under `key`; throws std::out_of_range when absent.
  const logging::Value& at(std::string_view key) const;

  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }

  // Calls `fn(key, value)` for every field in ascending byte order of keys.
  template <typename Fn>
  void ForEach(Fn&& fn) const {
    if (head_ == nullptr) return;
    Entries entries;
    Sorted(entries);
    for (size_t i = 0; i < entries.size; ++i) fn(entries.data[i]->key, entries.data[i]->value);
  }

 private:
  struct Node {
    std::string key;
    logging::Value value;
    std::shared_ptr<Node> next;  // older entries; never changed once shared
  };
  // Live entries, on the stack for the usual few fields.
  struct Entries {
    static constexpr size_t kInline = 32;
    const Node* inline_items[kInline];
    std::vector<const Node*> spilled;
    const Node** data = inline_items;
    size_t size = 0;
    void push_back(const Node* node);
  };

  // The newest node of `key`, or null.
  Node* FindNode(std::string_view key) const;
  // Puts a new node for `key` in front and returns it.
  Node& Push(std::string_view key, logging::Value value);
  // The live entries (newest of each key), sorted by key.
  void Sorted(Entries& entries) const;
  // Rebuilds the list from its live entries when shadowed ones dominate.
  void CompactIfLong();

  std::shared_ptr<Node> head_;
  size_t size_ = 0;    // distinct keys
  size_t length_ = 0;  // nodes in the list, shadowed ones included
};

}  // namespace ovsdklog
