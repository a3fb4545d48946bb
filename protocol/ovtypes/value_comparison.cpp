// The deep comparison of two values, behind Value::Equal and Value::Diff.
//
// It runs two walks, as if each spot of one value were looked up by its path
// in the other: first over b, where a spot missing in a is a difference; then
// over a, where each spot is compared with the spot at the same path in b.
// Both walks carry the counterpart spot along instead of following the path
// from the root each time. Equal stops at the first difference; Diff collects
// them all.
#include "protocol/ovtypes/value_comparison.h"

#include <algorithm>
#include <map>
#include <optional>
#include <vector>

#include "common/text.h"
#include "protocol/ovtypes/attribute_path.h"
#include "protocol/ovtypes/attribute_path_error.h"
#include "protocol/ovtypes/errors.h"
#include "protocol/ovtypes/value_children.h"
#include "protocol/ovtypes/value_diff.h"
#include "protocol/ovtypes/value_hash.h"

namespace ovtypes {
namespace {

using zestor::Error;
using zestor::Format;
using zestor::Quote;

// The path of the spot being visited, as a chain of frames on the stack; an
// AttributePath is built only when a difference or an error needs one.
struct PathNode {
  const PathNode* parent = nullptr;
  const AttributePathStep* step = nullptr;  // null at the root

  AttributePath Materialize() const {
    size_t depth = 0;
    for (const PathNode* n = this; n->step != nullptr; n = n->parent) ++depth;
    std::vector<AttributePathStep> steps;
    steps.reserve(depth);
    for (const PathNode* n = this; n->step != nullptr; n = n->parent) steps.push_back(*n->step);
    std::reverse(steps.begin(), steps.end());
    return AttributePath(std::move(steps));
  }
};

// Remembers which pairs of composite values were found deeply equal, so that
// nested sets are not compared again at every level of the walks.
class EqualityMemo {
 public:
  std::optional<bool> Find(const Value& a, const Value& b) const {
    const auto key = KeyOf(a, b);
    if (!key) return std::nullopt;
    const auto it = known_.find(*key);
    if (it == known_.end()) return std::nullopt;
    return it->second;
  }

  void Store(const Value& a, const Value& b, bool equal) {
    const auto key = KeyOf(a, b);
    if (!key) return;
    known_[*key] = equal;
    known_[Key{key->b, key->b_kind, key->a, key->a_kind}] = equal;
  }

 private:
  struct Key {
    const void* a;
    int a_kind;
    const void* b;
    int b_kind;
    auto operator<=>(const Key&) const = default;
  };

  // Composite payloads are shared and immutable, so their address and the
  // type's kind identify what the comparison looks at.
  static const void* PayloadIdentity(const Value& value) {
    if (const auto* list = value.ListPayload()) return list;
    if (const auto* map = value.MapPayload()) return map;
    return nullptr;
  }

  static std::optional<Key> KeyOf(const Value& a, const Value& b) {
    const void* pa = PayloadIdentity(a);
    const void* pb = PayloadIdentity(b);
    if (pa == nullptr || pb == nullptr || !a.Type() || !b.Type()) return std::nullopt;
    return Key{pa, static_cast<int>(a.Type().Kind()), pb, static_cast<int>(b.Type().Kind())};
  }

  std::map<Key, bool> known_;
};

Error Precheck(const Value& a, const Value& b, bool& done);

class Comparison {
 public:
  // With `collect` false, the first difference ends the comparison.
  Comparison(bool collect, EqualityMemo& memo) : collect_(collect), memo_(memo) {}

  // Compares a and b (whose kinds the caller checked). ErrStopWalking() is
  // swallowed.
  Error Run(const Value& a, const Value& b) {
    const PathNode root;
    Error error = WalkB(root, b, &a);
    if (!error) error = WalkA(root, a, &b);
    if (error.Is(ErrStopWalking())) return Error();
    return error;
  }

  bool found_difference() const { return found_difference_; }
  std::vector<ValueDiff>& diffs() { return diffs_; }

  // Whether the deep comparison of a and b finds no difference.
  static zestor::Result<bool> DeepEqual(const Value& a, const Value& b, EqualityMemo& memo) {
    bool done = false;
    ZESTOR_RETURN_IF_ERROR(Precheck(a, b, done));
    if (done) return true;
    if (const std::optional<bool> known = memo.Find(a, b)) return *known;
    Comparison comparison(/*collect=*/false, memo);
    ZESTOR_RETURN_IF_ERROR(comparison.Run(a, b));
    const bool equal = !comparison.found_difference();
    memo.Store(a, b, equal);
    return equal;
  }

 private:
  // Records one difference; in stop-at-first mode, stops the walks.
  Error Record(const PathNode& path, const Value* value1, const Value* value2) {
    found_difference_ = true;
    if (!collect_) return ErrStopWalking();
    diffs_.push_back(ValueDiff{path.Materialize(),
                               value1 ? std::optional<Value>(*value1) : std::nullopt,
                               value2 ? std::optional<Value>(*value2) : std::nullopt});
    return Error();
  }

  // An error at `path`, as the walk reports its callback's errors.
  static Error AtPath(const PathNode& path, Error error) {
    if (error.Is(ErrStopWalking())) return error;
    return path.Materialize().NewError(std::move(error));
  }

  // An error from visiting the children: the children's own errors carry
  // their paths already; a payload fault is reported at the parent.
  static Error ChildrenError(const PathNode& path, Error error) {
    if (!error || error.Is(ErrStopWalking()) || error.As<AttributePathError>() != nullptr) {
      return error;
    }
    return AtPath(path, std::move(error));
  }

  // What a counterpart lookup found.
  enum class Found { kMissing, kSpot, kEqualSetElement };

  // The counterpart of a child: the result of `step` on the parent's
  // counterpart, missing when the step cannot be followed. A set element is
  // found by deep equality, so it needs no further comparison.
  Error Counterpart(const PathNode& child_path, const Value* parent, const AttributePathStep& step,
                    std::optional<Value>& out, Found& found) {
    out.reset();
    found = Found::kMissing;
    if (parent == nullptr) return Error();
    zestor::Result<Value> result = Lookup(*parent, step, found);
    if (result.ok()) {
      out = std::move(result).value();
      return Error();
    }
    found = Found::kMissing;
    if (result.error().Is(ErrInvalidStep())) return Error();
    const std::string path_text = child_path.Materialize().String();
    return AtPath(child_path, Error::Wrap(Format("Error walking %s: %s", Quote(path_text).c_str(),
                                                 result.error().Message().c_str()),
                                          result.error()));
  }

  // Value::ApplyOrvane5AttributePathStep, with set elements matched through
  // the memo, and through a hash index where one can be used.
  zestor::Result<Value> Lookup(const Value& parent, const AttributePathStep& step, Found& found) {
    const ElementKeyValue* wanted = step.As<ElementKeyValue>();
    const std::vector<Value>* list = parent.ListPayload();
    if (wanted == nullptr || !parent.Type() || parent.Type().Kind() != TypeKind::kSet ||
        list == nullptr) {
      found = Found::kSpot;
      return parent.ApplyOrvane5AttributePathStep(step);
    }
    if (const SetIndex* index = IndexFor(*list, wanted->value)) {
      ZESTOR_ASSIGN_OR_RETURN(const Value* match, FindInIndex(*index, *list, wanted->value));
      if (match == nullptr) return ErrInvalidStep();
      found = Found::kEqualSetElement;
      return *match;
    }
    for (const Value& element : *list) {
      ZESTOR_ASSIGN_OR_RETURN(const bool equal, DeepEqual(wanted->value, element, memo_));
      if (equal) {
        found = Found::kEqualSetElement;
        return element;
      }
    }
    return ErrInvalidStep();
  }

  // The elements of a set, ordered by content hash, so that the elements
  // equal to a value are found among those of the same hash instead of by a
  // scan of the whole set. Only for sets whose elements are all of one type
  // without DynamicPseudoType: between such values the deep comparison never
  // fails, so skipping elements of other hashes skips nothing it would report.
  struct SetIndex {
    Type element_type;
    std::vector<std::pair<uint64_t, size_t>> order;  // (hash, position), sorted
  };

  // The index of a set, made on first use; null when `wanted` cannot be looked
  // up through it. Small sets are scanned.
  const SetIndex* IndexFor(const std::vector<Value>& list, const Value& wanted) {
    if (list.size() < 8) return nullptr;
    auto it = indexes_.find(&list);
    if (it == indexes_.end()) {
      std::optional<SetIndex> index;
      const Type& first = list.front().Type();
      if (first && !internal::ContainsDynamic(first) &&
          std::all_of(list.begin(), list.end(),
                      [&](const Value& v) { return v.Type().Equal(first); })) {
        index = SetIndex{first, {}};
        index->order.reserve(list.size());
        for (size_t pos = 0; pos < list.size(); ++pos) {
          index->order.emplace_back(hasher_.Hash(list[pos]), pos);
        }
        std::sort(index->order.begin(), index->order.end());
      }
      it = indexes_.emplace(&list, std::move(index)).first;
    }
    const std::optional<SetIndex>& index = it->second;
    if (!index || !wanted.Type().Equal(index->element_type)) return nullptr;
    return &*index;
  }

  // The first element (in stored order) deeply equal to `wanted`, or null.
  zestor::Result<const Value*> FindInIndex(const SetIndex& index, const std::vector<Value>& list,
                                           const Value& wanted) {
    const uint64_t hash = hasher_.Hash(wanted);
    auto it = std::lower_bound(index.order.begin(), index.order.end(),
                               std::pair<uint64_t, size_t>(hash, 0));
    for (; it != index.order.end() && it->first == hash; ++it) {
      const Value& element = list[it->second];
      ZESTOR_ASSIGN_OR_RETURN(const bool equal, DeepEqual(wanted, element, memo_));
      if (equal) return &element;
    }
    return static_cast<const Value*>(nullptr);
  }

  // Walk over b: every spot of b must exist in a.
  Error WalkB(const PathNode& path, const Value& b, const Value* a) {
    if (a == nullptr) return Record(path, nullptr, &b);
    if (b.IsNull() || !b.IsKnown()) return Error();
    const Error error =
        internal::ForEachChild(b, [&](const AttributePathStep& step, const Value& child) {
          const PathNode child_path{&path, &step};
          std::optional<Value> counterpart;
          Found found = Found::kMissing;
          ZESTOR_RETURN_IF_ERROR(Counterpart(child_path, a, step, counterpart, found));
          if (found == Found::kEqualSetElement) return Error();
          return WalkB(child_path, child, counterpart ? &*counterpart : nullptr);
        });
    return ChildrenError(path, error);
  }

  // Walk over a: every spot of a is compared with its counterpart in b.
  Error WalkA(const PathNode& path, const Value& a, const Value* b) {
    bool descend = true;
    if (b == nullptr) {
      ZESTOR_RETURN_IF_ERROR(Record(path, &a, nullptr));
    } else {
      zestor::Result<bool> compared = Compare(path, a, *b);
      if (!compared.ok()) return AtPath(path, compared.error());
      descend = *compared;
    }
    if (!descend || a.IsNull() || !a.IsKnown()) return Error();
    const Error error =
        internal::ForEachChild(a, [&](const AttributePathStep& step, const Value& child) {
          const PathNode child_path{&path, &step};
          std::optional<Value> counterpart;
          Found found = Found::kMissing;
          ZESTOR_RETURN_IF_ERROR(Counterpart(child_path, b, step, counterpart, found));
          if (found == Found::kEqualSetElement) return Error();
          return WalkA(child_path, child, counterpart ? &*counterpart : nullptr);
        });
    return ChildrenError(path, error);
  }

  // Compares one spot; answers whether to descend into a's children.
  zestor::Result<bool> Compare(const PathNode& path, const Value& a, const Value& b) {
    if (!a.IsKnown() && !b.IsKnown()) return false;
    if (a.IsKnown() != b.IsKnown()) {
      ZESTOR_RETURN_IF_ERROR(Record(path, &a, &b));
      return a.IsKnown();
    }
    if (a.IsNull() && b.IsNull()) return false;
    if (a.IsNull() != b.IsNull()) {
      ZESTOR_RETURN_IF_ERROR(Record(path, &a, &b));
      return !a.IsNull();
    }
    switch (a.Type().Kind()) {
      case TypeKind::kString: {
        ZESTOR_ASSIGN_OR_RETURN(const bool same, SamePrimitive<std::string>(path, a, b));
        if (!same) ZESTOR_RETURN_IF_ERROR(Record(path, &a, &b));
        return false;
      }
      case TypeKind::kNumber: {
        ZESTOR_ASSIGN_OR_RETURN(const bool same, SamePrimitive<Number>(path, a, b));
        if (!same) ZESTOR_RETURN_IF_ERROR(Record(path, &a, &b));
        return false;
      }
      case TypeKind::kBool: {
        ZESTOR_ASSIGN_OR_RETURN(const bool same, SamePrimitive<bool>(path, a, b));
        if (!same) ZESTOR_RETURN_IF_ERROR(Record(path, &a, &b));
        return false;
      }
      case TypeKind::kList:
      case TypeKind::kSet:
      case TypeKind::kTuple: {
        ZESTOR_ASSIGN_OR_RETURN(const bool same, SameCount<std::vector<Value>>(path, a, b));
        if (!same) ZESTOR_RETURN_IF_ERROR(Record(path, &a, &b));
        return same;
      }
      case TypeKind::kMap:
      case TypeKind::kObject: {
        ZESTOR_ASSIGN_OR_RETURN(const bool same, SameCount<ValueMap>(path, a, b));
        if (!same) ZESTOR_RETURN_IF_ERROR(Record(path, &a, &b));
        return same;
      }
      case TypeKind::kDynamicPseudoType:
        // A dynamic value has no children to walk; its payload is compared
        // here as a whole.
        if (!SameDynamicPayload(a, b)) ZESTOR_RETURN_IF_ERROR(Record(path, &a, &b));
        return false;
    }
    return Error::New(Format("unexpected type %s in Diff at %s", a.Type().String().c_str(),
                             path.Materialize().String().c_str()));
  }

  // Reads both payloads as T (failing as Value::As does) and compares them.
  template <typename T>
  static zestor::Result<bool> SamePrimitive(const PathNode& path, const Value& a, const Value& b) {
    T first{};
    T second{};
    ZESTOR_RETURN_IF_ERROR(Converted(path, a, &first, "value1"));
    ZESTOR_RETURN_IF_ERROR(Converted(path, b, &second, "value2"));
    return first == second;
  }

  using ValueMap = std::map<std::string, Value>;

  template <typename Container>
  static zestor::Result<bool> SameCount(const PathNode& path, const Value& a, const Value& b) {
    const Container* first = Payload<Container>(a);
    const Container* second = Payload<Container>(b);
    if (first == nullptr) {
      Container ignored;
      ZESTOR_RETURN_IF_ERROR(Converted(path, a, &ignored, "value1"));
    }
    if (second == nullptr) {
      Container ignored;
      ZESTOR_RETURN_IF_ERROR(Converted(path, b, &ignored, "value2"));
    }
    return first->size() == second->size();
  }

  template <typename Container>
  static const Container* Payload(const Value& value) {
    if constexpr (std::is_same_v<Container, std::vector<Value>>) {
      return value.ListPayload();
    } else {
      return value.MapPayload();
    }
  }

  template <typename T>
  static Error Converted(const PathNode& path, const Value& value, T* target, const char* side) {
    Error error = value.As(target);
    if (!error) return Error();
    return Error::Wrap(Format("Error converting %s (%s) at %s: %s", value.String().c_str(), side,
                              Quote(path.Materialize().String()).c_str(), error.Message().c_str()),
                       error);
  }

  // Known dynamic values: the same payload kind and equal payloads, elements
  // compared with Value::Equal.
  static bool SameDynamicPayload(const Value& a, const Value& b) {
    if (a.payload().index() != b.payload().index()) return false;
    if (const std::string* text = a.StringPayload()) return *text == *b.StringPayload();
    if (const Number* number = a.NumberPayload()) return *number == *b.NumberPayload();
    if (const bool* boolean = a.BoolPayload()) return *boolean == *b.BoolPayload();
    if (const std::vector<Value>* list = a.ListPayload()) {
      const std::vector<Value>& other = *b.ListPayload();
      if (list->size() != other.size()) return false;
      for (size_t i = 0; i < list->size(); ++i) {
        if (!(*list)[i].Equal(other[i])) return false;
      }
      return true;
    }
    if (const std::map<std::string, Value>* map = a.MapPayload()) {
      const std::map<std::string, Value>& other = *b.MapPayload();
      if (map->size() != other.size()) return false;
      for (const auto& [key, element] : *map) {
        const auto it = other.find(key);
        if (it == other.end() || !element.Equal(it->second)) return false;
      }
      return true;
    }
    return true;
  }

  bool collect_;
  EqualityMemo& memo_;
  internal::ContentHasher hasher_;
  std::map<const std::vector<Value>*, std::optional<SetIndex>> indexes_;
  bool found_difference_ = false;
  std::vector<ValueDiff> diffs_;
};

// The checks both Equal and Diff make before walking. Sets `done` when the
// two are zero values.
Error Precheck(const Value& a, const Value& b, bool& done) {
  done = false;
  if (!a.Type() && !b.Type() && a.IsNull() && b.IsNull()) {
    done = true;
    return Error();
  }
  if (!a.Type() || !b.Type()) return Error::New("cannot diff value missing type");
  if (!a.Type().Is(b.Type())) return Error::New("Can't diff values of different types");
  return Error();
}

}  // namespace

zestor::Result<bool> internal::DeepEqual(const Value& a, const Value& b) {
  EqualityMemo memo;
  return Comparison::DeepEqual(a, b, memo);
}

bool Value::Equal(const Value& other) const {
  if (!type_ || !other.type_) return !type_ && !other.type_ && IsNull() && other.IsNull();
  if (!type_.Equal(other.type_)) return false;
  const zestor::Result<bool> equal = internal::DeepEqual(*this, other);
  return equal.ok() && *equal;
}

zestor::Result<std::vector<ValueDiff>> Value::Diff(const Value& other) const {
  bool done = false;
  ZESTOR_RETURN_IF_ERROR(Precheck(*this, other, done));
  if (done) return std::vector<ValueDiff>();
  EqualityMemo memo;
  Comparison comparison(/*collect=*/true, memo);
  ZESTOR_RETURN_IF_ERROR(comparison.Run(*this, other));
  return std::move(comparison.diffs());
}

}  // namespace ovtypes
