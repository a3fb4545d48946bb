/*
 * Names a resource after its most derived class through typeid.
 */
#include "framework/provider/resource.h"

#include <typeinfo>

#include "framework/provider/class_name.h"

namespace provider {

std::string Resource::TypeName() const { return ClassName(typeid(*this)); }

}  // namespace provider
