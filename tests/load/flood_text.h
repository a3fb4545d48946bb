// FloodText: what the stdio flood plug-in writes, numbered 16-byte records
// ("000000000000000\n", "000000000000001\n", ...) cut to the size asked for,
// so that a reader can tell where any piece belongs.
#pragma once

#include <cstdio>
#include <string>

namespace zestor::load {

inline std::string FloodText(size_t size) {
  std::string text;
  text.reserve(size + 16);
  char record[17];
  for (size_t i = 0; text.size() < size; ++i) {
    std::snprintf(record, sizeof record, "%015zu\n", i);
    text += record;
  }
  text.resize(size);
  return text;
}

}  // namespace zestor::load
