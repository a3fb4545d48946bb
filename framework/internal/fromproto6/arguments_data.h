// The argument decoder of a function call: turns the call's wire arguments
// into function::ArgumentsData according to the function's definition. The
// wire arguments come from the host and are outside input; every fault in
// them is reported as a function error, never a crash.
#pragma once

#include <optional>
#include <span>
#include <utility>

#include "common/context.h"
#include "framework/function/arguments_data.h"
#include "framework/function/definition.h"
#include "framework/function/func_error.h"
#include "protocol/ovprotov6/dynamic_value.h"

namespace fromproto6 {

// One framework value per positional parameter, then (with a variadic
// parameter) a TupleValue of the remaining arguments. Checks the argument
// count, decodes each argument against its parameter's type, runs value
// self-validation, type validation and the parameter's validators. When an
// error is returned the data is to be discarded.
std::pair<function::ArgumentsData, std::optional<function::FuncError>> ArgumentsData(
    const zestor::Context& ctx, std::span<const ovprotov6::DynamicValue> arguments,
    const function::Definition& definition);
// The same for the wire record's list, whose entries may be absent; an absent
// entry fails to decode like one without bytes.
std::pair<function::ArgumentsData, std::optional<function::FuncError>> ArgumentsData(
    const zestor::Context& ctx, std::span<const std::optional<ovprotov6::DynamicValue>> arguments,
    const function::Definition& definition);

}  // namespace fromproto6
