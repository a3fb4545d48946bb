// Conversion of the framework's CallFunction answer into the response record.
#pragma once

#include "common/context.h"
#include "framework/internal/fwserver/call_function.h"
#include "protocol/ovprotov6/function_records.h"

namespace toproto6 {

// Result: absent when the framework result holds no value; otherwise the
// value's MessagePack form under its wire type, in a DynamicValue with only
// MsgPack set. A result that cannot be converted adds a function error
// without position after the existing one and leaves Result absent. Error:
// the function error with its position, or absent.
ovprotov6::CallFunctionResponse CallFunctionResponse(
    const zestor::Context& ctx, const fwserver::CallFunctionResponse& response);

}  // namespace toproto6
