// DecodeLimits: what one decoding of the MessagePack or JSON value form may
// build.
#pragma once

#include <cstddef>

namespace ovtypes {

// The most values one decoding builds by default: the value itself and every
// value inside it, the null attributes that a JSON object leaves out
// included. A decoded value takes a hundred times the memory of its smallest
// encoding (one byte for an empty text in MessagePack, and a JSON "{}" can
// stand for an object of many attributes), so without a bound a message
// within the transport's size limit could grow into tens of gigabytes.
// Arguments of real calls hold far fewer.
inline constexpr size_t kMaxDecodedValues = size_t{1} << 20;

struct DecodeLimits {
  size_t max_values = kMaxDecodedValues;
};

}  // namespace ovtypes
