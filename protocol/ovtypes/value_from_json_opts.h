// Options of the JSON value reader.
#pragma once

namespace ovtypes {

struct ValueFromJSONOpts {
  // Read and drop object attributes that the type does not declare, instead
  // of failing with "unsupported attribute".
  bool IgnoreUndefinedAttributes = false;
};

}  // namespace ovtypes
