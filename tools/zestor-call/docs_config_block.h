// The configuration block of a function page (a variable's validation, an
// output's precondition, a check's assert), read for the documentation test:
// its one condition and the variables it declares.
//
//   variable "port" {
//     type = number
//     validation {
//       condition     = provider::zestor::between(1024, 65535, var.port)
//       error_message = "..."
//     }
//   }
//
// The condition is the text after "condition =", continued on the next
// lines while a bracket is open. Only the condition is evaluated; the rest
// of the block is for the reader.
// Test code only; never linked into zestor-call.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "common/result.h"

namespace zestor::docs {

struct VariableDeclaration {
  std::string type = "any";  // the text after "type =", "any" when there is none
  bool nullable = true;      // false with "nullable = false"
};

struct ConfigBlock {
  std::string condition;
  std::map<std::string, VariableDeclaration> variables;
};

// Fails unless the block holds exactly one condition, and on a variable
// declared twice.
Result<ConfigBlock> ReadConfigBlock(std::string_view text);

}  // namespace zestor::docs
