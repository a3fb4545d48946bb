/*
 * Computes a hash that follows the deep comparison, so values that compare equal land on the same
 * number and a search can skip most comparisons. Hash seeds from the type's kind, folds in the
 * text, number, boolean or child hashes, and keeps composite results in a memo shared by later
 * calls on the same hasher. Different values may still share a hash, so a match has to be
 * confirmed by comparing. ContainsDynamic tells whether a type falls outside the kind for which
 * this agreement is promised.
 */
#include "protocol/ovtypes/value_hash.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

namespace ovtypes::internal {
namespace {

// Folds v into h so that order counts: mixing 1 then 2 is a different computation from 2 then 1,
// which lists rely on and sets avoid by sorting first.
uint64_t Mix(uint64_t h, uint64_t v) {
  h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdULL;
  h ^= h >> 33;
  return h;
}

uint64_t HashBytes(std::string_view bytes) {
  uint64_t h = 0xcbf29ce484222325ULL;  // FNV-1a
  for (const char c : bytes) {
    h ^= static_cast<unsigned char>(c);
    h *= 0x100000001b3ULL;
  }
  return h;
}

// Equal numbers round to the same double whatever their precision.
uint64_t HashNumber(const Number& number) {
  // Positive and negative zero have different bit patterns as doubles, so zero is answered before
  // the bits are read.
  if (number.IsZero()) return 0;
  const double d = number.ToDouble().value;
  uint64_t bits = 0;
  std::memcpy(&bits, &d, sizeof bits);
  return bits;
}

}  // namespace

bool ContainsDynamic(const Type& type) {
  if (!type) return false;
  switch (type.Kind()) {
    case TypeKind::kDynamicPseudoType:
      return true;
    case TypeKind::kList:
    case TypeKind::kSet:
    case TypeKind::kMap:
      return ContainsDynamic(type.ElementType());
    case TypeKind::kTuple:
      return std::any_of(type.ElementTypes().begin(), type.ElementTypes().end(), ContainsDynamic);
    case TypeKind::kObject:
      return std::any_of(type.AttributeTypes().begin(), type.AttributeTypes().end(),
                         [](const auto& attribute) { return ContainsDynamic(attribute.second); });
    default:
      return false;
  }
}

uint64_t ContentHasher::Hash(const Value& value) {
  // State comes before type and payload, so unknown values of different types share one hash, and
  // so do null ones.
  if (!value.IsKnown()) return 0x756e6b6e6f776e;
  if (value.IsNull() || !value.Type()) return 0x6e756c6c;
  const uint64_t kind = static_cast<uint64_t>(value.Type().Kind()) + 1;
  if (const std::string* text = value.StringPayload()) return Mix(kind, HashBytes(*text));
  if (const Number* number = value.NumberPayload()) return Mix(kind, HashNumber(*number));
  if (const bool* boolean = value.BoolPayload()) return Mix(kind, *boolean ? 2 : 1);

  // The payload's address is the memo key. If a payload were freed and its address reused, the old
  // hash would be returned for the new content.
  const void* identity = value.ListPayload() != nullptr
                             ? static_cast<const void*>(value.ListPayload())
                             : static_cast<const void*>(value.MapPayload());
  if (identity == nullptr) return kind;
  if (const auto it = composites_.find(identity); it != composites_.end()) return it->second;

  uint64_t h = kind;
  if (const std::vector<Value>* list = value.ListPayload()) {
    if (value.Type().Kind() == TypeKind::kSet) {
      // Sets with the same members compare equal whatever their order and
      // repetitions (given equal counts).
      std::vector<uint64_t> members;
      members.reserve(list->size());
      for (const Value& element : *list) members.push_back(Hash(element));
      // Sorting removes the order and unique, which drops just adjacent repeats, then removes the
      // repetitions. Member hashes 7, 3, 7 become 3, 7.
      std::sort(members.begin(), members.end());
      members.erase(std::unique(members.begin(), members.end()), members.end());
      for (const uint64_t member : members) h = Mix(h, member);
    } else {
      for (const Value& element : *list) h = Mix(h, Hash(element));
    }
    // The count includes repetitions in a set: a, a, b and a, b, b hash alike, while a, b has size
    // 2 and is mixed with a different number.
    h = Mix(h, list->size());
  } else {
    const std::map<std::string, Value>& map = *value.MapPayload();
    for (const auto& [key, element] : map) h = Mix(h, Mix(HashBytes(key), Hash(element)));
    h = Mix(h, map.size());
  }
  composites_.emplace(identity, h);
  return h;
}

}  // namespace ovtypes::internal
