/*
 * Builds type descriptions, compares them, prints them and steps through them. A Type is a handle
 * on a shared, constant Impl, and a handle without one is the absent type. The factory functions
 * at the end fill an Impl through TypeFactory; the accessors read it back through one null check,
 * and the recursive operations walk nested types with those accessors. Composite kinds come in two
 * forms, a full type with parameters and a bare pattern that names only the kind, and comparison
 * treats the two differently.
 */
#include "protocol/ovtypes/type.h"

#include <utility>

#include "protocol/ovtypes/attribute_path_step.h"
#include "protocol/ovtypes/errors.h"
#include "protocol/ovtypes/type_usability.h"

namespace ovtypes {

// One node of a type tree. Only the fields that belong to the kind are filled; the others stay
// empty, so element_type is the absent type for a tuple or an object. has_parameters separates
// Tuple({}), a full type with no elements, from the bare pattern TupleKind(), which would
// otherwise look the same.
struct Type::Impl {
  TypeKind kind;
  bool has_parameters = false;
  Type element_type;
  std::vector<Type> element_types;
  std::map<std::string, Type> attribute_types;
  std::set<std::string> optional_attributes;
};

struct TypeFactory {
  // Accessors go through here, so reading the absent type panics instead of dereferencing null.
  // Code that may meet an absent type has to test IsValid() first. The reference returned lives
  // only as long as some Type still holds the Impl.
  static const Type::Impl& Checked(const std::shared_ptr<const Type::Impl>& impl) {
    if (!impl) zestor::Panic("ovtypes.Type: accessor called on the absent type");
    return *impl;
  }
  // The Impl becomes const here, which lets handles share it without copying or locking.
  static Type Make(Type::Impl impl) {
    return Type(std::make_shared<const Type::Impl>(std::move(impl)));
  }
  static Type Primitive(TypeKind kind) {
    Type::Impl impl{};
    impl.kind = kind;
    impl.has_parameters = true;
    return Make(std::move(impl));
  }
  // Leaves has_parameters false, which marks the result as a kind to match with Is() and not as a
  // type that Equal() or UsableAs() can match by structure.
  static Type Pattern(TypeKind kind) {
    Type::Impl impl{};
    impl.kind = kind;
    return Make(std::move(impl));
  }
  static Type Tuple(std::vector<Type> element_types) {
    Type::Impl impl{};
    impl.kind = TypeKind::kTuple;
    impl.has_parameters = true;
    impl.element_types = std::move(element_types);
    return Make(std::move(impl));
  }
  static Type Object(std::map<std::string, Type> attribute_types,
                     std::set<std::string> optional_attributes) {
    Type::Impl impl{};
    impl.kind = TypeKind::kObject;
    impl.has_parameters = true;
    impl.attribute_types = std::move(attribute_types);
    impl.optional_attributes = std::move(optional_attributes);
    return Make(std::move(impl));
  }
  static Type WithElement(TypeKind kind, Type element_type) {
    Type::Impl impl{};
    impl.kind = kind;
    impl.has_parameters = true;
    impl.element_type = std::move(element_type);
    return Make(std::move(impl));
  }
};

namespace {

// DynamicPseudoType counts as primitive because it has no parameters: comparison, printing and
// path steps can all stop at the kind.
bool IsPrimitiveKind(TypeKind kind) {
  return kind == TypeKind::kString || kind == TypeKind::kNumber || kind == TypeKind::kBool ||
         kind == TypeKind::kDynamicPseudoType;
}

// kOptionalAttributes is kept apart from kNo so that each public entry point can choose how to
// report it: UsableAs panics, CheckedUsableAs returns an error.
enum class Usability { kNo, kYes, kOptionalAttributes };

Usability Usable(const Type& type, const Type& other);

Usability AllUsable(bool ok) { return ok ? Usability::kYes : Usability::kNo; }

// Expects two valid types with a non-primitive `type`. The first two tests come before the object
// case on purpose: an object with optional attributes is still usable as DynamicPseudoType or as
// an equal type, and gives kOptionalAttributes only when its attributes would have to be compared
// one by one.
Usability UsableComposite(const Type& type, const Type& other) {
  if (other.Kind() == TypeKind::kDynamicPseudoType) return Usability::kYes;
  if (type.Equal(other)) return Usability::kYes;
  if (other.Kind() != type.Kind() || !type.HasParameters() || !other.HasParameters()) {
    return Usability::kNo;
  }
  switch (type.Kind()) {
    case TypeKind::kList:
    case TypeKind::kSet:
    case TypeKind::kMap:
      // Element types need to be usable, not equal: List(String) is usable as
      // List(DynamicPseudoType).
      return Usable(type.ElementType(), other.ElementType());
    case TypeKind::kTuple: {
      const auto& mine = type.ElementTypes();
      const auto& theirs = other.ElementTypes();
      if (mine.size() != theirs.size()) return Usability::kNo;
      for (size_t i = 0; i < mine.size(); ++i) {
        const Usability u = Usable(mine[i], theirs[i]);
        // The first result other than kYes wins, so a mismatch at an earlier position hides an
        // object with optional attributes at a later one.
        if (u != Usability::kYes) return u;
      }
      return Usability::kYes;
    }
    case TypeKind::kObject: {
      if (!type.OptionalAttributes().empty()) return Usability::kOptionalAttributes;
      const auto& mine = type.AttributeTypes();
      const auto& theirs = other.AttributeTypes();
      if (mine.size() != theirs.size()) return Usability::kNo;
      // With equal sizes, finding each of our names on the other side proves that the name sets
      // match.
      for (const auto& [name, attribute_type] : mine) {
        const auto it = theirs.find(name);
        if (it == theirs.end()) return Usability::kNo;
        const Usability u = Usable(attribute_type, it->second);
        if (u != Usability::kYes) return u;
      }
      return Usability::kYes;
    }
    default:
      return Usability::kNo;
  }
}

// The relation has a direction. String is usable as DynamicPseudoType, but DynamicPseudoType is
// usable only as itself, since the kinds then have to match. An absent type on either side gives
// kNo, which also keeps the accessors below from panicking.
Usability Usable(const Type& type, const Type& other) {
  if (!type.IsValid() || !other.IsValid()) return Usability::kNo;
  if (type.IsPrimitive()) {
    return AllUsable(other.IsPrimitive() &&
                     (other.Kind() == TypeKind::kDynamicPseudoType || other.Kind() == type.Kind()));
  }
  return UsableComposite(type, other);
}

constexpr const char* kOptionalAttributesMessage =
    "Objects with OptionalAttributes cannot be used.";

}  // namespace

TypeKind Type::Kind() const { return TypeFactory::Checked(impl_).kind; }

const char* Type::KindName() const {
  switch (Kind()) {
    case TypeKind::kString:
      return "String";
    case TypeKind::kNumber:
      return "Number";
    case TypeKind::kBool:
      return "Bool";
    case TypeKind::kDynamicPseudoType:
      return "DynamicPseudoType";
    case TypeKind::kList:
      return "List";
    case TypeKind::kSet:
      return "Set";
    case TypeKind::kMap:
      return "Map";
    case TypeKind::kTuple:
      return "Tuple";
    case TypeKind::kObject:
      return "Object";
  }
  return "";
}

bool Type::IsPrimitive() const { return IsPrimitiveKind(Kind()); }
bool Type::HasParameters() const { return TypeFactory::Checked(impl_).has_parameters; }
const Type& Type::ElementType() const { return TypeFactory::Checked(impl_).element_type; }
const std::vector<Type>& Type::ElementTypes() const {
  return TypeFactory::Checked(impl_).element_types;
}
const std::map<std::string, Type>& Type::AttributeTypes() const {
  return TypeFactory::Checked(impl_).attribute_types;
}
const std::set<std::string>& Type::OptionalAttributes() const {
  return TypeFactory::Checked(impl_).optional_attributes;
}

// Compares kinds only and ignores parameters, so List(String) is List(Number) and also ListKind().
// Two absent types match each other.
bool Type::Is(const Type& other) const {
  if (!IsValid() || !other.IsValid()) return IsValid() == other.IsValid();
  return Kind() == other.Kind();
}

// Structural equality, recursive through nested types. DynamicPseudoType is no wildcard here: it
// equals only itself.
bool Type::Equal(const Type& other) const {
  if (!IsValid() || !other.IsValid()) return IsValid() == other.IsValid();
  if (Kind() != other.Kind()) return false;
  if (IsPrimitive()) return true;
  // Comes before the shared-Impl shortcut, so a pattern equals nothing, not even itself:
  // ListKind().Equal(ListKind()) is false.
  if (!HasParameters() || !other.HasParameters()) return false;
  if (impl_ == other.impl_) return true;
  switch (Kind()) {
    case TypeKind::kList:
    case TypeKind::kSet:
    case TypeKind::kMap:
      return ElementType().IsValid() && other.ElementType().IsValid() &&
             ElementType().Equal(other.ElementType());
    case TypeKind::kTuple: {
      const auto& mine = ElementTypes();
      const auto& theirs = other.ElementTypes();
      if (mine.size() != theirs.size()) return false;
      for (size_t i = 0; i < mine.size(); ++i) {
        if (!mine[i].Equal(theirs[i])) return false;
      }
      return true;
    }
    case TypeKind::kObject: {
      const auto& my_optional = OptionalAttributes();
      const auto& their_optional = other.OptionalAttributes();
      // Equal sizes plus containment prove equal sets: {a, b} against {a, c} passes the size test
      // and fails on b.
      if (my_optional.size() != their_optional.size()) return false;
      for (const auto& name : my_optional) {
        if (!their_optional.contains(name)) return false;
      }
      const auto& mine = AttributeTypes();
      const auto& theirs = other.AttributeTypes();
      if (mine.size() != theirs.size()) return false;
      for (const auto& [name, attribute_type] : mine) {
        const auto it = theirs.find(name);
        if (it == theirs.end() || !attribute_type.Equal(it->second)) return false;
      }
      return true;
    }
    default:
      return false;
  }
}

bool Type::UsableAs(const Type& other) const {
  const Usability u = Usable(*this, other);
  if (u == Usability::kOptionalAttributes) zestor::Panic(kOptionalAttributesMessage);
  return u == Usability::kYes;
}

// Same answer as UsableAs, but optional attributes come back as an error, for callers that must
// not panic.
zestor::Result<bool> internal::CheckedUsableAs(const Type& type, const Type& other) {
  const Usability u = Usable(type, other);
  if (u == Usability::kOptionalAttributes) return zestor::Error::New(kOptionalAttributesMessage);
  return u == Usability::kYes;
}

// Safe on the absent type at any depth: List of an absent type prints as ovtypes.List[invalid
// type]. A pattern prints without brackets, as ovtypes.List.
std::string Type::String() const {
  if (!IsValid()) return "invalid type";
  std::string out = "ovtypes.";
  out += KindName();
  if (IsPrimitive() || !HasParameters()) return out;
  out += '[';
  switch (Kind()) {
    case TypeKind::kList:
    case TypeKind::kSet:
    case TypeKind::kMap:
      out += ElementType().String();
      break;
    case TypeKind::kTuple: {
      bool first = true;
      for (const Type& element : ElementTypes()) {
        if (!first) out += ", ";
        first = false;
        out += element.String();
      }
      break;
    }
    case TypeKind::kObject: {
      bool first = true;
      // std::map iterates in name order, so equal objects print alike however they were built. An
      // object with one optional String attribute a prints as ovtypes.Object["a":ovtypes.String?].
      for (const auto& [name, attribute_type] : AttributeTypes()) {
        if (!first) out += ", ";
        first = false;
        out += '"';
        out += name;
        out += "\":";
        out += attribute_type.String();
        if (OptionalAttributes().contains(name)) out += '?';
      }
      break;
    }
    default:
      break;
  }
  out += ']';
  return out;
}

// Resolves one path step to the type found there. The kind of step has to fit the kind of type,
// and anything else, including a step into a primitive, a pattern or the absent type, ends in
// ErrInvalidStep.
zestor::Result<Type> Type::ApplyOrvane5AttributePathStep(const AttributePathStep& step) const {
  if (!IsValid() || IsPrimitive() || !HasParameters()) return ErrInvalidStep();
  switch (Kind()) {
    case TypeKind::kList:
      // A list type knows no length, so any index from 0 up resolves to the element type.
      if (const auto* index = step.As<ElementKeyInt>(); index && index->index >= 0) {
        return ElementType();
      }
      break;
    case TypeKind::kSet:
      // Only the kind of step is tested; the value it carries is not compared with the element
      // type.
      if (step.As<ElementKeyValue>()) return ElementType();
      break;
    case TypeKind::kMap:
      if (step.As<ElementKeyString>()) return ElementType();
      break;
    case TypeKind::kTuple:
      // A tuple type has a fixed length: with two elements, indexes 0 and 1 resolve and 2 is an
      // invalid step.
      if (const auto* index = step.As<ElementKeyInt>();
          index && index->index >= 0 &&
          static_cast<uint64_t>(index->index) < ElementTypes().size()) {
        return ElementTypes()[static_cast<size_t>(index->index)];
      }
      break;
    case TypeKind::kObject:
      if (const auto* name = step.As<AttributeName>()) {
        const auto it = AttributeTypes().find(name->name);
        if (it != AttributeTypes().end()) return it->second;
      }
      break;
    default:
      break;
  }
  return ErrInvalidStep();
}

// Built on first use and then shared, so callers in other static initialisers can rely on it. The
// same holds for the other functions here that return a reference.
const Type& StringType() {
  static const Type type = TypeFactory::Primitive(TypeKind::kString);
  return type;
}
const Type& NumberType() {
  static const Type type = TypeFactory::Primitive(TypeKind::kNumber);
  return type;
}
const Type& BoolType() {
  static const Type type = TypeFactory::Primitive(TypeKind::kBool);
  return type;
}
const Type& DynamicPseudoType() {
  static const Type type = TypeFactory::Primitive(TypeKind::kDynamicPseudoType);
  return type;
}

Type List(Type element_type) {
  return TypeFactory::WithElement(TypeKind::kList, std::move(element_type));
}
Type Set(Type element_type) {
  return TypeFactory::WithElement(TypeKind::kSet, std::move(element_type));
}
Type Map(Type element_type) {
  return TypeFactory::WithElement(TypeKind::kMap, std::move(element_type));
}

Type Tuple(std::vector<Type> element_types) { return TypeFactory::Tuple(std::move(element_types)); }

// Names in optional_attributes are stored as given and not checked against attribute_types.
Type Object(std::map<std::string, Type> attribute_types,
            std::set<std::string> optional_attributes) {
  return TypeFactory::Object(std::move(attribute_types), std::move(optional_attributes));
}

const Type& ListKind() {
  static const Type type = TypeFactory::Pattern(TypeKind::kList);
  return type;
}
const Type& SetKind() {
  static const Type type = TypeFactory::Pattern(TypeKind::kSet);
  return type;
}
const Type& MapKind() {
  static const Type type = TypeFactory::Pattern(TypeKind::kMap);
  return type;
}
const Type& TupleKind() {
  static const Type type = TypeFactory::Pattern(TypeKind::kTuple);
  return type;
}
const Type& ObjectKind() {
  static const Type type = TypeFactory::Pattern(TypeKind::kObject);
  return type;
}

}  // namespace ovtypes
