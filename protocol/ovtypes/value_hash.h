// Module-private: a hash of a value's content as the deep comparison sees it,
// so that set elements can be found without comparing against each one.
#pragma once

#include <cstdint>
#include <map>

#include "protocol/ovtypes/value.h"

namespace ovtypes::internal {

// Whether DynamicPseudoType occurs anywhere in `type`.
bool ContainsDynamic(const Type& type);

// Values of one type without DynamicPseudoType that the deep comparison finds
// equal hash alike: states, texts, numbers by numeric value, booleans, lists
// and tuples in order, sets by their distinct element hashes, maps and objects
// by key. Remembers the hashes of composite payloads it has seen, which must
// outlive the hasher.
class ContentHasher {
 public:
  uint64_t Hash(const Value& value);

 private:
  std::map<const void*, uint64_t> composites_;
};

}  // namespace ovtypes::internal
