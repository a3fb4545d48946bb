// AttributePathError: an error at a spot inside a value. Its text is
// "<path>: <wrapped text>" when the path has steps, else the wrapped text.
// Find it in an error chain with error.As<AttributePathError>().
#pragma once

#include <optional>
#include <string>

#include "common/error.h"
#include "protocol/ovtypes/attribute_path.h"

namespace ovtypes {

class AttributePathError final : public zestor::ErrorNode {
 public:
  AttributePathError(std::optional<AttributePath> path, zestor::Error error)
      : path_(std::move(path)), error_(std::move(error)) {}

  // Always wraps, even when `error` already holds an AttributePathError
  // (AttributePath::NewError is the form that keeps the innermost path).
  static zestor::Error Make(std::optional<AttributePath> path, zestor::Error error);

  const std::optional<AttributePath>& Path() const { return path_; }
  std::string Message() const override;
  zestor::Error Unwrap() const override { return error_; }

  // Equal paths, and both wrapped errors absent or of the same text.
  bool Equal(const AttributePathError& other) const;

 private:
  std::optional<AttributePath> path_;
  zestor::Error error_;
};

}  // namespace ovtypes
