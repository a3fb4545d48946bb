/*
 * Hands each direct child of a composite value to a visitor, together with the path step that
 * leads to it. The type's kind selects which payload is read and which sort of step is built, and
 * PayloadKindName supplies the wording when payload and type disagree. One call covers one level,
 * so a deep walk comes from a visitor that calls ForEachChild again on the child it was given.
 */
#include "protocol/ovtypes/value_children.h"

#include "common/text.h"

namespace ovtypes::internal {
namespace {

zestor::Error PayloadMismatch(const Value& value, const char* expected) {
  return zestor::Error::New(zestor::Format("can't walk %s: expected a %s payload, got %s",
                                           value.Type().String().c_str(), expected,
                                           PayloadKindName(value.payload())));
}

}  // namespace

// The case numbers follow the order of the alternatives in Value::Storage, so reordering or adding
// one there means changing this switch too.
const char* PayloadKindName(const Value::Storage& payload) {
  switch (payload.index()) {
    case 0:
      return "null";
    case 1:
      return "ovtypes.UnknownValueMarker";
    case 2:
      return "std::string";
    case 3:
      return "ovtypes.Number";
    case 4:
      return "bool";
    case 5:
      return "std::vector<ovtypes.Value>";
    default:
      return "std::map<std::string, ovtypes.Value>";
  }
}

zestor::Error ForEachChild(const Value& value, const ChildVisitor& visit) {
  const Type& type = value.Type();
  // A value without a type counts as childless, not as an error.
  if (!type) return zestor::Error();
  switch (type.Kind()) {
    case TypeKind::kList:
    case TypeKind::kTuple:
    case TypeKind::kSet: {
      // The comparison's walks return before this point for null and unknown values, so they don't
      // end in the mismatch error.
      const std::vector<Value>* list = value.ListPayload();
      if (list == nullptr) return PayloadMismatch(value, "std::vector<ovtypes.Value>");
      const bool is_set = type.Kind() == TypeKind::kSet;
      for (size_t pos = 0; pos < list->size(); ++pos) {
        const Value& element = (*list)[pos];
        // The step lives for this one iteration and the visitor gets a reference to it, so a
        // visitor that keeps the step must copy it. The second element of a list gets
        // ElementKeyInt(1), while a set element's step carries the element itself.
        const AttributePathStep step =
            is_set ? AttributePathStep(ElementKeyValue(element))
                   : AttributePathStep(ElementKeyInt(static_cast<int64_t>(pos)));
        ZESTOR_RETURN_IF_ERROR(visit(step, element));
      }
      return zestor::Error();
    }
    case TypeKind::kMap:
    case TypeKind::kObject: {
      const std::map<std::string, Value>* map = value.MapPayload();
      if (map == nullptr) return PayloadMismatch(value, "std::map<std::string, ovtypes.Value>");
      const bool is_map = type.Kind() == TypeKind::kMap;
      for (const auto& [key, element] : *map) {
        const AttributePathStep step = is_map ? AttributePathStep(ElementKeyString(key))
                                              : AttributePathStep(AttributeName(key));
        ZESTOR_RETURN_IF_ERROR(visit(step, element));
      }
      return zestor::Error();
    }
    default:
      return zestor::Error();
  }
}

}  // namespace ovtypes::internal
