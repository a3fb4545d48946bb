/*
 * Writes a text to a file, or compares it with one byte for byte. The byte comparison alone
 * decides the result: the texts are split into lines only after it fails, to find where they part
 * and to build an error with numbered excerpts of both. An unreadable or unwritable file comes
 * back as an error too, and success is a default-constructed Error.
 */
#include "tests/pinned/expected_output.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string_view>
#include <vector>

namespace zestor::pinned {
namespace {

constexpr size_t kContextLines = 4;

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Lines [from, to) of `lines`, numbered from 1, each behind `mark`.
std::string Excerpt(const std::vector<std::string>& lines, size_t from, size_t to,
                    std::string_view mark) {
  std::string out;
  // One text may end before the window does, so the upper bound is clipped to what it holds.
  for (size_t i = from; i < std::min(to, lines.size()); ++i) {
    out += std::string(mark) + std::to_string(i + 1) + ": " + lines[i] + "\n";
  }
  return out;
}

}  // namespace

bool UpdateRequested() {
  const char* value = std::getenv(kUpdateVariable);
  return value != nullptr && std::string_view(value) == "1";
}

zestor::Error WriteExpected(const std::filesystem::path& path, const std::string& actual) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << actual;
  // Closing flushes the buffer, so a write that fails only then still shows in the stream state
  // tested next.
  out.close();
  if (!out) return zestor::Error::New("cannot write " + path.string());
  return {};
}

zestor::Error CompareWithExpected(const std::filesystem::path& path, const std::string& actual) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return zestor::Error::New("cannot read " + path.string());
  std::ostringstream contents;
  contents << in.rdbuf();
  const std::string expected = contents.str();
  if (expected == actual) return {};

  const std::vector<std::string> want = Lines(expected);
  const std::vector<std::string> got = Lines(actual);
  size_t first = 0;
  while (first < want.size() && first < got.size() && want[first] == got[first]) ++first;
  const size_t from = first > kContextLines ? first - kContextLines : 0;
  const size_t to = first + kContextLines + 1;
  return zestor::Error::New(
      "output differs from " + path.string() + " at line " + std::to_string(first + 1) +
      " (expected " + std::to_string(want.size()) + " lines, got " + std::to_string(got.size()) +
      ")\n--- expected\n" + Excerpt(want, from, to, "-") + "+++ actual\n" +
      Excerpt(got, from, to, "+"));
}

}  // namespace zestor::pinned
