// The deep comparison of two values, behind Value::Equal and Value::Diff.
//
// It runs two walks, as if each spot of one value were looked up by its path
// in the other: first over b, where a spot missing in a is a difference; then
// over a, where each spot is compared with the spot at the same path in b.
// Both walks carry the counterpart spot along instead of following the path
// from the root each time. Equal stops at the first difference; Diff collects
// them all.
#include "protocol/ovtypes/value_comparison.h"

#include <optional>
#include <vector>

#include "common/text.h"
#include "protocol/ovtypes/attribute_path.h"
#include "protocol/ovtypes/attribute_path_error.h"
#include "protocol/ovtypes/errors.h"
#include "protocol/ovtypes/value_children.h"
#include "protocol/ovtypes/value_diff.h"

namespace ovtypes {
namespace {

using zestor::Error;
using zestor::Format;
using zestor::Quote;

class Comparison {
 public:
  // With `collect` false, the first difference ends the comparison.
  explicit Comparison(bool collect) : collect_(collect) {}

  // Compares a and b (whose kinds the caller checked). ErrStopWalking() is
  // swallowed.
  Error Run(const Value& a, const Value& b) {
    const AttributePath root;
    Error error = WalkB(root, b, &a);
    if (!error) error = WalkA(root, a, &b);
    if (error.Is(ErrStopWalking())) return Error();
    return error;
  }

  bool found_difference() const { return found_difference_; }
  std::vector<ValueDiff>& diffs() { return diffs_; }

 private:
  // Records one difference; in stop-at-first mode, stops the walks.
  Error Record(const AttributePath& path, const Value* value1, const Value* value2) {
    found_difference_ = true;
    if (!collect_) return ErrStopWalking();
    diffs_.push_back(ValueDiff{path, value1 ? std::optional<Value>(*value1) : std::nullopt,
                               value2 ? std::optional<Value>(*value2) : std::nullopt});
    return Error();
  }

  // An error at `path`, as the walk reports its callback's errors.
  static Error AtPath(const AttributePath& path, Error error) {
    if (error.Is(ErrStopWalking())) return error;
    return path.NewError(std::move(error));
  }

  // An error from visiting the children: the children's own errors carry
  // their paths already; a payload fault is reported at the parent.
  static Error ChildrenError(const AttributePath& path, Error error) {
    if (!error || error.As<AttributePathError>() != nullptr) return error;
    return AtPath(path, std::move(error));
  }

  // The counterpart of a child: the result of `step` on the parent's
  // counterpart, absent when it cannot be followed.
  static Error Counterpart(const AttributePath& child_path, const Value* parent,
                           const AttributePathStep& step, std::optional<Value>& out) {
    out.reset();
    if (parent == nullptr) return Error();
    zestor::Result<Value> found = parent->ApplyOrvane5AttributePathStep(step);
    if (found.ok()) {
      out = std::move(found).value();
      return Error();
    }
    if (found.error().Is(ErrInvalidStep())) return Error();
    return AtPath(child_path,
                  Error::Wrap(Format("Error walking %s: %s", Quote(child_path.String()).c_str(),
                                     found.error().Message().c_str()),
                              found.error()));
  }

  // Walk over b: every spot of b must exist in a.
  Error WalkB(const AttributePath& path, const Value& b, const Value* a) {
    if (a == nullptr) return Record(path, nullptr, &b);
    if (b.IsNull() || !b.IsKnown()) return Error();
    const Error error =
        internal::ForEachChild(b, [&](const AttributePathStep& step, const Value& child) {
          const AttributePath child_path = path.WithStep(step);
          std::optional<Value> counterpart;
          ZESTOR_RETURN_IF_ERROR(Counterpart(child_path, a, step, counterpart));
          return WalkB(child_path, child, counterpart ? &*counterpart : nullptr);
        });
    return ChildrenError(path, error);
  }

  // Walk over a: every spot of a is compared with its counterpart in b.
  Error WalkA(const AttributePath& path, const Value& a, const Value* b) {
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
          const AttributePath child_path = path.WithStep(step);
          std::optional<Value> counterpart;
          ZESTOR_RETURN_IF_ERROR(Counterpart(child_path, b, step, counterpart));
          return WalkA(child_path, child, counterpart ? &*counterpart : nullptr);
        });
    return ChildrenError(path, error);
  }

  // Compares one spot; answers whether to descend into a's children.
  zestor::Result<bool> Compare(const AttributePath& path, const Value& a, const Value& b) {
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
                             path.String().c_str()));
  }

  // Reads both payloads as T (failing as Value::As does) and compares them.
  template <typename T>
  static zestor::Result<bool> SamePrimitive(const AttributePath& path, const Value& a,
                                            const Value& b) {
    T first{};
    T second{};
    ZESTOR_RETURN_IF_ERROR(Converted(path, a, &first, "value1"));
    ZESTOR_RETURN_IF_ERROR(Converted(path, b, &second, "value2"));
    return first == second;
  }

  using ValueMap = std::map<std::string, Value>;

  template <typename Container>
  static zestor::Result<bool> SameCount(const AttributePath& path, const Value& a, const Value& b) {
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
  static Error Converted(const AttributePath& path, const Value& value, T* target,
                         const char* side) {
    Error error = value.As(target);
    if (!error) return Error();
    return Error::Wrap(Format("Error converting %s (%s) at %s: %s", value.String().c_str(), side,
                              Quote(path.String()).c_str(), error.Message().c_str()),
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
  bool done = false;
  ZESTOR_RETURN_IF_ERROR(Precheck(a, b, done));
  if (done) return true;
  Comparison comparison(/*collect=*/false);
  ZESTOR_RETURN_IF_ERROR(comparison.Run(a, b));
  return !comparison.found_difference();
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
  Comparison comparison(/*collect=*/true);
  ZESTOR_RETURN_IF_ERROR(comparison.Run(*this, other));
  return std::move(comparison.diffs());
}

}  // namespace ovtypes
