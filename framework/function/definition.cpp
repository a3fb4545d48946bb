/*
 * Checks a function definition for implementation mistakes and reports each one as an error
 * diagnostic that names the function. The return is examined first, then the positional parameters
 * in order, then the variadic one. Checks that depend on the kind of parameter or return are left
 * to the optional ValidateImplementation extensions; this code adds the rules that need the whole
 * definition, above all unique parameter names. Findings gather in a local list, which is appended
 * to the caller's response at the end.
 */
#include "framework/function/definition.h"

#include <cstdint>
#include <map>
#include <string>

#include "common/text.h"
#include "framework/diag/error_diagnostic.h"
#include "framework/internal/fwfunction/invalid_function_definition.h"
#include "framework/internal/fwfunction/parameter_with_validate_implementation.h"
#include "framework/internal/fwfunction/return_with_validate_implementation.h"

namespace function {
namespace {

diag::DiagnosticPtr InvalidDefinition(const std::string& detail) {
  return diag::NewErrorDiagnostic(
      std::string(fwfunction::kInvalidFunctionDefinitionSummary),
      std::string(fwfunction::kInvalidFunctionDefinitionPreamble) + detail);
}

// Reports at most one problem of its own. The order matters: the handle must be present before
// GetType can be called, and a return without a type is not asked to check itself.
void ValidateReturn(const zestor::Context& ctx, const std::string& function_name,
                    const AnyReturn& ret, diag::Diagnostics& diagnostics) {
  if (!ret) {
    diagnostics.Append(InvalidDefinition("Function " + zestor::Quote(function_name) +
                                         " - Definition Return field is undefined"));
    return;
  }
  if (!ret->GetType()) {
    diagnostics.Append(InvalidDefinition("Function " + zestor::Quote(function_name) +
                                         " - Definition return data type is undefined"));
    return;
  }
  // The extension is optional. A return without it, such as BoolReturn, is accepted once it has a
  // type.
  if (const auto* checked = ret.As<fwfunction::ReturnWithValidateImplementation>()) {
    fwfunction::ValidateReturnImplementationResponse response;
    checked->ValidateImplementation(ctx, fwfunction::ValidateReturnImplementationRequest{},
                                    &response);
    diagnostics.Append(response.Diagnostics);
  }
}

// A position marks a positional parameter and nullopt the variadic one, which lets the extension
// word its message accordingly. A parameter without the extension passes silently.
void ValidateParameter(const zestor::Context& ctx, const std::string& function_name,
                       const AnyParameter& parameter, std::optional<int64_t> position,
                       diag::Diagnostics& diagnostics) {
  if (const auto* checked = parameter.As<fwfunction::ParameterWithValidateImplementation>()) {
    fwfunction::ValidateParameterImplementationResponse response;
    checked->ValidateImplementation(
        ctx, fwfunction::ValidateParameterImplementationRequest{function_name, position},
        &response);
    diagnostics.Append(response.Diagnostics);
  }
}

// An absent parameter handle reads as a parameter without name.
std::string NameOf(const AnyParameter& parameter) {
  return parameter ? parameter->GetName() : std::string();
}

}  // namespace

void Definition::ValidateImplementation(const zestor::Context& ctx,
                                        const DefinitionValidateRequest& request,
                                        DefinitionValidateResponse* response) const {
  const std::string& function_name = request.FuncName;
  diag::Diagnostics diagnostics;
  ValidateReturn(ctx, function_name, Return, diagnostics);

  // Maps each name to the first position that used it.
  std::map<std::string, int64_t> positions_by_name;
  for (size_t i = 0; i < Parameters.size(); ++i) {
    const auto position = static_cast<int64_t>(i);
    ValidateParameter(ctx, function_name, Parameters[i], position, diagnostics);
    const std::string name = NameOf(Parameters[i]);
    // emplace leaves an existing entry alone, so later duplicates are all reported against the
    // first use: the same name at 0, 1 and 2 gives "0 and 1" and "0 and 2". Empty names enter the
    // map too but are not reported as duplicates.
    const auto [earlier, inserted] = positions_by_name.emplace(name, position);
    if (!inserted && !name.empty()) {
      diagnostics.Append(InvalidDefinition(
          "Parameter names must be unique. Function " + zestor::Quote(function_name) +
          " - Parameters at position " + std::to_string(earlier->second) + " and " +
          std::to_string(position) + " have the same name " + zestor::Quote(name)));
    }
  }

  if (VariadicParameter) {
    ValidateParameter(ctx, function_name, VariadicParameter, std::nullopt, diagnostics);
    const std::string name = VariadicParameter->GetName();
    const auto found = positions_by_name.find(name);
    // The empty name may be in the map from an unnamed positional parameter, so it has to be
    // excluded here as well.
    if (!name.empty() && found != positions_by_name.end()) {
      diagnostics.Append(InvalidDefinition(
          "Parameter names must be unique. Function " + zestor::Quote(function_name) +
          " - Parameter at position " + std::to_string(found->second) +
          " and the variadic parameter have the same name " + zestor::Quote(name)));
    }
  }

  response->Diagnostics.Append(diagnostics);
}

}  // namespace function
