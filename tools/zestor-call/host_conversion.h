// The host's conversion of an argument to its parameter's type, done before
// the call. The host converts each configuration value to the parameter's
// type and refuses what does not convert, so the plug-in never sees those
// values; zestor-call does the same to its JSON arguments, with the same
// refusal texts.
//
// By the parameter's type:
//   any type  null is refused ("argument must not be null") unless the
//             parameter allows null;
//   dynamic   any value, unchanged;
//   string    a number becomes its exact decimal text, without exponent or
//             trailing zeros (1e3 -> "1000", 1.50 -> "1.5", -0 -> "-0"); true
//             and false become "true" and "false"; an array or object is
//             refused ("string required");
//   number    a string that is a plain decimal number (optional sign, digits,
//             optional fraction with digits on both sides of the point,
//             optional exponent) becomes that number; any other string
//             ("ten", " 10", "0x10", ".5", "1.", "Infinity") is refused ("a
//             number is required"); a bool, array or object is refused
//             ("number required");
//   bool      only "true", "false", "1" and "0" convert from a string; "TRUE"
//             and other casings of true or false are refused with a hint to
//             write them in lowercase, other strings with "a bool is
//             required", numbers, arrays and objects with "bool required";
//   list(T), set(T)
//             an array, each element converted to T and refused as
//             "element N: ..."; anything else "list of T required";
//   map(T)    an object, each member converted to T and refused as
//             "element "KEY": ..."; anything else "map of T required".
// A null element inside an array or object is left as it is: the host passes
// it on and the plug-in judges it. Other parameter types (tuples, objects)
// take the value unchanged, for the plug-in's decoders to judge.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/result.h"
#include "protocol/ovtypes/type.h"

namespace zestor::call {

struct HostConversion {
  // The argument converted to the parameter's type, as a JSON text; empty
  // when refused.
  std::string json;
  // Set when the host refuses the argument: the message after "Invalid value
  // for "PARAMETER" parameter: ", without the closing full stop.
  std::optional<std::string> refusal;
};

// Converts the JSON text `json` for a parameter of type `type`. Fails, as
// opposed to refusing, when `json` is not exactly one JSON value.
zestor::Result<HostConversion> ConvertAsHost(std::string_view json, const ovtypes::Type& type,
                                             bool allow_null);

// The host's line for a refused argument:
//   Invalid value for "bool" parameter: bool required.
std::string RefusalLine(std::string_view parameter, std::string_view refusal);

}  // namespace zestor::call
