// AttributePathStepper: anything that WalkAttributePath can walk through.
// Type and Value take steps natively; other code implements this interface.
#pragma once

#include <any>

#include "common/result.h"
#include "protocol/ovtypes/attribute_path_step.h"

namespace ovtypes {

class AttributePathStepper {
 public:
  virtual ~AttributePathStepper() = default;
  // What the step leads to (anything WalkAttributePath accepts as a start), or
  // an error such as ErrInvalidStep().
  virtual zestor::Result<std::any> ApplyOrvane5AttributePathStep(
      const AttributePathStep& step) const = 0;
};

}  // namespace ovtypes
