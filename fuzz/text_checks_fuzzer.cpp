// Fuzzes the text checks behind "valid_json", "valid_yaml", "regex",
// "lowercased" and "uppercased" with the same bytes: none may crash, hang,
// leak or write to standard error. The first byte splits the rest into a
// pattern and a text for the regex search.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "internal/provider/json_validity.h"
#include "internal/provider/letter_case.h"
#include "internal/provider/regex_match.h"
#include "internal/provider/yaml_validity.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  const bool json = provider::IsValidJSON(text);
  // JSON whitespace around a document never changes its validity.
  if (provider::IsValidJSON(" \t" + std::string(text) + "\r\n") != json) __builtin_trap();

  (void)provider::IsValidYAML(text);
  (void)provider::IsLower(text);
  (void)provider::IsUpper(text);

  const std::string_view rest = size == 0 ? text : text.substr(1);
  const size_t cut = size == 0 ? 0 : data[0] % (rest.size() + 1);
  const zestor::Result<bool> match = provider::RegexMatches(rest.substr(0, cut), rest.substr(cut));
  if (!match.ok() && match.error().Message().rfind("error parsing regexp: ", 0) != 0) {
    __builtin_trap();
  }
  return 0;
}
