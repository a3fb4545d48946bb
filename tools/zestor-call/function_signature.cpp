/*
 * Turns the protobuf description of a function into a FunctionSignature and renders that as text.
 * SignatureFromProto converts the parameters in their given order, then the variadic one, then the
 * return type, and stops at the first type that does not parse. The text side builds up in layers:
 * ParameterText writes one parameter, SignatureLine joins them, and ListingEntry puts the summary
 * underneath.
 */
#include "tools/zestor-call/function_signature.h"

#include "common/error.h"
#include "protocol/ovtypes/json_type.h"
#include "tools/zestor-call/type_text.h"

namespace zestor::call {
namespace {

zestor::Result<ParameterSignature> ParameterFromProto(const ovplugin6::Function::Parameter& p) {
  ParameterSignature parameter;
  parameter.name = p.name();
  zestor::Result<ovtypes::Type> type = ovtypes::ParseJSONType(p.type());
  if (!type.ok()) {
    // The parser gets only the type text, so the parameter's name is added here to tell which one
    // was wrong.
    return zestor::Error::WrapPrefix("parameter " + parameter.name + " type", type.error());
  }
  parameter.type = *type;
  parameter.allow_null = p.allow_null_value();
  parameter.allow_unknown = p.allow_unknown_values();
  parameter.description = p.description();
  return parameter;
}

}  // namespace

zestor::Result<FunctionSignature> SignatureFromProto(const std::string& name,
                                                     const ovplugin6::Function& function) {
  FunctionSignature signature;
  signature.name = name;
  signature.summary = function.summary();
  signature.description = function.description();
  for (const ovplugin6::Function::Parameter& p : function.parameters()) {
    ZESTOR_ASSIGN_OR_RETURN(ParameterSignature parameter, ParameterFromProto(p));
    signature.parameters.push_back(std::move(parameter));
  }
  // Without a variadic parameter the optional stays empty, and SignatureLine then appends nothing.
  if (function.has_variadic_parameter()) {
    ZESTOR_ASSIGN_OR_RETURN(signature.variadic, ParameterFromProto(function.variadic_parameter()));
  }
  zestor::Result<ovtypes::Type> return_type = ovtypes::ParseJSONType(function.return_().type());
  if (!return_type.ok()) {
    return zestor::Error::WrapPrefix("function " + name + " return type", return_type.error());
  }
  signature.return_type = *return_type;
  return signature;
}

std::string ParameterText(const ParameterSignature& parameter) {
  std::string text = parameter.name + " " + TypeText(parameter.type);
  if (parameter.allow_null) text += " nullable";
  if (parameter.allow_unknown) text += " unknown-ok";
  return text;
}

std::string SignatureLine(const FunctionSignature& signature) {
  std::string text = signature.name + "(";
  // Empty until one parameter has been written, so a function with only a variadic parameter
  // prints as "f(...rest number) bool", without a leading comma.
  const char* separator = "";
  for (const ParameterSignature& parameter : signature.parameters) {
    text += separator + ParameterText(parameter);
    separator = ", ";
  }
  // The inner parentheses build a std::string first; separator + "..." alone would add two char
  // pointers, which does not compile.
  if (signature.variadic) text += separator + ("..." + ParameterText(*signature.variadic));
  return text + ") " + TypeText(signature.return_type);
}

}  // namespace zestor::call

namespace zestor::call {

std::string ListingEntry(const FunctionSignature& signature) {
  return SignatureLine(signature) + "\n    " + signature.summary + "\n";
}

}  // namespace zestor::call
