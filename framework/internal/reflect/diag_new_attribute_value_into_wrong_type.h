// DiagNewAttributeValueIntoWrongType: the framework type built a value of
// another class than the framework value class of the target. Severity
// error, summary "Value Conversion Error". Always added wrapped with the path
// of the spot at fault.
#pragma once

#include <string>

#include "framework/attr/any_type.h"
#include "framework/diag/diagnostic.h"
#include "framework/internal/reflect/native_type.h"

namespace reflect {

class DiagNewAttributeValueIntoWrongType final : public diag::Diagnostic {
 public:
  DiagNewAttributeValueIntoWrongType(NativeType val_type, NativeType target_type,
                                     attr::AnyType schema_type)
      : ValType(std::move(val_type)),
        TargetType(std::move(target_type)),
        SchemaType(std::move(schema_type)) {}

  // "...Cannot use attr.Value <target class>, only <produced class> is
  // supported because <framework type class> is the type in the schema".
  std::string Detail() const override;
  // Another of this class with the same two classes and an Equal framework
  // type.
  bool Equal(const diag::Diagnostic& other) const override;
  diag::Severity Severity() const override { return diag::Severity::kError; }
  std::string Summary() const override;

  // The class the framework type produced.
  NativeType ValType;
  // The target's class.
  NativeType TargetType;
  // The framework type.
  attr::AnyType SchemaType;
};

}  // namespace reflect
