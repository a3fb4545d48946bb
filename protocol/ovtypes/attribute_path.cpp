/*
 * Builds, compares and prints paths, and attaches them to errors. The With... operations all go
 * through WithStep, which copies the steps, so paths derived from one base share nothing that
 * could change. Errors go through NewError, which adds a path just once per chain.
 */
#include "protocol/ovtypes/attribute_path.h"

#include <cstdarg>
#include <cstdio>

#include "protocol/ovtypes/attribute_path_error.h"

namespace ovtypes {

AttributePath AttributePath::WithStep(AttributePathStep step) const {
  std::vector<AttributePathStep> steps;
  // Room for the extra step up front, so that the copy and the push_back need one allocation.
  steps.reserve(steps_.size() + 1);
  steps.insert(steps.end(), steps_.begin(), steps_.end());
  steps.push_back(std::move(step));
  return AttributePath(std::move(steps));
}

AttributePath AttributePath::WithAttributeName(std::string name) const {
  return WithStep(AttributeName(std::move(name)));
}

AttributePath AttributePath::WithElementKeyString(std::string key) const {
  return WithStep(ElementKeyString(std::move(key)));
}

AttributePath AttributePath::WithElementKeyInt(int64_t index) const {
  return WithStep(ElementKeyInt(index));
}

AttributePath AttributePath::WithElementKeyValue(Value value) const {
  return WithStep(ElementKeyValue(std::move(value)));
}

std::optional<AttributePath> AttributePath::WithoutLastStep() const {
  // Without this check end() - 1 would be undefined for an empty path. A path of one step gives
  // the empty path, not an absent one.
  if (steps_.empty()) return std::nullopt;
  return AttributePath(std::vector<AttributePathStep>(steps_.begin(), steps_.end() - 1));
}

std::optional<AttributePathStep> AttributePath::LastStep() const {
  if (steps_.empty()) return std::nullopt;
  return steps_.back();
}

std::optional<AttributePathStep> AttributePath::NextStep() const {
  if (steps_.empty()) return std::nullopt;
  return steps_.front();
}

bool AttributePath::Equal(const AttributePath& other) const {
  // Also keeps the index into other.steps_ within range in the loop below.
  if (steps_.size() != other.steps_.size()) return false;
  for (size_t i = 0; i < steps_.size(); ++i) {
    if (!steps_[i].Equal(other.steps_[i])) return false;
  }
  return true;
}

std::string AttributePath::String() const {
  std::string out;
  for (size_t i = 0; i < steps_.size(); ++i) {
    if (i > 0) out += '.';
    out += steps_[i].String();
  }
  return out;
}

zestor::Error AttributePath::NewError(zestor::Error error) const {
  if (error.As<AttributePathError>() != nullptr) return error;
  return AttributePathError::Make(*this, std::move(error));
}

zestor::Error AttributePath::NewErrorf(const char* format, ...) const {
  va_list args;
  va_start(args, format);
  va_list copy;
  // Formatting consumes a va_list, and the text is formatted twice: once through the copy to
  // measure it, once through args to write it.
  va_copy(copy, args);
  const int size = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string message(size > 0 ? static_cast<size_t>(size) : 0, '\0');
  // size leaves out the terminator, hence the + 1: "n=%d" with 5 measures 3 and writes 4 bytes,
  // the last onto the string's own terminator. A negative size, meaning a format failure, leaves
  // the message empty.
  if (size > 0) std::vsnprintf(message.data(), message.size() + 1, format, args);
  va_end(args);
  return NewError(zestor::Error::New(std::move(message)));
}

bool PathsEqual(const std::optional<AttributePath>& a, const std::optional<AttributePath>& b) {
  const AttributePath empty;
  return (a ? *a : empty).Equal(b ? *b : empty);
}

}  // namespace ovtypes
