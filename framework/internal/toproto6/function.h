// Conversion of function definitions and function errors into the protocol's
// function records. Descriptions prefer the Markdown text: a non-empty
// MarkdownDescription is sent with kind Markdown, else a non-empty
// Description with kind plain, else both stay empty.
#pragma once

#include <optional>

#include "common/context.h"
#include "framework/function/any_return.h"
#include "framework/function/definition.h"
#include "framework/function/func_error.h"
#include "framework/function/parameter.h"
#include "protocol/ovprotov6/function.h"

namespace toproto6 {

ovprotov6::Function Function(const zestor::Context& ctx, const function::Definition& definition);

ovprotov6::FunctionParameter FunctionParameter(const zestor::Context& ctx,
                                               const function::Parameter& parameter);

// Absent when the definition has no return.
std::optional<ovprotov6::FunctionReturn> FunctionReturn(const zestor::Context& ctx,
                                                        const function::AnyReturn& ret);

// Absent stays absent; otherwise text and argument position copied.
std::optional<ovprotov6::FunctionError> FunctionError(
    const std::optional<function::FuncError>& error);

}  // namespace toproto6
