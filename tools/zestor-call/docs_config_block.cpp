/*
 * Reads a configuration block line by line and keeps its condition and the type and nullability of
 * each variable. ReadConfigBlock carries the brace depth from line to line: a variable may open at
 * depth 0, its own attributes sit at depth 1, and a condition is accepted at any depth. Small
 * helpers recognise the line shapes, and Balance serves both to track the depth and to find where
 * a condition ends.
 */
#include "tools/zestor-call/docs_config_block.h"

#include <vector>

#include "common/text.h"
#include "tools/zestor-call/docs_function_page.h"

namespace zestor::docs {
namespace {

std::string Trim(std::string_view text) {
  const size_t begin = text.find_first_not_of(" \t");
  const size_t end = text.find_last_not_of(" \t");
  return begin == std::string_view::npos ? "" : std::string(text.substr(begin, end - begin + 1));
}

// Opening minus closing brackets of all kinds in `line`, outside strings and
// comments. `braces` gets the same for { and } alone.
int Balance(std::string_view line, int* braces) {
  int all = 0;
  bool in_string = false;
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (in_string) {
      // The character after a backslash is skipped, so an escaped quote does not end the string.
      if (c == '\\') ++i;
      if (c == '"') in_string = false;
      continue;
    }
    if (c == '#' || (c == '/' && i + 1 < line.size() && line[i + 1] == '/')) break;
    if (c == '"') in_string = true;
    if (c == '(' || c == '[' || c == '{') ++all;
    if (c == ')' || c == ']' || c == '}') --all;
    // The count is added to *braces, not assigned, so a caller can run one counter over many
    // lines.
    if (braces && c == '{') ++*braces;
    if (braces && c == '}') --*braces;
  }
  return all;
}

// "NAME = VALUE" (not "=="): sets value and returns true.
bool Attribute(const std::string& line, std::string_view name, std::string& value) {
  if (line.rfind(name, 0) != 0) return false;
  const std::string rest = Trim(std::string_view(line).substr(name.size()));
  // The name must be followed by "=", with or without blanks between, so "type=number" matches
  // "type" but "typed = x" does not.
  if (rest.empty() || rest[0] != '=' || (rest.size() > 1 && rest[1] == '=')) return false;
  value = Trim(std::string_view(rest).substr(1));
  return true;
}

// `variable "NAME" {`: sets name and returns true.
bool VariableOpening(const std::string& line, std::string& name) {
  constexpr std::string_view kStart = "variable \"";
  constexpr std::string_view kEnd = "\" {";
  // The length check keeps the two patterns from sharing a quote: `variable " {` has 12
  // characters, fewer than 10 + 3, and is refused. For `variable "port" {`, 17 - 10 - 3 leaves the
  // 4 characters of port.
  if (line.rfind(kStart, 0) != 0 || line.size() < kStart.size() + kEnd.size() ||
      line.compare(line.size() - kEnd.size(), kEnd.size(), kEnd) != 0) {
    return false;
  }
  name = line.substr(kStart.size(), line.size() - kStart.size() - kEnd.size());
  return !name.empty() && name.find('"') == std::string::npos;
}

}  // namespace

Result<ConfigBlock> ReadConfigBlock(std::string_view text) {
  ConfigBlock block;
  const std::vector<std::string> lines = Lines(text);
  int depth = 0;
  std::string variable;  // the variable block being read, if any
  int conditions = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string line = Trim(lines[i]);
    std::string value;
    std::string name;
    if (depth == 0 && VariableOpening(line, name)) {
      if (block.variables.count(name) != 0) {
        return Error::New("the variable " + Quote(name) + " is declared twice");
      }
      // Subscripting alone adds the entry with its defaults, so a variable without attributes is
      // still listed.
      block.variables[name];
      variable = name;
    } else if (depth == 1 && !variable.empty() && Attribute(line, "type", value)) {
      block.variables[variable].type = value;
    } else if (depth == 1 && !variable.empty() && Attribute(line, "nullable", value)) {
      block.variables[variable].nullable = value != "false";
    } else if (Attribute(line, "condition", value)) {
      ++conditions;
      // The expression goes on while a bracket it opened is still open.
      int open = Balance(value, nullptr);
      block.condition = value;
      // i stays where it is while next runs ahead, so the outer loop still visits the continuation
      // lines and counts their braces into depth.
      for (size_t next = i + 1; open > 0 && next < lines.size(); ++next) {
        block.condition += "\n" + lines[next];
        open += Balance(lines[next], nullptr);
      }
      if (open != 0) return Error::New("the condition's brackets do not close");
    }
    // The depth changes only after the line has been matched, so a variable's opening line is seen
    // at 0 and its attributes at 1.
    Balance(lines[i], &depth);
    // Forgetting the variable here keeps attributes of a later block, also at depth 1, from being
    // stored under it.
    if (depth == 0) variable.clear();
    if (depth < 0) return Error::New("a } closes nothing: " + line);
  }
  if (conditions != 1) {
    return Error::New(
        Format("the block holds %d conditions; a page's block holds one", conditions));
  }
  if (depth != 0) return Error::New("a { is not closed");
  return block;
}

}  // namespace zestor::docs
