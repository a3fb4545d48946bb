// Costs of the text checks on large outside input: each must grow linearly
// with the text (the Complexity reports should read O(N)).
#include <benchmark/benchmark.h>

#include <string>

#include "internal/provider/json_validity.h"
#include "internal/provider/letter_case.h"
#include "internal/provider/regex_match.h"
#include "internal/provider/yaml_validity.h"

namespace {

// A JSON object of about `bytes` bytes: members holding small arrays and
// nested objects.
std::string JSONDocument(size_t bytes) {
  std::string text = "{";
  // The size is tested before each append, so the text ends up slightly over the request; a
  // request of 0 or 1 yields an empty object.
  for (size_t i = 0; text.size() < bytes; ++i) {
    // The comma goes in front of each member but the first, since JSON forbids a trailing one.
    if (i) text += ',';
    // The doubled backslash leaves an escape sequence in the text; a raw newline inside a JSON
    // string would be invalid.
    text += "\"key" + std::to_string(i) + "\":[1.5e3,true,null,\"text\\n\",{\"n\":-42}]";
  }
  return text + "}";
}

// A YAML mapping of about `bytes` bytes with nested flow and block content.
std::string YAMLDocument(size_t bytes) {
  std::string text;
  for (size_t i = 0; text.size() < bytes; ++i) {
    // The counter keeps the mapping's keys distinct.
    text += "key" + std::to_string(i) + ":\n  list: [1, two, 'three']\n  map: {a: b}\n";
  }
  return text;
}

void BM_IsValidJSON(benchmark::State& state) {
  const std::string text = JSONDocument(static_cast<size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(provider::IsValidJSON(text));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
  state.SetComplexityN(state.range(0));
}
// Five sizes, 65536 to 16777216, each four times the last, give the fit its points; Complexity
// without an argument picks the best-fitting curve itself.
BENCHMARK(BM_IsValidJSON)->RangeMultiplier(4)->Range(1 << 16, 1 << 24)->Complexity();

void BM_IsValidJSONDeep(benchmark::State& state) {
  const size_t depth = static_cast<size_t>(state.range(0));
  // Depth 1024 gives 2054 bytes: 1024 opening and 1024 closing brackets plus six around them.
  // Length and nesting grow together, so work repeated per level would show up as a steeper curve.
  const std::string text = "{\"a\":" + std::string(depth, '[') + std::string(depth, ']') + "}";
  for (auto _ : state) benchmark::DoNotOptimize(provider::IsValidJSON(text));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_IsValidJSONDeep)->RangeMultiplier(4)->Range(1 << 10, 1 << 22)->Complexity();

void BM_IsValidYAML(benchmark::State& state) {
  const std::string text = YAMLDocument(static_cast<size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(provider::IsValidYAML(text));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_IsValidYAML)->RangeMultiplier(4)->Range(1 << 16, 1 << 24)->Complexity();

void BM_IsValidYAMLFlowNesting(benchmark::State& state) {
  const size_t depth = static_cast<size_t>(state.range(0));
  const std::string text = "a: " + std::string(depth, '[') + std::string(depth, ']');
  for (auto _ : state) benchmark::DoNotOptimize(provider::IsValidYAML(text));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_IsValidYAMLFlowNesting)->RangeMultiplier(4)->Range(1 << 10, 1 << 22)->Complexity();

void BM_IsValidYAMLAliases(benchmark::State& state) {
  // The anchor must come before its aliases. Each alias line adds 7 bytes to these 30, so a
  // request of 65536 holds 9358 aliases of one small node.
  std::string text = "base: &b {x: [1, 2, 3]}\nlist:\n";
  while (text.size() < static_cast<size_t>(state.range(0))) text += "  - *b\n";
  for (auto _ : state) benchmark::DoNotOptimize(provider::IsValidYAML(text));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_IsValidYAMLAliases)->RangeMultiplier(4)->Range(1 << 16, 1 << 24)->Complexity();

void BM_RegexMatches(benchmark::State& state) {
  const std::string text(static_cast<size_t>(state.range(0)), 'a');
  // The text has neither a b nor a digit, so nothing matches, and a backtracking matcher would try
  // exponentially many ways to split the run between the nested repeats.
  for (auto _ : state) benchmark::DoNotOptimize(provider::RegexMatches("(a+)+b|\\d{3}x", text));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_RegexMatches)->RangeMultiplier(4)->Range(1 << 16, 1 << 24)->Complexity();

void BM_RegexMatchesInvalidUtf8(benchmark::State& state) {
  std::string text;
  while (text.size() < static_cast<size_t>(state.range(0))) text += "ab\xff";
  // The byte 0xff never occurs in valid UTF-8. The anchors make a match depend on the whole text,
  // with each such byte read as U+FFFD.
  for (auto _ : state) benchmark::DoNotOptimize(provider::RegexMatches("^[ab\\x{FFFD}]*$", text));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_RegexMatchesInvalidUtf8)->RangeMultiplier(4)->Range(1 << 16, 1 << 24)->Complexity();

void BM_IsLower(benchmark::State& state) {
  std::string text;
  // The literal is split because the e after the sharp s is a hex digit and would be read as part
  // of the escape. Each 11-byte piece has no upper-case letter that could end the check early.
  while (text.size() < static_cast<size_t>(state.range(0)))
    text +=
        "stra\xc3\x9f"
        "e 42 ";
  for (auto _ : state) benchmark::DoNotOptimize(provider::IsLower(text));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_IsLower)->RangeMultiplier(4)->Range(1 << 16, 1 << 24)->Complexity();

}  // namespace
