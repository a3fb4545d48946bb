// FunctionSignature: one function as GetFunctions describes it, with its
// types parsed, and the one-line text form zestor-call prints:
//   between(begin number, end number, number number) bool
//   null(argument dynamic nullable) bool
// A parameter that accepts null is marked "nullable", one that accepts
// unknown values "unknown-ok"; a variadic parameter is written "...name type".
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "common/result.h"
#include "protocol/ovprotov6/internal/ovplugin6/ovplugin6.pb.h"
#include "protocol/ovtypes/type.h"

namespace zestor::call {

struct ParameterSignature {
  std::string name;
  ovtypes::Type type;
  bool allow_null = false;
  bool allow_unknown = false;
  std::string description;
};

struct FunctionSignature {
  std::string name;
  std::string summary;
  std::string description;
  std::vector<ParameterSignature> parameters;
  std::optional<ParameterSignature> variadic;
  ovtypes::Type return_type;
};

// Fails when a type is not a valid JSON type form.
zestor::Result<FunctionSignature> SignatureFromProto(const std::string& name,
                                                     const ovplugin6::Function& function);

// "begin number", "argument dynamic nullable".
std::string ParameterText(const ParameterSignature& parameter);

// "between(begin number, end number, number number) bool".
std::string SignatureLine(const FunctionSignature& signature);

}  // namespace zestor::call

namespace zestor::call {

// The entry of `zestor-call list`: the signature line, then the summary
// indented by four blanks.
std::string ListingEntry(const FunctionSignature& signature);

}  // namespace zestor::call
