// The small part of the configuration language that the function pages use,
// read and evaluated as the host does, for the documentation test:
//
//   literals   null, true, false, numbers (-1.5e3), "strings" with escapes,
//              [lists] and { key = value } maps of literals
//   var.NAME   an input variable
//   provider::zestor::NAME(ARG, ...)
//   !A   A && B   A || B   A == null   A != null   COND ? A : B   (A)
//
// Anything else is an error: a page must not rely on what the test does not
// model. Strings are normalised to NFC, as the host does with every string
// written in a configuration. && and || evaluate both sides (they do not
// short-circuit), so an error on either side is the result; a conditional
// evaluates only the branch it takes, so it guards.
// Test code only; never linked into zestor-call.
#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "tools/zestor-call/docs_config_value.h"

namespace zestor::docs {

struct Expression {
  enum class Kind {
    kLiteral,
    kVariable,
    kCall,
    kNot,
    kAnd,
    kOr,
    kIsNull,
    kIsNotNull,
    kConditional
  };

  Kind kind = Kind::kLiteral;
  ConfigValue literal;               // kLiteral
  std::string name;                  // kVariable: NAME of var.NAME; kCall: NAME of the function
  std::vector<Expression> operands;  // call arguments; the operand(s); condition, then, else
};

// What the host makes of an expression: a value, or the error it shows
// (a refused argument or a failed call), in the host's words.
struct Outcome {
  bool failed = false;
  ConfigValue value;
  std::string error;

  static Outcome Of(ConfigValue value) { return {false, std::move(value), ""}; }
  static Outcome Failure(std::string error) { return {true, ConfigValue(), std::move(error)}; }
};

// Calls provider::zestor::NAME with arguments already evaluated. An Error is
// a failure of the test's own machinery, not a result.
using FunctionCaller =
    std::function<Result<Outcome>(const std::string& name, const std::vector<ConfigValue>& args)>;

using Variables = std::map<std::string, ConfigValue>;

// The whole of `text` as one expression.
Result<Expression> ParseExpression(std::string_view text);

// The whole of `text` as one literal.
Result<ConfigValue> ParseLiteral(std::string_view text);

// Evaluates as the host does. Errors are what the test cannot model: an
// undefined variable, an operand of the wrong type, or two failures in one
// expression (the host would show both).
Result<Outcome> Evaluate(const Expression& expression, const Variables& variables,
                         const FunctionCaller& call);

// The variables and the functions an expression names.
void CollectNames(const Expression& expression, std::set<std::string>& variables,
                  std::set<std::string>& functions);

}  // namespace zestor::docs
