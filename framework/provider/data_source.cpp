/*
 * Names a data source after its most derived class through typeid.
 */
#include "framework/provider/data_source.h"

#include <typeinfo>

#include "framework/provider/class_name.h"

namespace provider {

std::string DataSource::TypeName() const { return ClassName(typeid(*this)); }

}  // namespace provider
