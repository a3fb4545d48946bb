// RegexMatchesFunction: "regex", whether a regular expression (RE2 syntax) matches somewhere in a
// text. A pattern that does not compile is a function error with the engine's message and no
// argument position; the result is then left unset.
#pragma once

#include <memory>

#include "framework/function/function.h"

namespace provider {

std::unique_ptr<function::Function> NewRegexMatchesFunction();

}  // namespace provider
