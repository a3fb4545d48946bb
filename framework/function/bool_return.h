// BoolReturn: the return kind of a function whose result is a boolean. Its
// result starts as an unknown boolean, so a function that fails before
// setting its result returns "unknown", never false.
#pragma once

#include <optional>
#include <utility>

#include "common/context.h"
#include "framework/attr/any_type.h"
#include "framework/function/func_error.h"
#include "framework/function/result_data.h"

namespace function {

struct BoolReturn {
  // Optional; a basetypes::BoolTypable type whose values the result holds.
  attr::AnyType CustomType{};

  // CustomType when set, else basetypes::BoolType.
  attr::AnyType GetType() const;
  // An unknown BoolValue, passed through CustomType's ValueFromBool when set
  // (its diagnostics become the error, as FuncErrorFromDiags makes it).
  std::pair<ResultData, std::optional<FuncError>> NewResultData(const zestor::Context& ctx) const;
};

}  // namespace function
