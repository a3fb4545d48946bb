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

#include <atomic>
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
  // The order is worked out once per state of the map and kept.
  template <typename Fn>
  void ForEach(Fn&& fn) const {
    if (head_ == nullptr) return;
    for (const Node* node : SortedFrom(*head_, size_)) fn(node->key, node->value);
  }

 private:
  struct Node {
    Node() = default;
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;
    ~Node() { delete sorted.load(std::memory_order_acquire); }

    std::string key;
    logging::Value value;
    std::shared_ptr<Node> next;  // older entries; never changed once made
    // The live entries of the list that starts here, sorted by key; made by
    // the first ForEach from here and kept. Keys and links never change once
    // a node is made (only the value of an unshared front node does, and
    // the list holds nodes, not values), so it stays right; copies on other
    // threads may ask at once, hence the atomic.
    mutable std::atomic<const std::vector<const Node*>*> sorted{nullptr};
  };
  // The newest node of `key`, or null.
  Node* FindNode(std::string_view key) const;
  // Puts a new node for `key` in front and returns it.
  Node& Push(std::string_view key, logging::Value value);
  // The `live` entries (newest of each key) of the list from `head`, sorted
  // by key.
  static std::vector<const Node*> Sorted(const Node* head, size_t live);
  // The same, kept in `head`.
  static const std::vector<const Node*>& SortedFrom(const Node& head, size_t live);
  // Rebuilds the list from its live entries when shadowed ones dominate.
  void CompactIfLong();

  std::shared_ptr<Node> head_;
  size_t size_ = 0;    // distinct keys
  size_t length_ = 0;  // nodes in the list, shadowed ones included
};

}  // namespace ovsdklog
