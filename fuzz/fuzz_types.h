// The expected types the value fuzzers decode against, picked by the first
// input byte: every kind, dynamic slots at the top and nested.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "common/error.h"
#include "protocol/ovtypes/type.h"

namespace zestor_fuzz {

inline const std::vector<ovtypes::Type>& FuzzTypes() {
  using namespace ovtypes;
  static const std::vector<Type>* const types = new std::vector<Type>{
      DynamicPseudoType(),
      StringType(),
      NumberType(),
      BoolType(),
      List(DynamicPseudoType()),
      Set(StringType()),
      Map(NumberType()),
      Tuple({StringType(), DynamicPseudoType(), BoolType()}),
      Object({{"a", StringType()}, {"b", List(NumberType())}, {"c", DynamicPseudoType()}}),
      List(Object({{"x", DynamicPseudoType()}})),
      Map(List(DynamicPseudoType())),
      Set(List(DynamicPseudoType())),
      Object({{"opt", BoolType()}, {"req", StringType()}}, {"opt"}),
  };
  return *types;
}

// The type for an input: its first byte picks one; the rest is the item.
inline const ovtypes::Type& PickType(const uint8_t* data, size_t size) {
  const auto& types = FuzzTypes();
  return types[size == 0 ? 0 : data[0] % types.size()];
}

// The one encoding failure a decoded value may meet: a number so large or so
// small that its plain decimal text would not fit in any message.
inline bool IsNumberTooLongForText(const zestor::Error& error) {
  return error.Message().find("characters in plain decimal notation") != std::string::npos;
}

}  // namespace zestor_fuzz
