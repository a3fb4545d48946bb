/*
 * Reads a Markdown page line by line into its parts. ParseFunctionPage lets ReadFrontMatter take
 * the head of the page, then walks the remaining lines, with the current section and the code
 * fence state deciding where each one goes. Problems in the front matter are collected in the
 * page, while body lines that fit nowhere are passed over. CodeSpan and StatedResult decode single
 * table cells and return errors.
 */
#include "tools/zestor-call/docs_function_page.h"

#include <sstream>

#include "common/text.h"

namespace zestor::docs {
namespace {

std::string Trim(std::string_view text) {
  const size_t begin = text.find_first_not_of(' ');
  const size_t end = text.find_last_not_of(' ');
  return begin == std::string_view::npos ? "" : std::string(text.substr(begin, end - begin + 1));
}

// The cells of a table row "| a | b |", split at each | that is not \|.
std::vector<std::string> Cells(std::string_view row) {
  std::vector<std::string> cells;
  std::string cell;
  // Starts after the leading |, and a cell is stored only when its closing | is met. A row
  // therefore has to end in |, or its last cell is lost.
  for (size_t i = 1; i < row.size(); ++i) {
    if (row[i] == '\\' && i + 1 < row.size() && row[i + 1] == '|') {
      cell += '|';
      // Steps over the escaped | so that the next round does not end the cell there.
      ++i;
    } else if (row[i] == '|') {
      cells.push_back(Trim(cell));
      cell.clear();
    } else {
      cell += row[i];
    }
  }
  return cells;
}

bool IsTableLine(std::string_view line) { return line.rfind("|", 0) == 0; }

bool IsSeparatorRow(std::string_view line) {
  return line.find_first_not_of("|-: ") == std::string_view::npos;
}

// `key: "value"` lines between the two --- lines.
size_t ReadFrontMatter(const std::vector<std::string>& lines, FunctionPage& page) {
  // Zero means no front matter: the body then starts at the first line.
  if (lines.empty() || lines[0] != "---") return 0;
  for (size_t i = 1; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (line == "---") {
      page.has_front_matter = true;
      return i + 1;
    }
    const size_t colon = line.find(": ");
    const std::string value = colon == std::string::npos ? "" : line.substr(colon + 2);
    // The first quote or backslash after the opening quote must be the closing one. In "a"b" it is
    // found at index 2 instead of 4, so the line is refused. The size test keeps a lone quote from
    // counting as both ends.
    if (colon == std::string::npos || value.size() < 2 || value.front() != '"' ||
        value.back() != '"' || value.find_first_of("\"\\", 1) != value.size() - 1) {
      page.front_matter_problems.push_back("not a key: \"text\" line: " + line);
      continue;
    }
    const std::string key = line.substr(0, colon);
    // emplace keeps the first value of a repeated key; the second is only reported.
    if (!page.front_matter.emplace(key, value.substr(1, value.size() - 2)).second) {
      page.front_matter_problems.push_back("the key " + key + " appears twice");
    }
  }
  page.front_matter_problems.push_back("the front matter has no closing ---");
  // Without a closing line the whole page counts as front matter, so no body is read.
  return lines.size();
}

}  // namespace

std::vector<std::string> Lines(std::string_view text) {
  std::vector<std::string> lines;
  std::istringstream in{std::string(text)};
  // A final line end adds no empty line: "a\n" and "a" both give one line.
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

FunctionPage ParseFunctionPage(std::string_view text) {
  FunctionPage page;
  const std::vector<std::string> lines = Lines(text);
  std::string section;
  bool in_code = false;
  std::string code_kind;
  std::string code;
  for (size_t i = ReadFrontMatter(lines, page); i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (line.rfind("```", 0) == 0) {
      // A block is stored when its closing fence is reached, so one that stays open is not kept.
      // code_kind is the whole text after the backticks and must be exactly hcl.
      if (in_code && section == kConfigurationSection && code_kind == "hcl") {
        page.configuration_blocks.push_back(code);
      }
      in_code = !in_code;
      code_kind = in_code ? line.substr(3) : "";
      code.clear();
      continue;
    }
    // Lines inside a fence never get past this branch, so a # comment or a leading | in code is
    // not taken for a heading or a table.
    if (in_code) {
      code += line + "\n";
      if (section == "Signature" && page.signature.empty()) page.signature = line;
      if (section == kConsoleSection && code_kind == "console") {
        if (line.rfind("$ ", 0) == 0) {
          // Each "$ " line starts a new example and the lines after it become its output. Lines
          // before the first command are dropped.
          page.examples.push_back({line.substr(2), ""});
        } else if (!page.examples.empty()) {
          page.examples.back().output += line + "\n";
        }
      }
      continue;
    }
    if (line.rfind("# ", 0) == 0) {
      page.title = line.substr(2);
    } else if (line.rfind("## ", 0) == 0) {
      section = line.substr(3);
      page.sections.push_back(section);
    } else if (section.empty() && !line.empty() && page.summary.empty()) {
      page.summary = line;
    } else if (IsTableLine(line) && (i == 0 || !IsTableLine(lines[i - 1]))) {
      // A table: its header, the separator row, then its rows.
      Table table;
      table.header = Cells(line);
      size_t next = i + 1;
      if (next < lines.size() && IsSeparatorRow(lines[next])) ++next;
      for (; next < lines.size() && IsTableLine(lines[next]); ++next) {
        table.rows.push_back(Cells(lines[next]));
      }
      // next is the first line after the table and the loop adds one. With the header at 10, the
      // separator at 11 and rows at 12 and 13, next is 14 and i becomes 13.
      i = next - 1;
      if (section == "Parameters") {
        for (const std::vector<std::string>& cells : table.rows) {
          // The fixed indices 0 to 4 below rely on this check.
          if (cells.size() != 5) continue;
          std::vector<std::string> plain;
          for (const std::string& cell : cells) {
            Result<std::string> spanned = CodeSpan(cell);
            // A cell that is not a code span, such as a prose description, is kept as it stands.
            plain.push_back(spanned.ok() ? *spanned : cell);
          }
          page.parameters.push_back({plain[0], plain[1], plain[2], plain[3], plain[4]});
        }
      } else if (section == kConfigurationSection) {
        page.configuration_tables.push_back(std::move(table));
      }
    }
  }
  return page;
}

Result<std::string> CodeSpan(std::string_view cell) {
  const std::string text = Trim(cell);
  // The number of opening backticks sets the fence. Zero means the cell starts with something
  // else, and npos that it is empty or all backticks.
  const size_t ticks = text.find_first_not_of('`');
  if (ticks == 0 || ticks == std::string::npos || text.size() < 2 * ticks) {
    return Error::New("not a code span: " + Quote(text));
  }
  const std::string fence(ticks, '`');
  // The closing run must be as long as the opening one: `a`` is refused because another backtick
  // stands before the last.
  if (text.compare(text.size() - ticks, ticks, fence) != 0 ||
      text[text.size() - ticks - 1] == '`') {
    return Error::New("not one code span: " + Quote(text));
  }
  std::string inner = text.substr(ticks, text.size() - 2 * ticks);
  // Refuses two spans in one cell, such as `a` b `c`, whose outer backticks would otherwise pass
  // as one pair.
  if (inner.find(fence) != std::string::npos) return Error::New("not one code span: " + text);
  if (inner.size() >= 2 && inner.front() == ' ' && inner.back() == ' ' &&
      inner.find_first_not_of(' ') != std::string::npos) {
    inner = inner.substr(1, inner.size() - 2);
  }
  return inner;
}

Result<std::string> StatedResult(std::string_view cell) {
  constexpr std::string_view kBreak = "<br>";
  std::string result;
  size_t begin = 0;
  while (true) {
    const size_t end = cell.find(kBreak, begin);
    const std::string piece = Trim(
        cell.substr(begin, end == std::string_view::npos ? std::string_view::npos : end - begin));
    // An empty piece adds no text, only the line end below, so two <br> in a row give a blank
    // line.
    if (!piece.empty()) {
      ZESTOR_ASSIGN_OR_RETURN(const std::string line, CodeSpan(piece));
      result += line;
    }
    if (end == std::string_view::npos) break;
    result += '\n';
    begin = end + kBreak.size();
  }
  if (result.empty()) return Error::New("the result cell is empty");
  return result;
}

}  // namespace zestor::docs
