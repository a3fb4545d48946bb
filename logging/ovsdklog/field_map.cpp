/*
 * Stores the map as a singly linked list: a change normally pushes a node in front, and lookups
 * walk from the front, so the first match holds the current value. Older nodes of that key stay
 * behind it, shadowed, until CompactIfLong copies the live ones into a new list. Ordered reads use
 * Sorted, which skips shadowed nodes, and SortedFrom, which keeps the result in the front node.
 */
#include "logging/ovsdklog/field_map.h"

#include <stdexcept>
#include <utility>

namespace ovsdklog {

FieldMap::Node* FieldMap::FindNode(std::string_view key) const {
  for (Node* node = head_.get(); node != nullptr; node = node->next.get()) {
    if (node->key == key) return node;
  }
  return nullptr;
}

FieldMap::Node& FieldMap::Push(std::string_view key, logging::Value value) {
  // Checked before the new node is linked; afterwards the search would find that node and no key
  // would count as new.
  if (FindNode(key) == nullptr) ++size_;
  auto node = std::make_shared<Node>();
  node->key = std::string(key);
  node->value = std::move(value);
  node->next = std::move(head_);
  head_ = std::move(node);
  ++length_;
  CompactIfLong();
  return *head_;
}

void FieldMap::Set(std::string_view key, logging::Value value) {
  // A front node of the same key that no copy shares can change in place.
  if (head_ != nullptr && head_.use_count() == 1 && head_->key == key) {
    head_->value = std::move(value);
    return;
  }
  Push(key, std::move(value));
}

logging::Value& FieldMap::operator[](std::string_view key) {
  if (head_ != nullptr && head_.use_count() == 1 && head_->key == key) return head_->value;
  const Node* current = FindNode(key);
  return Push(key, current != nullptr ? current->value : logging::Value()).value;
}

const logging::Value* FieldMap::Find(std::string_view key) const {
  const Node* node = FindNode(key);
  return node != nullptr ? &node->value : nullptr;
}

const logging::Value& FieldMap::at(std::string_view key) const {
  const Node* node = FindNode(key);
  if (node == nullptr) throw std::out_of_range("no field " + std::string(key));
  return node->value;
}

std::vector<const FieldMap::Node*> FieldMap::Sorted(const Node* head, size_t live) {
  std::vector<const Node*> entries;
  entries.reserve(live);
  for (const Node* node = head; node != nullptr; node = node->next.get()) {
    // Newer nodes come first, so a key already collected means this node's value is outdated.
    bool shadowed = false;
    for (const Node* entry : entries) {
      if (entry->key == node->key) {
        shadowed = true;
        break;
      }
    }
    if (!shadowed) entries.push_back(node);
  }
  // Insertion sort: a handful of entries.
  for (size_t i = 1; i < entries.size(); ++i) {
    const Node* item = entries[i];
    size_t j = i;
    while (j > 0 && item->key < entries[j - 1]->key) {
      entries[j] = entries[j - 1];
      --j;
    }
    entries[j] = item;
  }
  return entries;
}

const std::vector<const FieldMap::Node*>& FieldMap::SortedFrom(const Node& head, size_t live) {
  const std::vector<const Node*>* kept = head.sorted.load(std::memory_order_acquire);
  if (kept != nullptr) [[likely]] {
    return *kept;
  }
  auto* made = new std::vector<const Node*>(Sorted(&head, live));
  // Success publishes the filled vector to other threads; failure loads the pointer that won into
  // kept.
  if (head.sorted.compare_exchange_strong(kept, made, std::memory_order_acq_rel,
                                          std::memory_order_acquire)) {
    return *made;
  }
  delete made;  // another thread kept its list first
  return *kept;
}

void FieldMap::CompactIfLong() {
  // With 3 keys, 14 nodes are left alone and a 15th triggers a rebuild down to 3.
  if (length_ <= 2 * size_ + 8) return;
  const std::vector<const Node*> entries = Sorted(head_.get(), size_);
  std::shared_ptr<Node> head;
  // Rebuilt from the largest key down, so the list reads in key order.
  for (size_t i = entries.size(); i > 0; --i) {
    // Copies of the map may still share the old nodes, so they are duplicated, not relinked.
    auto node = std::make_shared<Node>();
    node->key = entries[i - 1]->key;
    node->value = entries[i - 1]->value;
    node->next = std::move(head);
    head = std::move(node);
  }
  // Must come after the loop: entries points into the old list, which this assignment may free.
  head_ = std::move(head);
  length_ = entries.size();
}

}  // namespace ovsdklog
