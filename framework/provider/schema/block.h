// Block: the contract of one nested block of a provider schema. As with
// attributes, the block kinds belong to the resource machinery; the provider
// schema only needs each block's type and documentation.
#pragma once

#include <memory>
#include <string>

#include "framework/attr/any_type.h"

namespace schema {

class Block {
 public:
  virtual ~Block() = default;

  // The block's framework type (a list, set or object of its attributes);
  // absent marks a broken block.
  virtual attr::AnyType Type() const = 0;
  virtual std::string GetDescription() const = 0;
  virtual std::string GetMarkdownDescription() const = 0;
  // Non-empty marks the block deprecated.
  virtual std::string GetDeprecationMessage() const = 0;
};

// A shared, immutable block; null marks a broken schema entry.
using BlockPtr = std::shared_ptr<const Block>;

}  // namespace schema
