/*
 * Wraps an error together with a path, prefixes its text with that path, and compares such errors
 * by path and text.
 */
#include "protocol/ovtypes/attribute_path_error.h"

#include <memory>

namespace ovtypes {

zestor::Error AttributePathError::Make(std::optional<AttributePath> path, zestor::Error error) {
  return zestor::Error(std::make_shared<AttributePathError>(std::move(path), std::move(error)));
}

std::string AttributePathError::Message() const {
  if (path_ && !path_->empty()) return path_->String() + ": " + error_.Message();
  return error_.Message();
}

bool AttributePathError::Equal(const AttributePathError& other) const {
  if (!PathsEqual(path_, other.path_)) return false;
  // Settles absent errors before any text is compared: two absent ones are equal, one absent and
  // one present are not.
  if (!error_ || !other.error_) return !error_ && !other.error_;
  return error_.Message() == other.error_.Message();
}

}  // namespace ovtypes
