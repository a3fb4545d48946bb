#include "internal/provider/yaml_validity.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdio>
#include <string>

#include "internal/provider/small_stack.h"

namespace provider {
namespace {

struct YAMLCase {
  std::string text;
  bool valid;
};

void ExpectAll(const YAMLCase* begin, const YAMLCase* end) {
  for (const YAMLCase* c = begin; c != end; ++c) {
    SCOPED_TRACE(::testing::PrintToString(c->text));
    EXPECT_EQ(IsValidYAML(c->text), c->valid);
  }
}
#define EXPECT_ALL(cases) ExpectAll(std::begin(cases), std::end(cases))

TEST(ValidYAMLTest, Roots) {
  const YAMLCase cases[] = {
      {"", true},
      {"# only a comment\n", true},
      {"  \n\n\t\n", true},
      {"~", true},
      {"null", true},
      {"Null", true},
      {"NULL", true},
      {"---\n", true},
      {"---\n...\n", true},
      {"--- ~\n", true},
      {"!!null\n", true},
      {"!!null null\n", true},
      {"a: 1", true},
      {"a: 1\n", true},
      {"1: x", true},
      {"{}", true},
      {"!!map {}", true},
      {"{a: 1, b: [1, 2]}", true},
      {"{\n  a: 1,\n  b: [1, 2]\n}\n", true},
      {"{a: 1} # comment\n", true},
      {"  {a: 1}", true},
      {"---\n{a: 1}\n", true},
      {"--- # c\n{a: 1}\n", true},
      {"---\n[a]\n", false},
      {"&root\na: 1\n", true},
      {"hello", false},
      {"42", false},
      {"'null'", false},  // a quoted null is a text
      {"\"~\"", false},
      {"!!str null", false},
      {"nULL", false},
      {"!!null x", false},
      {"|\n  text\n", false},
      {"- a", false},
      {"[]", false},
      {"[a: 1]", false},
  };
  EXPECT_ALL(cases);
}

TEST(ValidYAMLTest, Mappings) {
  const YAMLCase cases[] = {
      {"a: {b: [1, {c: d}], e: [[], {}]}\nf: [x, y]\n", true},
      {"a:\n  b:\n    - c\n    - d: e\n", true},
      {"a: |\n  literal\n  text\nb: >\n  folded\n", true},
      {"'quoted key': 1\n\"other\": 2\n", true},
      {"? complex\n: value\n", true},
      {"a: [1,\n2]\n", true},  // flow continues at any indentation
      {"a:\t1\n", true},       // a tab after the colon separates
      {"a: 1 # comment\n", true},
      {"~: 1\n'': 2\n", true},  // keys differ by their text
      {"a: 1\nb: 2\n", true},
      {"a: 1\nA: 2\n", true},
      {"x: {a: 1}\ny: {a: 1}\n", true},  // the same key in different mappings
      {"- a\n", false},
      {"a: 1\na: 2\n", false},
      {"a: 1\n'a': 2\n", false},  // the same text, quoted or not
      {"1: x\n\"1\": y\n", false},
      {"a: {b: 1, b: 2}\n", false},  // nested mappings too
      {"a:\n  - {x: 1, x: 2}\n", false},
      {"a:\n\tb: 1\n", false},  // tab as indentation
      {"\ta: 1\n", false},
      {"a:\n  - b\n\t- c\n", false},
      {"? [1, 2]\n: x\n", false},  // non-scalar keys
      {"? {a: 1}\n: x\n", false},
      {"{[1]: x}", false},
      {"{{}}", false},  // a flow entry without a value is a key
      {"a: [1, 2\n", false},
      {"a: 'unterminated\n", false},
      {"a: b: c\n", false},
      {"a: 1\n b: 2\n", false},
      {"a: &x 1\nb: *x\n", true},
  };
  EXPECT_ALL(cases);
}

// Keys are compared by their value, whatever their style.
TEST(ValidYAMLTest, KeyTexts) {
  const std::string many_quotes = "'" + std::string(20000, '\'') + "'";  // 9999 quotes
  const YAMLCase cases[] = {
      {"'a''b': 1\n\"a'b\": 2\n", false},
      {"'x''''''''y': 1\n\"x''''y\": 2\n", false},
      {"'x''''''''y': 1\n\"x'''y\": 2\n", true},
      {"'a\n  b': 1\n'a b': 2\n", false},
      {"'a  \n  b': 1\n\"a b\": 2\n", false},
      {"'a\n\n  b': 1\n\"a\\nb\": 2\n", false},
      {"'a\r\n\r\n\r\n  b': 1\n\"a\\n\\nb\": 2\n", false},
      {"' a ': 1\n'a': 2\n", true},
      {"\"a\\tb\": 1\n\"a\tb\": 2\n", false},
      {"a b: 1\n\"a b\": 2\n", false},
      {many_quotes + ": 1\n" + many_quotes + ": 2\n", false},
      {many_quotes + ": 1\n'" + std::string(19998, '\'') + "': 2\n", true},
      {"k: " + many_quotes + "\n", true},
  };
  EXPECT_ALL(cases);
}

TEST(ValidYAMLTest, Aliases) {
  const YAMLCase cases[] = {
      {"base: &b {x: 1}\nuse: *b\n", true},
      {"k: &k key\n*k : 2\n", true},           // an alias of a scalar may be a key
      {"k: &k key\n*k : 2\nkey: 3\n", false},  // and is that key's text
      {"s: &s [1]\n*s : 2\n", false},          // an alias of a sequence may not
      {"a: *missing\n", false},
      {"a: &x [*x]\n", false},  // a node that holds itself
      {"a: &x {b: *x}\n", false},
      {"a: &x 1\nb: &x [2]\nc: *x\n", true},  // the later anchor wins
      {"a: &x [1]\nb: &x [*x]\n", false},
  };
  EXPECT_ALL(cases);
}

TEST(ValidYAMLTest, Characters) {
  const YAMLCase cases[] = {
      {"a: caf\u00e9\n", true},
      {"\xef\xbb\xbf"
       "a: 1\n",
       true},  // byte order mark
      {"a: \U0001F600\n", true},
      {"a: \xff\n", false},
      {"a: \xc0\x80\n", false},
      {"a: \x01\n", false},
      {std::string("a: b\0c\n", 7), false},
      {"a: \x7f\n", false},
      {"a: \u0085x\n", true},
      {"a: \u0090\n", false},
      {"a: \ufffe\n", false},
  };
  EXPECT_ALL(cases);
}

TEST(ValidYAMLTest, OnlyTheFirstDocumentCounts) {
  const YAMLCase cases[] = {
      {"a: 1\nb\n", false},  // stray content is no new document
      {"{a: 1}\n- b\n", false},
      {"{a: 1}\n...\n- b\n", true},
      {"a: 1\n---\n- a sequence\n", true},
      {"a: 1\n---\na: 1\na: 2\n", true},
      {"a: 1\n---\n[unclosed\n", true},
      {"a: 1\n...\n--- b\n", true},
      {"--- hello\n--- {a: 1}\n", false},
      {"---\n---\n- x\n", true},  // the first document is empty: null
  };
  EXPECT_ALL(cases);
}

TEST(ValidYAMLTest, NestingLimit) {
  const auto flow = [](size_t depth) {
    return "a: " + std::string(depth - 1, '[') + std::string(depth - 1, ']');
  };
  EXPECT_TRUE(IsValidYAML(flow(kMaxYAMLNesting)));
  EXPECT_FALSE(IsValidYAML(flow(kMaxYAMLNesting + 1)));

  std::string block;
  for (size_t i = 0; i < 200; ++i) block += std::string(i, ' ') + "k:\n";
  EXPECT_TRUE(IsValidYAML(block));
}

TEST(ValidYAMLTest, DeepNestingOnASmallStack) {
  bool deep_valid = false;
  bool deeper_valid = true;
  bool unclosed_valid = true;
  std::string deep = "a: ";
  for (size_t i = 1; i < kMaxYAMLNesting; ++i) deep += "{a: ";
  deep += "1" + std::string(kMaxYAMLNesting - 1, '}');
  testing::RunOnSmallStack([&] {
    deep_valid = IsValidYAML(deep);
    deeper_valid = IsValidYAML("a: " + std::string(500000, '['));
    unclosed_valid = IsValidYAML(std::string(500000, '{'));
  });
  EXPECT_TRUE(deep_valid);
  EXPECT_FALSE(deeper_valid);
  EXPECT_FALSE(unclosed_valid);
}

// Each level refers to the one before ten times: 10^levels nodes if expanded.
std::string AliasBomb(int levels) {
  std::string text = "l0: &l0 [x, x, x, x, x, x, x, x, x, x]\n";
  for (int i = 1; i <= levels; ++i) {
    const std::string prev = "*l" + std::to_string(i - 1);
    const std::string level = std::to_string(i);
    text.append("l").append(level).append(": &l").append(level).append(" [");
    for (int j = 0; j < 10; ++j) text.append(j ? ", " : "").append(prev);
    text += "]\n";
  }
  return text;
}

TEST(ValidYAMLTest, AliasExpansionBudget) {
  EXPECT_TRUE(IsValidYAML(AliasBomb(3)));    // about 10^4 nodes
  EXPECT_FALSE(IsValidYAML(AliasBomb(6)));   // about 10^7
  EXPECT_FALSE(IsValidYAML(AliasBomb(9)));   // the billion laughs
  EXPECT_FALSE(IsValidYAML(AliasBomb(60)));  // counts saturate

  // Many aliases of a small anchor stay within the written-size ratio.
  std::string many = "base: &b {x: 1, y: 2}\nlist:\n";
  for (int i = 0; i < 200000; ++i) many += "  - *b\n";
  EXPECT_TRUE(IsValidYAML(many));
}

// A flow document of many entries, about `bytes` long.
std::string FlowMapping(size_t bytes) {
  std::string text = "{";
  for (size_t i = 0; text.size() < bytes; ++i) text += "\"k" + std::to_string(i) + "\": [1, 2], ";
  return text + "}";
}

TEST(ValidYAMLTest, LookaheadLimits) {
  // A flow collection that opens the document is read as the root, however
  // long, also after blank lines, comments and a byte order mark.
  const std::string big = FlowMapping(1 << 20);  // far beyond the token limit
  EXPECT_TRUE(IsValidYAML(big));
  EXPECT_TRUE(IsValidYAML("\xef\xbb\xbf# config\n\n  " + big));
  EXPECT_FALSE(IsValidYAML("[" + big + "]"));  // a root sequence
  EXPECT_FALSE(IsValidYAML("{a: 1}: x\n"));    // a flow key
  EXPECT_FALSE(IsValidYAML("{a: 1}\nb: 2\n"));
  EXPECT_TRUE(IsValidYAML("--- " + big));
  EXPECT_TRUE(IsValidYAML("---\n" + big));
  EXPECT_TRUE(IsValidYAML("# c\n--- # c\n\n" + big + "\n...\n"));
  EXPECT_TRUE(IsValidYAML("---\n---\n" + big));  // the first document is null
  EXPECT_TRUE(IsValidYAML("data: " + big));

  // Where a flow collection might be a key, the parser reads it whole before
  // reporting anything: small ones pass, huge ones are refused.
  EXPECT_TRUE(IsValidYAML("list:\n- " + FlowMapping(20000) + "\n"));
  EXPECT_FALSE(IsValidYAML("list:\n- " + big + "\n"));
  EXPECT_FALSE(IsValidYAML("data:\n  " + big + "\n"));
  EXPECT_FALSE(IsValidYAML("a: [" + big + "]\n"));
  EXPECT_TRUE(IsValidYAML("a: [[" + std::string(30000, 'x') + "], " + FlowMapping(20000) + "]\n"));

  // Long scalars pass up to the byte limit.
  EXPECT_TRUE(IsValidYAML("a: " + std::string(kMaxYAMLLookahead - 65536, 'x') + "\n"));
  EXPECT_TRUE(IsValidYAML("a: |\n  " + std::string(1 << 20, 'x') + "\n"));
  EXPECT_FALSE(IsValidYAML("a: " + std::string(kMaxYAMLLookahead + 65536, 'x') + "\n"));
}

TEST(ValidYAMLTest, TagDirectives) {
  std::string directives;
  for (size_t i = 0; i < kMaxYAMLTagDirectives; ++i) {
    directives += "%TAG !t" + std::to_string(i) + "! tag:example.com,2000:\n";
  }
  EXPECT_TRUE(IsValidYAML(directives + "---\na: !t1!x 1\n"));
  EXPECT_FALSE(IsValidYAML(directives + "%TAG !more! tag:x,2000:\n---\na: 1\n"));
  EXPECT_TRUE(IsValidYAML("# comment\n%YAML 1.2\n---\na: 1\n"));
}

TEST(ValidYAMLTest, ManyKeysAreCheckedInLinearTime) {
  std::string text;
  for (int i = 0; i < 200000; ++i) text += "key" + std::to_string(i) + ": v\n";
  EXPECT_TRUE(IsValidYAML(text));
  text += "key123: again\n";
  EXPECT_FALSE(IsValidYAML(text));
}

// Texts on which the parser's own error reporting or scalar text once failed.
TEST(ValidYAMLTest, ParserFaultsAreContained) {
  // An unterminated quoted scalar after two anchors, deep in a long text.
  const std::string unterminated =
      std::string(1000, ' ') + "&:    &|" + std::string(69, ' ') + "' \n" + std::string(1000, ' ');
  EXPECT_FALSE(IsValidYAML(unterminated));
  // Runs of "''" in a single-quoted scalar.
  const std::string quotes = "a: '" + std::string(400000, '\'') + "'\n";
  EXPECT_TRUE(IsValidYAML(quotes));
  EXPECT_TRUE(IsValidYAML("'" + std::string(400000, '\'') + "': x\n"));
}

TEST(ValidYAMLTest, WritesNothingToStandardError) {
  std::fflush(stderr);
  char path[] = "/tmp/yaml_stderr_XXXXXX";
  const int capture = mkstemp(path);
  ASSERT_GE(capture, 0);
  const int saved = dup(2);
  dup2(capture, 2);
  const bool all_invalid = !IsValidYAML("a:\n\tb: 1\n") && !IsValidYAML("[unclosed") &&
                           !IsValidYAML("a: 'x\n") && !IsValidYAML("{a: 1, a: 2}");
  std::fflush(stderr);
  dup2(saved, 2);
  close(saved);
  const off_t written = lseek(capture, 0, SEEK_END);
  close(capture);
  unlink(path);
  EXPECT_TRUE(all_invalid);
  EXPECT_EQ(written, 0);
}

}  // namespace
}  // namespace provider
