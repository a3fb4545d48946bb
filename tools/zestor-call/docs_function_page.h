// A page of docs/functions/ read into its parts, for the documentation test.
//
//   ---                                  front matter: page_title, subcategory,
//   page_title: "NAME"                   description, each a double-quoted text
//   ...
//   ---
//   # NAME
//   SUMMARY
//   ## Configuration example             an ```hcl block, the table of its inputs
//   ## Signature                          (| `var.X` | ... | result |), and the
//   ## Parameters                         table of single calls
//   ...                                   (| expression | result |)
//   ## zestor-call examples               a ```console block of "$ zestor-call ..."
//                                         lines, each followed by its output
//
// Table cells hold code spans; a result cell holds `true`, `false`, or an
// error text as one code span per line joined by <br> (<br><br> for a blank
// line). A | inside a cell is written \|.
// Test code only; never linked into zestor-call.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"

namespace zestor::docs {

inline constexpr char kConfigurationSection[] = "Configuration example";
inline constexpr char kConsoleSection[] = "zestor-call examples";

struct ParameterRow {
  std::string position, name, type, null_allowed, description;
};

struct ConsoleExample {
  std::string command;
  std::string output;  // the lines after the command, each ending in a line end
};

// A table's cells, trimmed, with \| read as |.
struct Table {
  std::vector<std::string> header;
  std::vector<std::vector<std::string>> rows;
};

struct FunctionPage {
  bool has_front_matter = false;
  std::map<std::string, std::string> front_matter;
  std::vector<std::string> front_matter_problems;
  std::string title;
  std::string summary;
  std::vector<std::string> sections;  // the "## " headings, in order
  std::string signature;
  std::vector<ParameterRow> parameters;
  std::vector<ConsoleExample> examples;
  std::vector<std::string> configuration_blocks;  // ```hcl blocks of the configuration section
  std::vector<Table> configuration_tables;
};

FunctionPage ParseFunctionPage(std::string_view text);

// The text of a cell that is one code span: `text` or `` text `` (one blank
// on each side is dropped when both are there).
Result<std::string> CodeSpan(std::string_view cell);

// The result a cell states: "true", "false", or an error text whose lines
// are the code spans between <br>s.
Result<std::string> StatedResult(std::string_view cell);

// The lines of `text`, without their line ends.
std::vector<std::string> Lines(std::string_view text);

}  // namespace zestor::docs
