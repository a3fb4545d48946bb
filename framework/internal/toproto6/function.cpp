/*
 * Turns function definitions and function errors into protocol records. Function drives the work:
 * it passes the listed parameters, the variadic parameter and the return to the smaller
 * converters, and those resolve their types through WireType. No conversion here reports an error,
 * so an absent input becomes an absent or empty output instead.
 */
#include "framework/internal/toproto6/function.h"

#include <string>
#include <utility>

#include "framework/attr/type.h"

namespace toproto6 {
namespace {

struct Described {
  std::string text;
  ovprotov6::StringKind kind = ovprotov6::StringKind::kPlain;
};

// Both texts are taken by value so that the chosen one can be moved into the result. "a" with
// "*a*" gives "*a*" as Markdown, while "a" with "" gives "a" as plain.
Described MarkdownFirst(std::string description, std::string markdown_description) {
  if (!markdown_description.empty()) {
    return {std::move(markdown_description), ovprotov6::StringKind::kMarkdown};
  }
  return {std::move(description), ovprotov6::StringKind::kPlain};
}

// The wire type of a framework type; the absent type for an absent one.
ovtypes::Type WireType(const zestor::Context& ctx, const attr::AnyType& type) {
  // The handle has to be tested before the next line dereferences it.
  if (!type) return ovtypes::Type();
  return type->OrvaneType(ctx);
}

}  // namespace

ovprotov6::FunctionParameter FunctionParameter(const zestor::Context& ctx,
                                               const function::Parameter& parameter) {
  Described description =
      MarkdownFirst(parameter.GetDescription(), parameter.GetMarkdownDescription());
  return ovprotov6::FunctionParameter{
      .AllowNullValue = parameter.GetAllowNullValue(),
      .AllowUnknownValues = parameter.GetAllowUnknownValues(),
      .Description = std::move(description.text),
      .DescriptionKind = description.kind,
      .Name = parameter.GetName(),
      .Type = WireType(ctx, parameter.GetType()),
  };
}

std::optional<ovprotov6::FunctionReturn> FunctionReturn(const zestor::Context& ctx,
                                                        const function::AnyReturn& ret) {
  // A missing return gives no record at all, whereas a return that has no type still gives a
  // record, holding the absent type.
  if (!ret) return std::nullopt;
  return ovprotov6::FunctionReturn{.Type = WireType(ctx, ret->GetType())};
}

ovprotov6::Function Function(const zestor::Context& ctx, const function::Definition& definition) {
  ovprotov6::Function out;
  // Each listed parameter takes one slot, absent ones included, so positions in the output match
  // those in the definition.
  out.Parameters.reserve(definition.Parameters.size());
  for (const function::AnyParameter& parameter : definition.Parameters) {
    // A definition that lists an absent parameter fails its implementation
    // check; should one get here anyway, it is sent as an empty parameter.
    out.Parameters.push_back(parameter ? FunctionParameter(ctx, *parameter)
                                       : ovprotov6::FunctionParameter{});
  }
  // The variadic parameter travels apart from the positional list and is left at its default when
  // the definition has none.
  if (definition.VariadicParameter) {
    out.VariadicParameter = FunctionParameter(ctx, *definition.VariadicParameter);
  }
  out.Return = FunctionReturn(ctx, definition.Return);
  out.Summary = definition.Summary;
  Described description = MarkdownFirst(definition.Description, definition.MarkdownDescription);
  out.Description = std::move(description.text);
  out.DescriptionKind = description.kind;
  out.DeprecationMessage = definition.DeprecationMessage;
  return out;
}

std::optional<ovprotov6::FunctionError> FunctionError(
    const std::optional<function::FuncError>& error) {
  if (!error) return std::nullopt;
  return ovprotov6::FunctionError{.Text = error->Text, .FunctionArgument = error->FunctionArgument};
}

}  // namespace toproto6
