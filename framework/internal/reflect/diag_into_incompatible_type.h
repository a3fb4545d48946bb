// DiagIntoIncompatibleType: a wire value that cannot be read into a native
// target. Severity error, summary "Value Conversion Error". Always added
// wrapped with the path of the spot at fault.
#pragma once

#include <string>

#include "common/error.h"
#include "framework/diag/diagnostic.h"
#include "framework/internal/reflect/native_type.h"
#include "protocol/ovtypes/value.h"

namespace reflect {

class DiagIntoIncompatibleType final : public diag::Diagnostic {
 public:
  DiagIntoIncompatibleType(ovtypes::Value val, NativeType target_type, zestor::Error err)
      : Val(std::move(val)), TargetType(std::move(target_type)), Err(std::move(err)) {}

  // "An unexpected error was encountered trying to convert ovtypes.Value into
  // <target type>. ...\n\n<cause>".
  std::string Detail() const override;
  // Another DiagIntoIncompatibleType with an Equal wire value, the same target
  // type and a cause of the same text.
  bool Equal(const diag::Diagnostic& other) const override;
  diag::Severity Severity() const override { return diag::Severity::kError; }
  std::string Summary() const override;

  ovtypes::Value Val;
  NativeType TargetType;
  zestor::Error Err;
};

}  // namespace reflect
