/*
 * Words the refusals of path steps: both functions name the step by its TypeName(), followed by a
 * type rendering such as basetypes.BoolType or a bare class name such as SetType.
 */
#include "framework/types/basetypes/step_errors.h"

#include "common/text.h"

namespace basetypes {

zestor::Error PrimitiveStepError(const ovtypes::AttributePathStep& step,
                                 const std::string& type_text) {
  return zestor::Error::New(zestor::Format("cannot apply AttributePathStep %s to %s",
                                           step.TypeName(), type_text.c_str()));
}

zestor::Error CollectionStepError(const ovtypes::AttributePathStep& step, const char* class_name) {
  return zestor::Error::New(
      zestor::Format("cannot apply step %s to %s", step.TypeName(), class_name));
}

}  // namespace basetypes
