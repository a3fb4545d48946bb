// Type: the wire type of a value. A closed family of nine kinds: the
// primitives String, Number, Bool and DynamicPseudoType, and the composites
// List, Set, Map (element type), Tuple (element types) and Object (attribute
// types and optional attributes).
//
// A Type is a cheap handle over shared immutable state; only this module makes
// types. The default-constructed Type is the absent type (the type of the zero
// Value); every other Type comes from the functions at the end of this file.
// A composite made without parameters (ListKind(), TupleKind(), ...) is a kind
// pattern for Is and nothing else.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "common/result.h"

namespace ovtypes {

class AttributePathStep;

enum class TypeKind {
  kString,
  kNumber,
  kBool,
  kDynamicPseudoType,
  kList,
  kSet,
  kMap,
  kTuple,
  kObject,
};

class Type {
 public:
  // The absent type.
  Type() = default;

  // False only for the absent type.
  bool IsValid() const { return impl_ != nullptr; }
  explicit operator bool() const { return IsValid(); }

  // Precondition for the accessors: IsValid().
  TypeKind Kind() const;
  // "String", "Number", "Bool", "DynamicPseudoType", "List", "Set", "Map",
  // "Tuple" or "Object".
  const char* KindName() const;
  bool IsPrimitive() const;
  // Whether a composite's parameters were given (false for kind patterns);
  // true for primitives.
  bool HasParameters() const;
  // List, Set, Map: the element type (absent for a kind pattern).
  const Type& ElementType() const;
  // Tuple: the element types in order (empty for a kind pattern).
  const std::vector<Type>& ElementTypes() const;
  // Object: attribute name to type, and the optional attribute names (both
  // empty for a kind pattern).
  const std::map<std::string, Type>& AttributeTypes() const;
  const std::set<std::string>& OptionalAttributes() const;

  // Same kind; for composites the parameters do not count. The absent type is
  // only of the absent type's kind.
  bool Is(const Type& other) const;
  // Exact equality, parameters included (see type.cpp for the rules).
  bool Equal(const Type& other) const;
  // Whether a value of this type may stand where `other` is expected.
  // Asking an Object type that declares optional attributes about another
  // Object type that it is not Equal to is a programming error and panics.
  bool UsableAs(const Type& other) const;
  // "ovtypes.String", "ovtypes.List[ovtypes.Number]",
  // "ovtypes.Object[\"a\":ovtypes.String, \"b\":ovtypes.Bool?]", ...
  std::string String() const;
  // The JSON type form (defined with the JSON codec). Precondition: IsValid().
  std::string MarshalJSON() const;
  // The type one step further in, or ErrInvalidStep().
  zestor::Result<Type> ApplyOrvane5AttributePathStep(const AttributePathStep& step) const;

 private:
  struct Impl;
  explicit Type(std::shared_ptr<const Impl> impl) : impl_(std::move(impl)) {}
  friend struct TypeFactory;
  std::shared_ptr<const Impl> impl_;
};

// The shared primitive types.
const Type& StringType();
const Type& NumberType();
const Type& BoolType();
const Type& DynamicPseudoType();

// Composite types.
Type List(Type element_type);
Type Set(Type element_type);
Type Map(Type element_type);
Type Tuple(std::vector<Type> element_types);
Type Object(std::map<std::string, Type> attribute_types,
            std::set<std::string> optional_attributes = {});

// Kind patterns for Is: composites whose parameters were never given.
const Type& ListKind();
const Type& SetKind();
const Type& MapKind();
const Type& TupleKind();
const Type& ObjectKind();

}  // namespace ovtypes
