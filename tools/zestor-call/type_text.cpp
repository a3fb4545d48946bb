/*
 * Builds the text by recursion: a scalar kind gives a fixed word, and a collection wraps the text
 * of its element or attribute types, so nesting in the result follows nesting in the type. An
 * invalid type, at the top or inside a collection, becomes the word "invalid" instead of an error.
 */
#include "tools/zestor-call/type_text.h"

namespace zestor::call {

std::string TypeText(const ovtypes::Type& type) {
  if (!type.IsValid()) return "invalid";
  switch (type.Kind()) {
    case ovtypes::TypeKind::kString:
      return "string";
    case ovtypes::TypeKind::kNumber:
      return "number";
    case ovtypes::TypeKind::kBool:
      return "bool";
    case ovtypes::TypeKind::kDynamicPseudoType:
      return "dynamic";
    case ovtypes::TypeKind::kList:
      return "list(" + TypeText(type.ElementType()) + ")";
    case ovtypes::TypeKind::kSet:
      return "set(" + TypeText(type.ElementType()) + ")";
    case ovtypes::TypeKind::kMap:
      return "map(" + TypeText(type.ElementType()) + ")";
    case ovtypes::TypeKind::kTuple: {
      std::string text = "tuple([";
      // Empty for the first element and ", " afterwards, so no comma leads or trails and a tuple
      // without elements gives "tuple([])".
      const char* separator = "";
      for (const ovtypes::Type& element : type.ElementTypes()) {
        text += separator + TypeText(element);
        separator = ", ";
      }
      return text + "])";
    }
    case ovtypes::TypeKind::kObject: {
      std::string text = "object({";
      const char* separator = "";
      for (const auto& [name, attribute] : type.AttributeTypes()) {
        text += separator;
        text += name + "=";
        if (type.OptionalAttributes().count(name) != 0) {
          text += "optional(" + TypeText(attribute) + ")";
        } else {
          text += TypeText(attribute);
        }
        separator = ", ";
      }
      return text + "})";
    }
  }
  return "invalid";
}

}  // namespace zestor::call
