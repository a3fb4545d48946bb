// ClassName: the demangled C++ name of a class, used as the %T of provider
// objects in messages ("provider::ThingResource").
#pragma once

#include <string>
#include <typeinfo>

namespace provider {

std::string ClassName(const std::type_info& type);

}  // namespace provider
