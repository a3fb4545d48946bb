/*
 * Renders or converts a sequence by calling each element's own String or ToOrvaneValue in order.
 * Every handle is dereferenced, so none may be absent.
 */
#include "framework/types/basetypes/element_values.h"

#include <utility>

#include "framework/attr/value.h"

namespace basetypes {

std::string ElementsText(const std::vector<attr::AnyValue>& elements) {
  std::string out = "[";
  for (size_t i = 0; i < elements.size(); ++i) {
    if (i > 0) out += ',';
    out += elements[i]->String();
  }
  return out + "]";
}

zestor::Result<std::vector<ovtypes::Value>> WireElementValues(
    const zestor::Context& ctx, const std::vector<attr::AnyValue>& elements) {
  std::vector<ovtypes::Value> wire;
  wire.reserve(elements.size());
  for (const attr::AnyValue& element : elements) {
    // Leaves the function at the first failure, dropping the values converted so far.
    ZESTOR_ASSIGN_OR_RETURN(ovtypes::Value value, element->ToOrvaneValue(ctx));
    wire.push_back(std::move(value));
  }
  return wire;
}

}  // namespace basetypes
