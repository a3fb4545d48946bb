/*
 * Parses the expressions used on documentation pages into a tree and evaluates that tree.
 * ParseExpression gives the tokens to Parser, whose methods each read one level of the grammar and
 * leave the position just after what they consumed. Evaluate then walks the tree, taking values
 * from the given variables and running functions through the given caller. Two kinds of failure
 * stay apart: an Error means the expression cannot be handled, while a failed Outcome is itself a
 * result, passed up through the enclosing nodes.
 */
#include "tools/zestor-call/docs_config_expression.h"

#include "common/text.h"
#include "tools/zestor-call/docs_config_tokens.h"

namespace zestor::docs {
namespace {

// Recursive descent over the tokens, lowest precedence first:
//   conditional := or [ "?" conditional ":" conditional ]
//   or          := and { "||" and }
//   and         := equality { "&&" equality }
//   equality    := unary [ ("==" | "!=") unary ]     one side the literal null
//   unary       := "!" unary | primary
//   primary     := literal | var.NAME | provider::zestor::NAME(args) | "(" conditional ")"
class Parser {
 public:
  explicit Parser(std::vector<Token> tokens) : tokens_(std::move(tokens)) {}

  Result<Expression> Whole() {
    ZESTOR_ASSIGN_OR_RETURN(Expression expression, Conditional());
    // Anything left over is refused here, such as the second number in "1 2".
    if (Peek().kind != Token::Kind::kEnd) return Unexpected("the end of the expression");
    return expression;
  }

 private:
  const Token& Peek() const { return tokens_[pos_]; }
  // Stays on the last token instead of running past it, so Peek remains in range however often
  // this is called. The token list must not be empty, and Whole expects its last token to be kEnd.
  const Token& Next() { return tokens_[pos_ < tokens_.size() - 1 ? pos_++ : pos_]; }

  bool IsPunctuation(std::string_view text) const {
    return Peek().kind == Token::Kind::kPunctuation && Peek().text == text;
  }
  // The kind check keeps a quoted "null" or "true" a string instead of a keyword.
  bool IsWord(std::string_view text) const {
    return Peek().kind == Token::Kind::kIdentifier && Peek().text == text;
  }

  Error Unexpected(const std::string& wanted) const {
    const Token& token = Peek();
    const std::string found = token.kind == Token::Kind::kEnd ? "the end" : Quote(token.text);
    return Error::New(
        Format("at offset %zu: %s where %s was expected (or a form the pages may "
               "not use)",
               token.offset, found.c_str(), wanted.c_str()));
  }

  Error Expect(std::string_view punctuation) {
    if (!IsPunctuation(punctuation)) return Unexpected(Quote(punctuation));
    Next();
    // A default-constructed Error means success to ZESTOR_RETURN_IF_ERROR.
    return Error();
  }

  static Expression Node(Expression::Kind kind, std::vector<Expression> operands) {
    Expression node;
    node.kind = kind;
    node.operands = std::move(operands);
    return node;
  }

  Result<Expression> Conditional() {
    ZESTOR_ASSIGN_OR_RETURN(Expression condition, Or());
    if (!IsPunctuation("?")) return condition;
    Next();
    ZESTOR_ASSIGN_OR_RETURN(Expression then, Conditional());
    ZESTOR_RETURN_IF_ERROR(Expect(":"));
    // Recursing here groups chains to the right: a ? b : c ? d : e is read as a ? b : (c ? d : e).
    ZESTOR_ASSIGN_OR_RETURN(Expression otherwise, Conditional());
    return Node(Expression::Kind::kConditional,
                {std::move(condition), std::move(then), std::move(otherwise)});
  }

  Result<Expression> Or() {
    ZESTOR_ASSIGN_OR_RETURN(Expression left, And());
    while (IsPunctuation("||")) {
      Next();
      ZESTOR_ASSIGN_OR_RETURN(Expression right, And());
      // What has been read so far becomes the left operand, so a || b || c is (a || b) || c. Since
      // each side comes from And, a || b && c is a || (b && c).
      left = Node(Expression::Kind::kOr, {std::move(left), std::move(right)});
    }
    return left;
  }

  Result<Expression> And() {
    ZESTOR_ASSIGN_OR_RETURN(Expression left, Equality());
    while (IsPunctuation("&&")) {
      Next();
      ZESTOR_ASSIGN_OR_RETURN(Expression right, Equality());
      left = Node(Expression::Kind::kAnd, {std::move(left), std::move(right)});
    }
    return left;
  }

  // This looks at the written form only: a variable that happens to hold null does not count, but
  // a parenthesised null does, since Primary adds no node for parentheses.
  static bool IsNullLiteral(const Expression& e) {
    return e.kind == Expression::Kind::kLiteral && e.literal.kind == ConfigValue::Kind::kNull;
  }

  Result<Expression> Equality() {
    ZESTOR_ASSIGN_OR_RETURN(Expression left, Unary());
    // Only one comparison is read. In var.a == null == null the second == is left for the callers,
    // none of which accept it.
    if (!IsPunctuation("==") && !IsPunctuation("!=")) return left;
    const bool equal = Next().text == "==";
    // Taken before Unary moves on, so the message points at the start of the right operand.
    const size_t offset = Peek().offset;
    ZESTOR_ASSIGN_OR_RETURN(Expression right, Unary());
    if (!IsNullLiteral(left) && !IsNullLiteral(right)) {
      return Error::New(Format("at offset %zu: == and != compare only against null", offset));
    }
    // The null itself is dropped and only the other side is kept, so var.a == null and null ==
    // var.a give the same kIsNull node. For null == null the left one is tested, which gives true.
    Expression tested = IsNullLiteral(right) ? std::move(left) : std::move(right);
    return Node(equal ? Expression::Kind::kIsNull : Expression::Kind::kIsNotNull,
                {std::move(tested)});
  }

  Result<Expression> Unary() {
    // "!" binds tighter than a comparison: !var.a == null tests (!var.a) against null.
    if (!IsPunctuation("!")) return Primary();
    Next();
    ZESTOR_ASSIGN_OR_RETURN(Expression operand, Unary());
    return Node(Expression::Kind::kNot, {std::move(operand)});
  }

  Result<std::string> Name() {
    if (Peek().kind != Token::Kind::kIdentifier) return Unexpected("a name");
    return Next().text;
  }

  Result<Expression> Primary() {
    if (IsPunctuation("(")) {
      Next();
      ZESTOR_ASSIGN_OR_RETURN(Expression inner, Conditional());
      ZESTOR_RETURN_IF_ERROR(Expect(")"));
      return inner;
    }
    if (IsWord("var")) {
      Next();
      ZESTOR_RETURN_IF_ERROR(Expect("."));
      Expression variable;
      variable.kind = Expression::Kind::kVariable;
      ZESTOR_ASSIGN_OR_RETURN(variable.name, Name());
      return variable;
    }
    if (IsWord("provider")) return Call();
    // The node's kind is left at its default, which has to be kLiteral for IsNullLiteral and
    // ParseLiteral to recognise it.
    Expression literal;
    ZESTOR_ASSIGN_OR_RETURN(literal.literal, Literal());
    return literal;
  }

  Result<Expression> Call() {
    Next();  // provider
    ZESTOR_RETURN_IF_ERROR(Expect("::"));
    if (!IsWord("zestor")) return Unexpected("zestor, the one provider the pages call");
    Next();
    ZESTOR_RETURN_IF_ERROR(Expect("::"));
    Expression call;
    call.kind = Expression::Kind::kCall;
    ZESTOR_ASSIGN_OR_RETURN(call.name, Name());
    ZESTOR_RETURN_IF_ERROR(Expect("("));
    while (!IsPunctuation(")")) {
      // A comma is required before each argument except the first, so f() is accepted, but in
      // f(1,) the ")" reaches Conditional and is refused. List differs and accepts [1,].
      if (!call.operands.empty()) ZESTOR_RETURN_IF_ERROR(Expect(","));
      ZESTOR_ASSIGN_OR_RETURN(Expression argument, Conditional());
      call.operands.push_back(std::move(argument));
    }
    Next();
    return call;
  }

  Result<ConfigValue> Literal() {
    const Token& token = Peek();
    if (token.kind == Token::Kind::kNumber) return ConfigValue::Number(Next().text);
    if (token.kind == Token::Kind::kString) return ConfigValue::String(Next().text);
    if (IsWord("null")) {
      Next();
      return ConfigValue::Null();
    }
    if (IsWord("true") || IsWord("false")) return ConfigValue::Bool(Next().text == "true");
    if (IsPunctuation("[")) return List();
    if (IsPunctuation("{")) return Map();
    return Unexpected("a literal, var.NAME or a call");
  }

  Result<ConfigValue> List() {
    Next();
    ConfigValue list;
    list.kind = ConfigValue::Kind::kList;
    while (!IsPunctuation("]")) {
      // Elements are read by Literal and not by Conditional, so lists and maps may nest but cannot
      // contain variables, calls or operators.
      ZESTOR_ASSIGN_OR_RETURN(ConfigValue element, Literal());
      list.elements.push_back(std::move(element));
      if (!IsPunctuation(",")) break;
      Next();
    }
    ZESTOR_RETURN_IF_ERROR(Expect("]"));
    return list;
  }

  // { key = value, ... }: items are separated by commas or line ends; a key
  // is a name or a quoted string.
  Result<ConfigValue> Map() {
    Next();
    ConfigValue map;
    map.kind = ConfigValue::Kind::kMap;
    while (!IsPunctuation("}")) {
      const Token& key = Peek();
      if (key.kind != Token::Kind::kIdentifier && key.kind != Token::Kind::kString) {
        return Unexpected("a key");
      }
      for (const std::string& seen : map.keys) {
        if (seen == key.text) return Error::New("the key " + Quote(seen) + " appears twice");
      }
      // keys and elements run in parallel: the key at an index belongs to the element at the same
      // index, so both must grow together.
      map.keys.push_back(Next().text);
      ZESTOR_RETURN_IF_ERROR(Expect("="));
      ZESTOR_ASSIGN_OR_RETURN(ConfigValue value, Literal());
      map.elements.push_back(std::move(value));
      if (IsPunctuation(",")) {
        Next();
      } else if (!IsPunctuation("}") && !Peek().newline_before) {
        return Unexpected("\",\", a line end or \"}\"");
      }
    }
    Next();
    return map;
  }

  std::vector<Token> tokens_;
  size_t pos_ = 0;
};

bool IsBool(const Outcome& outcome) {
  return !outcome.failed && outcome.value.kind == ConfigValue::Kind::kBool;
}

// The outcomes of several operands evaluated together: each must succeed,
// and more than one failure is beyond what a page states.
Result<std::vector<Outcome>> EvaluateAll(const std::vector<Expression>& operands,
                                         const Variables& variables, const FunctionCaller& call,
                                         std::optional<Outcome>& failure) {
  std::vector<Outcome> outcomes;
  // The loop goes on after a failure to learn whether a second operand fails too. The failed
  // outcome is also pushed, so callers must check failure before they use any of the values.
  for (const Expression& operand : operands) {
    ZESTOR_ASSIGN_OR_RETURN(Outcome outcome, Evaluate(operand, variables, call));
    if (outcome.failed) {
      if (failure) {
        return Error::New("two parts of one expression fail (\"" + failure->error + "\" and \"" +
                          outcome.error + "\"); a page states one result");
      }
      failure = outcome;
    }
    outcomes.push_back(std::move(outcome));
  }
  return outcomes;
}

Error NotABool(const char* what) {
  return Error::New(std::string("the operand of ") + what + " is not true or false");
}

}  // namespace

Result<Expression> ParseExpression(std::string_view text) {
  ZESTOR_ASSIGN_OR_RETURN(std::vector<Token> tokens, Tokenize(text));
  return Parser(std::move(tokens)).Whole();
}

Result<ConfigValue> ParseLiteral(std::string_view text) {
  // The text is parsed as a whole expression first, so "(5)" is accepted as a literal, while
  // "!true" parses but is refused below.
  ZESTOR_ASSIGN_OR_RETURN(Expression expression, ParseExpression(text));
  if (expression.kind != Expression::Kind::kLiteral) {
    return Error::New("not a literal: " + std::string(text));
  }
  return expression.literal;
}

Result<Outcome> Evaluate(const Expression& expression, const Variables& variables,
                         const FunctionCaller& call) {
  using Kind = Expression::Kind;
  // The operand indexes used below rely on the shapes Parser builds: one operand for kNot and the
  // null tests, two for kAnd and kOr, three for kConditional. A tree built elsewhere must keep to
  // them.
  switch (expression.kind) {
    case Kind::kLiteral:
      return Outcome::Of(expression.literal);
    case Kind::kVariable: {
      const auto found = variables.find(expression.name);
      if (found == variables.end()) return Error::New("var." + expression.name + " has no value");
      return Outcome::Of(found->second);
    }
    case Kind::kCall: {
      std::optional<Outcome> failure;
      ZESTOR_ASSIGN_OR_RETURN(std::vector<Outcome> arguments,
                              EvaluateAll(expression.operands, variables, call, failure));
      // A failed argument becomes the result of the call, and the function itself is not run.
      if (failure) return *failure;
      std::vector<ConfigValue> values;
      for (Outcome& argument : arguments) values.push_back(std::move(argument.value));
      return call(expression.name, values);
    }
    case Kind::kNot: {
      ZESTOR_ASSIGN_OR_RETURN(Outcome operand, Evaluate(expression.operands[0], variables, call));
      if (operand.failed) return operand;
      if (!IsBool(operand)) return NotABool("!");
      return Outcome::Of(ConfigValue::Bool(!operand.value.boolean));
    }
    case Kind::kAnd:
    case Kind::kOr: {
      // Both sides are evaluated whatever the left one gives.
      std::optional<Outcome> failure;
      ZESTOR_ASSIGN_OR_RETURN(std::vector<Outcome> sides,
                              EvaluateAll(expression.operands, variables, call, failure));
      // The failure wins over the logic: false && f(1) gives the failure of f(1) if that call
      // fails, not false.
      if (failure) return *failure;
      const bool is_and = expression.kind == Kind::kAnd;
      if (!IsBool(sides[0]) || !IsBool(sides[1])) return NotABool(is_and ? "&&" : "||");
      const bool left = sides[0].value.boolean;
      const bool right = sides[1].value.boolean;
      return Outcome::Of(ConfigValue::Bool(is_and ? left && right : left || right));
    }
    case Kind::kIsNull:
    case Kind::kIsNotNull: {
      ZESTOR_ASSIGN_OR_RETURN(Outcome operand, Evaluate(expression.operands[0], variables, call));
      // A failure is not a null. If f(1) fails, f(1) == null yields that failure and not false.
      if (operand.failed) return operand;
      const bool is_null = operand.value.kind == ConfigValue::Kind::kNull;
      return Outcome::Of(ConfigValue::Bool(expression.kind == Kind::kIsNull ? is_null : !is_null));
    }
    case Kind::kConditional: {
      // Only the branch taken is evaluated: a conditional guards its branches.
      ZESTOR_ASSIGN_OR_RETURN(Outcome condition, Evaluate(expression.operands[0], variables, call));
      if (condition.failed) return condition;
      if (!IsBool(condition)) return NotABool("? :");
      // Operand 1 is the branch for true and operand 2 the one for false. The result may be of any
      // kind, as only the condition has to be a boolean.
      return Evaluate(expression.operands[condition.value.boolean ? 1 : 2], variables, call);
    }
  }
  return Error::New("unknown expression kind");
}

// Names are added without clearing the sets, so one pair can gather them from several expressions.
// Unlike Evaluate, this visits both branches of a conditional.
void CollectNames(const Expression& expression, std::set<std::string>& variables,
                  std::set<std::string>& functions) {
  if (expression.kind == Expression::Kind::kVariable) variables.insert(expression.name);
  if (expression.kind == Expression::Kind::kCall) functions.insert(expression.name);
  for (const Expression& operand : expression.operands) {
    CollectNames(operand, variables, functions);
  }
}

}  // namespace zestor::docs
