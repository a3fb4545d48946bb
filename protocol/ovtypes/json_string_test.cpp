/*
 * Checks the exact literal written for each class of character, from plain text to malformed
 * UTF-8.
 */
#include "protocol/ovtypes/json_string.h"

#include <gtest/gtest.h>

namespace ovtypes {
namespace {

TEST(JSONStringTest, Escapes) {
  // The control character case passes its length because the text begins with a NUL, which would
  // otherwise end it. It also shows that 0x7F is written as it is.
  const struct {
    std::string in;
    std::string want;
  } cases[] = {
      {"", R"("")"},
      {"plain name_1", R"("plain name_1")"},
      {"q\"b\\s/", R"("q\"b\\s/")"},
      {"\b\f\n\r\t", R"("\b\f\n\r\t")"},
      {std::string("\x00\x01\x1f\x7f", 4), "\"\\u0000\\u0001\\u001f\x7f\""},
      {"<a>&", R"("\u003ca\u003e\u0026")"},
      {"\u2028\u2029", R"("\u2028\u2029")"},
      {"caf\u00e9 \U0001F600 \uFFFD", "\"caf\u00e9 \U0001F600 \uFFFD\""},
      // Each byte outside valid UTF-8 becomes one replacement escape.
      {"a\xff"
       "b",
       R"("a\ufffdb")"},
      {"\xe2\x82", R"("\ufffd\ufffd")"},
      {"\xed\xa0\x80", R"("\ufffd\ufffd\ufffd")"},  // an encoded surrogate
      {"\xc0\xaf", R"("\ufffd\ufffd")"},            // an overlong form
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(JSONString(c.in), c.want);
  }
}

}  // namespace
}  // namespace ovtypes
