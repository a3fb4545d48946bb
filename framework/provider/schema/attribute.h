// Attribute: the contract of one attribute of a provider schema. The
// attribute kinds themselves belong to the resource machinery; the provider
// schema only needs each attribute's type and documentation.
#pragma once

#include <memory>
#include <string>

#include "framework/attr/any_type.h"

namespace schema {

class Attribute {
 public:
  virtual ~Attribute() = default;

  // The attribute's framework type; absent marks a broken attribute.
  virtual attr::AnyType GetType() const = 0;
  virtual std::string GetDescription() const = 0;
  virtual std::string GetMarkdownDescription() const = 0;
  // Non-empty marks the attribute deprecated.
  virtual std::string GetDeprecationMessage() const = 0;
  virtual bool IsRequired() const = 0;
  virtual bool IsOptional() const = 0;
  virtual bool IsComputed() const = 0;
  virtual bool IsSensitive() const = 0;
};

// A shared, immutable attribute; null marks a broken schema entry.
using AttributePtr = std::shared_ptr<const Attribute>;

}  // namespace schema
