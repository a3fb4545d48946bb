/*
 * Explains a clash between the class a framework type produced and the class the target needs, and
 * compares such diagnostics, coping with an absent framework type.
 */
#include "framework/internal/reflect/diag_new_attribute_value_into_wrong_type.h"

#include "framework/attr/type.h"
#include "framework/internal/reflect/detail_prefixes.h"

namespace reflect {

std::string DiagNewAttributeValueIntoWrongType::Detail() const {
  const std::string schema = SchemaType ? SchemaType->TypeName() : std::string("<absent>");
  return std::string(kToWirePrefix) + "Cannot use attr.Value " + TargetType.name + ", only " +
         ValType.name + " is supported because " + schema + " is the type in the schema";
}

bool DiagNewAttributeValueIntoWrongType::Equal(const diag::Diagnostic& other) const {
  const auto* o = dynamic_cast<const DiagNewAttributeValueIntoWrongType*>(&other);
  if (o == nullptr || !(ValType == o->ValType) || !(TargetType == o->TargetType)) return false;
  // Two absent types are equal and one absent type is not; settling this here keeps the
  // dereference below valid.
  if (!SchemaType || !o->SchemaType) return !SchemaType && !o->SchemaType;
  return SchemaType->Equal(*o->SchemaType);
}

std::string DiagNewAttributeValueIntoWrongType::Summary() const {
  return kValueConversionErrorSummary;
}

}  // namespace reflect
