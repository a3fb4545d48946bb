/*
 * Names an ephemeral resource after its most derived class through typeid.
 */
#include "framework/provider/ephemeral_resource.h"

#include <typeinfo>

#include "framework/provider/class_name.h"

namespace provider {

std::string EphemeralResource::TypeName() const { return ClassName(typeid(*this)); }

}  // namespace provider
