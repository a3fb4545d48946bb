// The documentation test's own readers, checked without the plug-in: if
// they misread a page or evaluate a condition unlike the host, the pages
// could state wrong results and still pass.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/zestor-call/docs_config_block.h"
#include "tools/zestor-call/docs_config_expression.h"
#include "tools/zestor-call/docs_function_page.h"
#include "tools/zestor-call/docs_host_outcome.h"

namespace zestor::docs {
namespace {

// Each literal is read by ParseLiteral and written back by ToJson, so a case covers both
// directions. Numbers must keep their spelling, even 1e400, which no double can hold.
TEST(ConfigLiteralTest, ReadsLiteralsAsTheHostDoes) {
  struct Case {
    std::string literal, json;
  };
  // The accented letter comes once as an escape and once as raw UTF-8, since both must be
  // normalised after decoding. The two multi-entry maps separate their entries by a comma and by a
  // line end, the two forms that are accepted.
  const std::vector<Case> cases = {
      {"1.50", "1.50"},
      {"-0", "-0"},
      {"1e400", "1e400"},
      {"true", "true"},
      {"null", "null"},
      {R"("a\"b\\c\n\t")", R"("a\"b\\c\n\t")"},
      {R"("\u00e9\U0001F600")", "\"\u00e9\U0001F600\""},
      // Strings are normalised to NFC: e and a combining acute become é.
      {R"("e\u0301")", "\"\u00e9\""},
      {"\"e\u0301\"", "\"\u00e9\""},
      {R"("$${x} %%{y}")", R"("${x} %{y}")"},
      {R"([1, "a", true, null, [],])", R"([1,"a",true,null,[]])"},
      {R"({ a = 1, "b c" = "x" })", R"({"a":1,"b c":"x"})"},
      {"{\n  a = 1\n  b = [2]\n}", R"({"a":1,"b":[2]})"},
  };
  for (const Case& c : cases) {
    // The cases share the same assertions, so the trace is what tells which literal failed.
    SCOPED_TRACE(c.literal);
    Result<ConfigValue> value = ParseLiteral(c.literal);
    ASSERT_TRUE(value.ok()) << value.error().Message();
    EXPECT_EQ(ToJson(*value), c.json);
  }
}

TEST(ConfigExpressionTest, RefusesWhatThePagesMayNotUse) {
  // Offsets count bytes from zero. In provider::other::f(1), provider takes 8 and :: takes 2, so
  // the wrong provider name is reported at 10. The text .5 gives a punctuation token first, since
  // a number has to start with a digit, and so its message speaks of a "." in place of a literal.
  const std::vector<std::pair<std::string, std::string>> cases = {
      // a template
      {R"("${var.x}")",
       "at offset 1: templates (${...} and %{...}) are not part of what the pages may "
       "use"},
      // a template directive
      {R"("%{if true}a%{endif}")",
       "at offset 1: templates (${...} and %{...}) are not part of what the pages may "
       "use"},
      {"1 + 2", "at offset 2: the character \"+\" is not part of what the pages may use"},
      {R"(var.x == "a")", "at offset 9: == and != compare only against null"},
      {"007", "at offset 0: a number is not written as the pages may write one"},
      {"1.", "at offset 0: a number is not written as the pages may write one"},
      {".5",
       "at offset 0: \".\" where a literal, var.NAME or a call was expected (or a form "
       "the pages may not use)"},
      {"provider::other::f(1)",
       "at offset 10: \"other\" where zestor, the one provider the pages call was "
       "expected (or a form the pages may not use)"},
      {"f(1)",
       "at offset 0: \"f\" where a literal, var.NAME or a call was expected (or a form "
       "the pages may not use)"},
      {"var.x.y",
       "at offset 5: \".\" where the end of the expression was expected (or a form the "
       "pages may not use)"},
      // lists hold literals
      {"[var.x]",
       "at offset 1: \"var\" where a literal, var.NAME or a call was expected (or a "
       "form the pages may not use)"},
      {"{ a = 1 b = 2 }",
       "at offset 8: \"b\" where \",\", a line end or \"}\" was expected (or a form "
       "the pages may not use)"},
      {"{ a = 1, a = 2 }", "the key \"a\" appears twice"},
      {R"("\q")", "at offset 1: unknown escape \\q"},
      {R"("open)", "at offset 0: a string is not closed"},
      {"true # a comment",
       "at offset 5: the character \"#\" is not part of what the pages may use"},
      {"provider::zestor::f(1,)",
       "at offset 22: \")\" where a literal, var.NAME or a call was expected (or a "
       "form the pages may not use)"},
      {"(true",
       "at offset 5: the end where \")\" was expected (or a form the pages may not "
       "use)"},
  };
  for (const auto& [text, message] : cases) {
    // The whole message is compared, so a change of wording or offset in the tokenizer or the
    // parser must be made here too.
    EXPECT_EQ(ParseExpression(text).error().Message(), message) << text;
  }
}

// A caller standing in for the plug-in: f(x) fails for a null x and is true
// otherwise; g(x) is always false. It records each call.
struct FakeHost {
  // The calls in the order they were made, each with its first argument as JSON, such as f(null).
  std::vector<std::string> calls;
  FunctionCaller Caller() {
    // The returned function keeps a pointer to this FakeHost, so the object must outlive every
    // call made through it.
    return [this](const std::string& name, const std::vector<ConfigValue>& args) {
      calls.push_back(name + "(" + (args.empty() ? "" : ToJson(args[0])) + ")");
      if (name == "f" && !args.empty() && args[0].kind == ConfigValue::Kind::kNull) {
        // The refusal is an Outcome inside a successful Result: it stands for something the host
        // would show, whereas an Error would mean that the test's machinery broke.
        return Result<Outcome>(Outcome::Failure("refused"));
      }
      return Result<Outcome>(Outcome::Of(ConfigValue::Bool(name == "f")));
    };
  }
};

// Compares the calls made as well as the result, because the result alone does not show what was
// evaluated. g(1) && f(2) is already false after g, yet f(2) must also be recorded.
TEST(ConfigExpressionTest, EvaluatesAsTheHostDoes) {
  struct Case {
    std::string expression;
    ConfigValue x;
    std::string result;  // "true", "false" or the failure's text
    std::vector<std::string> calls;
  };
  const ConfigValue null = ConfigValue::Null();
  const ConfigValue text = ConfigValue::String("a");
  // In the first || case x is null, so the left side is true. The right side still runs, f(null)
  // is refused, and that refusal becomes the result. The conditional with the same test takes its
  // first branch, records no call and gives true.
  const std::vector<Case> cases = {
      {"provider::zestor::f(var.x)", text, "true", {"f(\"a\")"}},
      {"!provider::zestor::f(var.x)", text, "false", {"f(\"a\")"}},
      // || and && evaluate both sides: no guard.
      {"var.x == null || provider::zestor::f(var.x)", null, "refused", {"f(null)"}},
      {"provider::zestor::g(1) && provider::zestor::f(2)", null, "false", {"g(1)", "f(2)"}},
      {"var.x != null && provider::zestor::f(var.x)", null, "refused", {"f(null)"}},
      // A conditional evaluates the branch it takes only.
      {"var.x == null ? true : provider::zestor::f(var.x)", null, "true", {}},
      {"var.x == null ? true : provider::zestor::f(var.x)", text, "true", {"f(\"a\")"}},
      {"var.x != null ? provider::zestor::g(var.x) : false", text, "false", {"g(\"a\")"}},
      {"null == var.x", text, "false", {}},
      // A failing argument fails the call around it without calling it.
      {"provider::zestor::g(provider::zestor::f(var.x))", null, "refused", {"f(null)"}},
      {"!(provider::zestor::g(1) || provider::zestor::f(var.x))",
       text,
       "false",
       {"g(1)", "f(\"a\")"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expression);
    Result<Expression> expression = ParseExpression(c.expression);
    ASSERT_TRUE(expression.ok()) << expression.error().Message();
    // A new host for each case, so that calls starts empty.
    FakeHost host;
    Result<Outcome> outcome = Evaluate(*expression, {{"x", c.x}}, host.Caller());
    ASSERT_TRUE(outcome.ok()) << outcome.error().Message();
    // The boolean is read without looking at the value's kind, so a case added here must give
    // true, false or a failure.
    const std::string result =
        outcome->failed ? outcome->error : (outcome->value.boolean ? "true" : "false");
    EXPECT_EQ(result, c.result);
    // Vectors compare element by element, so this also fixes the order: the left operand is called
    // before the right.
    EXPECT_EQ(host.calls, c.calls);
  }
}

// These expressions parse, but Evaluate returns an Error instead of a failed Outcome. That keeps a
// page the test cannot judge apart from one whose stated result is a refusal.
TEST(ConfigExpressionTest, FailsOnWhatItCannotModel) {
  // x is the string "a" throughout, so it is no valid operand for !, || or a condition. In the
  // last case both sides of || run and both are refused, which leaves no single result to compare
  // with the page.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"var.missing == null", "var.missing has no value"},
      {"!var.x", "the operand of ! is not true or false"},
      {"var.x || true", "the operand of || is not true or false"},
      {"var.x ? true : false", "the operand of ? : is not true or false"},
      {"provider::zestor::f(null) || provider::zestor::f(null)",
       "two parts of one expression fail (\"refused\" and \"refused\"); a page states one "
       "result"},
  };
  for (const auto& [text, message] : cases) {
    SCOPED_TRACE(text);
    Result<Expression> expression = ParseExpression(text);
    ASSERT_TRUE(expression.ok()) << expression.error().Message();
    FakeHost host;
    EXPECT_EQ(
        Evaluate(*expression, {{"x", ConfigValue::String("a")}}, host.Caller()).error().Message(),
        message);
  }
}

// Types must match without conversion: 1 is no string and "1" is no number. Null fits a known type
// and may also stand inside a list of strings.
TEST(ConfigValueTest, InputsMustBeOfTheDeclaredType) {
  struct Case {
    std::string literal, type;
    bool fits;
  };
  const std::vector<Case> cases = {
      {R"("a")", "string", true},
      {"1", "string", false},
      {"null", "number", true},
      {"1", "number", true},
      {R"("1")", "number", false},
      {"true", "bool", true},
      {R"(["a", null])", "list(string)", true},
      {R"(["a", 1])", "list(string)", false},
      {R"({ a = "1" })", "map(string)", true},
      {R"({ a = 1 })", "map(string)", false},
      {R"(["a"])", "map(string)", false},
      {"[1, true]", "any", true},
      {R"("a")", "set(string)", false},  // a type the test does not know
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.literal + " as " + c.type);
    Result<ConfigValue> value = ParseLiteral(c.literal);
    ASSERT_TRUE(value.ok());
    // CheckDeclaredType returns an empty Error for a value that fits, so the negation is true
    // exactly then. The message is not compared, and an unknown type counts as not fitting.
    EXPECT_EQ(!CheckDeclaredType(*value, c.type), c.fits);
  }
}

// The sample puts braces inside a comment, a string and an error message. None of them may change
// where the condition or a block is taken to end.
TEST(ConfigBlockTest, ReadsTheConditionAndTheVariables) {
  Result<ConfigBlock> block = ReadConfigBlock(R"(variable "zones" {
  type     = list(string)
  nullable = false

  validation {
    condition = (
      provider::zestor::contains(var.zones, "a") # "}" in a comment
      || provider::zestor::contains(var.zones, "{")
    )
    error_message = "Zone ${var.zones[0]} is not {allowed}."
  }
}

variable "name" {
  type = string
}
)");
  ASSERT_TRUE(block.ok()) << block.error().Message();
  // The condition is returned as written, outer brackets, line breaks, indentation and comment
  // included.
  EXPECT_EQ(block->condition,
            "(\n      provider::zestor::contains(var.zones, \"a\") # \"}\" in a comment\n"
            "      || provider::zestor::contains(var.zones, \"{\")\n    )");
  // Stops here if a variable was not found or one too many was, before the entries are looked up
  // by name.
  ASSERT_EQ(block->variables.size(), 2u);
  EXPECT_EQ(block->variables["zones"].type, "list(string)");
  EXPECT_FALSE(block->variables["zones"].nullable);
  EXPECT_EQ(block->variables["name"].type, "string");
  // The second variable has no nullable line, so this pins the default, true.
  EXPECT_TRUE(block->variables["name"].nullable);
}

// Covers no condition, two conditions and one whose bracket stays open. A page's block must hold
// exactly one, so that there is no doubt which condition its results belong to.
TEST(ConfigBlockTest, HoldsExactlyOneCondition) {
  EXPECT_EQ(ReadConfigBlock("variable \"a\" {\n  type = string\n}\n").error().Message(),
            "the block holds 0 conditions; a page's block holds one");
  EXPECT_EQ(ReadConfigBlock("check \"c\" {\n  assert {\n    condition = true\n  }\n"
                            "  assert {\n    condition = false\n  }\n}\n")
                .error()
                .Message(),
            "the block holds 2 conditions; a page's block holds one");
  // The text ends inside the bracket, and that is what gets reported, not a count of conditions.
  EXPECT_EQ(ReadConfigBlock("check \"c\" {\n  assert {\n    condition = (true\n").error().Message(),
            "the condition's brackets do not close");
}

TEST(PageReaderTest, ResultCellsReadAsCodeSpansJoinedByBreaks) {
  struct Case {
    std::string cell;
    std::string result;  // empty: the cell is refused
  };
  // The second case needs a fence of two backticks because its text holds single ones; one blank
  // is dropped on each side. In the third, the empty piece between the breaks becomes the blank
  // line. A bare true is refused, as a result must be a code span.
  const std::vector<Case> cases = {
      {"`true`", "true"},
      {"`` error: `(`. ``", "error: `(`."},
      {"`first:`<br><br>`second.`", "first:\n\nsecond."},
      {"true", ""},
      {"`a` b", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cell);
    Result<std::string> result = StatedResult(c.cell);
    // An empty string can stand for a refusal because StatedResult never succeeds with empty text.
    EXPECT_EQ(result.ok() ? *result : "", c.result);
  }
}

// Runs one small page through front matter, title, summary, a code block, a table and a console
// example, so it also checks that the reader changes state correctly between them.
TEST(PageReaderTest, ReadsFrontMatterSectionsAndTables) {
  const FunctionPage page = ParseFunctionPage(R"(---
page_title: "true"
description: "Checks"
---

# true

Checks

## Configuration example

```hcl
check "c" {
}
```

| `var.x` | result |
|---|---|
| `"a \| b"` | `true` |

## zestor-call examples

```console
$ zestor-call true true
true
```
)");
  EXPECT_TRUE(page.has_front_matter);
  EXPECT_TRUE(page.front_matter_problems.empty());
  EXPECT_EQ(page.front_matter.at("page_title"), "true");
  EXPECT_EQ(page.title, "true");
  EXPECT_EQ(page.summary, "Checks");
  EXPECT_EQ(page.sections, (std::vector<std::string>{kConfigurationSection, kConsoleSection}));
  ASSERT_EQ(page.configuration_blocks.size(), 1u);
  // The block's text leaves out both fences and ends every line with a line end, the last one too.
  EXPECT_EQ(page.configuration_blocks[0], "check \"c\" {\n}\n");
  ASSERT_EQ(page.configuration_tables.size(), 1u);
  // Configuration cells keep their backticks, unlike Parameters cells, which are unwrapped while
  // the page is read. The separator row appears in neither the header nor the rows, and \| has
  // become a plain |.
  EXPECT_EQ(page.configuration_tables[0].header, (std::vector<std::string>{"`var.x`", "result"}));
  EXPECT_EQ(page.configuration_tables[0].rows,
            (std::vector<std::vector<std::string>>{{"`\"a | b\"`", "`true`"}}));
  ASSERT_EQ(page.examples.size(), 1u);
  // The command line is not part of the output, and the closing fence ends it.
  EXPECT_EQ(page.examples[0].output, "true\n");

  // The front matter is closed properly here, so the problem can only come from the value without
  // quotes.
  EXPECT_FALSE(ParseFunctionPage("---\npage_title: true\n---\n").front_matter_problems.empty());
}

// Turns what a run reported into the text the host would show, or into an error when the run says
// nothing the host would show.
TEST(HostOutcomeTest, ShowsWhatZestorCallReportsAsTheHostShowsIt) {
  struct Case {
    ZestorCallRun run;
    std::string shown;  // empty: not a result the host would show
  };
  // With 0 the output is the value, and no output is a fault. With 1 the text after "function
  // error: " is kept, blank lines included, and gets a full stop after its final line end is
  // removed. With 2 an accepted refusal is shown as it stands, and no full stop is added.
  const std::vector<Case> cases = {
      {{0, "true\n", ""}, "true"},
      {{0, "false\n", ""}, "false"},
      {{0, "", ""}, ""},
      // A function error at a position: the host names the parameter and
      // adds a full stop, also after one.
      {{1, "", "function error: Value 1.5 is not an integer.\nargument position: 0 (code)\n"},
       "Invalid value for \"code\" parameter: Value 1.5 is not an integer.."},
      {{1, "", "function error: line one\n\nline two\n"},
       "Call to function \"provider::zestor::f\" failed: line one\n\nline two."},
      {{1, "", "CallFunction: the plug-in went away\n"}, ""},
      {{2, "", "Invalid value for \"bool\" parameter: bool required.\n"},
       "Invalid value for \"bool\" parameter: bool required."},
      {{2, "", "Invalid value for \"list\" parameter: element 3: string required.\n"},
       "Invalid value for \"list\" parameter: element 3: string required."},
      // Only the host's own refusals count; other usage errors are faults.
      {{2, "", "Invalid value for \"bool\" parameter: not a bool.\n"}, ""},
      {{2, "", "f takes 1 argument, got 2: f(x string) bool\n"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.run.out + c.run.err);
    // The name f is needed for errors without an argument position, whose text names the function
    // as provider::zestor::f.
    Result<Outcome> outcome = HostOutcome("f", c.run);
    std::string shown;
    // When HostOutcome returns an error, shown stays empty, which is how the cases mark a run that
    // is a fault and not a result.
    if (outcome.ok()) {
      shown = outcome->failed ? outcome->error : (outcome->value.boolean ? "true" : "false");
    }
    EXPECT_EQ(shown, c.shown);
  }
}

}  // namespace
}  // namespace zestor::docs
