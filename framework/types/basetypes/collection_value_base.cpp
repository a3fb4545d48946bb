#include "framework/types/basetypes/collection_value_base.h"

#include <string>

namespace basetypes {

diag::Diagnostics CheckCollectionElements(const char* kind, const attr::AnyType& element_type,
                                          const CollectionElements& elements) {
  const zestor::Context ctx;
  const std::string name(kind);
  diag::Diagnostics diags;
  for (size_t i = 0; i < elements.size(); ++i) {
    const attr::AnyType given = TypeOfOrMissing(ctx, elements[i]);
    if (elements[i] && TypesEqual(element_type, given)) continue;
    diags.AddError(
        "Invalid " + name + " Element Type",
        "While creating a " + name + " value, an invalid element was detected. A " + name +
            " must use the single, given element type. This is always an issue with the provider "
            "and should be reported to the provider developers.\n\n" +
            name + " Element Type: " + TypeOrMissing(element_type)->String() + "\n" + name +
            " Index (" + std::to_string(i) + ") Element Type: " + given->String());
  }
  return diags;
}

}  // namespace basetypes
