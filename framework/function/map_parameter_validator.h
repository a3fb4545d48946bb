// MapParameterValidator: a check of a Map argument, run by the argument
// decoder with the argument's 0-based position and its value as a
// basetypes::MapValue. A present Error in the response fails the call at that
// position.
#pragma once

#include <cstdint>
#include <optional>

#include "common/context.h"
#include "framework/function/func_error.h"
#include "framework/types/basetypes/map_value.h"

namespace function {

struct MapParameterValidatorRequest {
  // 0-based position of the argument.
  int64_t ArgumentPosition = 0;
  basetypes::MapValue Value{};
};

struct MapParameterValidatorResponse {
  std::optional<FuncError> Error{};
};

class MapParameterValidator {
 public:
  virtual ~MapParameterValidator() = default;
  virtual void ValidateParameterMap(const zestor::Context& ctx,
                                    const MapParameterValidatorRequest& request,
                                    MapParameterValidatorResponse* response) const = 0;
};

}  // namespace function
