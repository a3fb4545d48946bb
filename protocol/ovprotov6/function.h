// Function: a provider-defined function's signature, and FunctionError, the
// error of one call of it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "protocol/ovprotov6/string_kind.h"
#include "protocol/ovtypes/type.h"

namespace ovprotov6 {

struct FunctionParameter {
  bool AllowNullValue = false;
  bool AllowUnknownValues = false;
  std::string Description;
  StringKind DescriptionKind = StringKind::kPlain;
  std::string Name;
  // May be the absent type, which travels as empty bytes.
  ovtypes::Type Type;
};

struct FunctionReturn {
  ovtypes::Type Type;
};

struct Function {
  // In call order.
  std::vector<FunctionParameter> Parameters;
  // Absent when the function takes no variadic arguments.
  std::optional<FunctionParameter> VariadicParameter;
  std::optional<FunctionReturn> Return;
  std::string Summary;
  std::string Description;
  StringKind DescriptionKind = StringKind::kPlain;
  std::string DeprecationMessage;
};

struct FunctionError {
  std::string Text;
  // The zero-based position of the argument concerned, when there is one.
  std::optional<int64_t> FunctionArgument;
};

}  // namespace ovprotov6
