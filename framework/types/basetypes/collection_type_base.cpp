#include "framework/types/basetypes/collection_type_base.h"

#include "framework/types/basetypes/validation_detail.h"

namespace basetypes {

std::optional<std::vector<ovtypes::Value>> WireCollectionElements(
    const ovtypes::Value& value, const ovtypes::Type& kind_type, const char* kind,
    const char* summary, const path::Path& path, diag::Diagnostics& diags) {
  if (!value.Type().IsValid()) return std::nullopt;
  if (!value.Type().Is(kind_type)) {
    diags.AddAttributeError(path, summary,
                            std::string(kValidationDetailPrefix) +
                                zestor::Format("expected %s value, received %s with value: %s",
                                               kind, "ovtypes.Value", value.String().c_str()));
    return std::nullopt;
  }
  if (!value.IsKnown() || value.IsNull()) return std::nullopt;
  std::vector<ovtypes::Value> elements;
  if (zestor::Error err = value.As(&elements)) {
    diags.AddAttributeError(path, summary, std::string(kValidationDetailPrefix) + err.Message());
    return std::nullopt;
  }
  return elements;
}

}  // namespace basetypes
