/*
 * Builds a composite through the checked construction and, on failure, rewrites the error so that
 * its path starts where the value was decoded.
 */
#include "protocol/ovtypes/msgpack_json_decoded_value.h"

#include "protocol/ovtypes/attribute_path_error.h"

namespace ovtypes::internal {

zestor::Result<Value> BuildDecodedValue(const Type& type, Payload payload,
                                        const AttributePath& path) {
  zestor::Result<Value> value = NewValueChecked(type, std::move(payload));
  if (value.ok()) return value;
  const zestor::Error& error = value.error();
  const AttributePathError* inner = error.As<AttributePathError>();
  if (inner == nullptr) return AttributePathError::Make(path, error);
  AttributePath full = path;
  if (inner->Path()) {
    // Inner steps go after the outer ones, and unwrapping below keeps one path error from nesting
    // inside another.
    for (const AttributePathStep& step : inner->Path()->Steps()) full = full.WithStep(step);
  }
  return AttributePathError::Make(full, inner->Unwrap());
}

}  // namespace ovtypes::internal
