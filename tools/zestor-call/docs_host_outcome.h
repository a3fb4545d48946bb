// What the host shows for one call, made from what zestor-call reported for
// the same call with the same arguments as JSON values:
//
//   true / false                   status 0, the result on standard output
//   Invalid value for "P" parameter: TEXT.
//                                  a function error naming an argument
//                                  (status 1), or an argument the host
//                                  refuses before the call (status 2)
//   Call to function "provider::zestor::NAME" failed: TEXT.
//                                  a function error naming no argument
//
// The host adds the full stop, also after a text that ends in one. Only the
// refusal messages the host is known to give are accepted as refusals.
// Test code only; never linked into zestor-call.
#pragma once

#include <string>
#include <string_view>

#include "common/result.h"
#include "tools/zestor-call/docs_config_expression.h"

namespace zestor::docs {

struct ZestorCallRun {
  int exit_code = -1;
  std::string out;  // standard output
  std::string err;  // standard error
};

Result<Outcome> HostOutcome(const std::string& function, const ZestorCallRun& run);

// Whether the host refuses an argument with `message` ("bool required",
// "element 0: string required", ...) before any call.
bool IsHostRefusalMessage(std::string_view message);

}  // namespace zestor::docs
