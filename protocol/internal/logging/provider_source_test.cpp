/*
 * Checks how provider sources are split, normalised and refused, and how the provider logger's
 * name follows from them. Two tables drive ParseProviderSource: one compares the parsed parts, the
 * other the summary, detail and joined message of the error. The last cases go through
 * ProviderLoggerName with a process logger that stores its lines and runs on a fixed clock. Error
 * texts are compared in full, so a change of wording has to be made here too.
 */
#include "protocol/internal/logging/provider_source.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "protocol/internal/logging/provider_logger_name.h"

namespace protocol_logging {
namespace {

// The expected parts are in normalised form; an empty ns means the source names no namespace.
struct GoodCase {
  std::string source;
  std::string hostname;
  std::string ns;
  std::string type;
};

// Sources of one, two and three parts. "Example.COM/Acme/Big-Cloud" comes back in lower case, a
// port stays with the host, and "-" is accepted as namespace with the public registry host. The
// bytes c3 89 (a capital E with acute) become c3 a9, its small form: the type stays UTF-8 text and
// is not turned into an ASCII encoding.
TEST(ProviderSourceTest, ValidSourcesAreNormalised) {
  const std::vector<GoodCase> cases = {
      {"zestor", "registry.orvane.io", "", "zestor"},
      {"acme/zestor", "registry.orvane.io", "acme", "zestor"},
      {"registry.orvane.io/acme/zestor", "registry.orvane.io", "acme", "zestor"},
      {"Example.COM/Acme/Big-Cloud", "example.com", "acme", "big-cloud"},
      {"example.com:8443/acme/x1", "example.com:8443", "acme", "x1"},
      {"-/legacy", "registry.orvane.io", "-", "legacy"},
      {"registry.orvane.io/-/legacy", "registry.orvane.io", "-", "legacy"},
      {"acme/caf\xc3\xa9", "registry.orvane.io", "acme", "caf\xc3\xa9"},
      {"acme/CAF\xc3\x89", "registry.orvane.io", "acme", "caf\xc3\xa9"},
  };
  for (const GoodCase& c : cases) {
    SCOPED_TRACE(c.source);
    zestor::Result<ProviderSource> parsed = ParseProviderSource(c.source);
    // Stops the whole test at a refused source, because the checks below read the parsed value.
    ASSERT_TRUE(parsed.ok()) << parsed.error().Message();
    EXPECT_EQ(parsed->hostname, c.hostname);
    EXPECT_EQ(parsed->namespace_, c.ns);
    EXPECT_EQ(parsed->type, c.type);
  }
}

struct BadCase {
  std::string source;
  std::string summary;
  std::string detail;
};

TEST(ProviderSourceTest, InvalidSourcesGiveTheirMessages) {
  // Used for a wrong number of parts and for an empty part, as in "acme//zestor" or "acme/".
  const std::string kFormat =
      "The \"source\" attribute must be in the format \"[hostname/][namespace/]name\"";
  const std::string kLetters =
      "must contain only letters, digits, and dashes, and may not use leading or trailing dashes";
  // Details quote the source with escapes, so the invalid byte ff appears as the four characters
  // \xff. "orvane-provider-zestor" also begins with "orvane-" but expects the message for the
  // longer prefix, so that prefix has to be tested first. In the full-width hyphen row the
  // literals are split before "b" because b is a hexadecimal digit and would otherwise be read as
  // part of the \x escape.
  const std::vector<BadCase> cases = {
      {"", "Invalid provider source string", kFormat},
      {"a/b/c/d", "Invalid provider source string", kFormat},
      {"acme//zestor", "Invalid provider source string", kFormat},
      {"acme/", "Invalid provider source string", kFormat},
      {"acme/ze.stor", "Invalid provider type",
       "Invalid provider type \"ze.stor\" in source \"acme/ze.stor\": dots are not allowed\""},
      {"acme/ze--stor", "Invalid provider type",
       "Invalid provider type \"ze--stor\" in source \"acme/ze--stor\": cannot use multiple "
       "consecutive dashes\""},
      {"acme/-zestor", "Invalid provider type",
       "Invalid provider type \"-zestor\" in source \"acme/-zestor\": " + kLetters + "\""},
      {"acme/zestor-", "Invalid provider type",
       "Invalid provider type \"zestor-\" in source \"acme/zestor-\": " + kLetters + "\""},
      {"acme/ze_stor", "Invalid provider type",
       "Invalid provider type \"ze_stor\" in source \"acme/ze_stor\": " + kLetters + "\""},
      // Full-width hyphens map to "--", which the plain check would not see.
      {"acme/a\xef\xbc\x8d\xef\xbc\x8d"
       "b",
       "Invalid provider type",
       "Invalid provider type \"a\xef\xbc\x8d\xef\xbc\x8d"
       "b\" in source \"acme/a\xef\xbc\x8d\xef"
       "\xbc\x8d"
       "b\": " +
           kLetters + "\""},
      {"acme/\xff", "Invalid provider type",
       "Invalid provider type \"\\xff\" in source \"acme/\\xff\": " + kLetters + "\""},
      {"ac_me/zestor", "Invalid provider namespace",
       "Invalid provider namespace \"ac_me\" in source \"ac_me/zestor\": " + kLetters + "\""},
      {"ex ample.com/acme/zestor", "Invalid provider source hostname",
       "Invalid provider source hostname namespace \"ex ample.com\" in source "
       "\"ex ample.com/acme/zestor\": hostname contains characters that are not valid in a "
       "domain name\""},
      {"example.com/-/zestor", "Invalid provider namespace",
       "The legacy provider namespace \"-\" can be used only with hostname registry.orvane.io."},
      {"acme/orvane-provider-zestor", "Invalid provider type",
       "Provider source \"acme/orvane-provider-zestor\" has a type with the prefix "
       "\"orvane-provider-\", which isn't valid. Although that prefix is often used in the names "
       "of version control repositories for Orvane providers, provider source strings should not "
       "include it.\n\nDid you mean \"acme/zestor\"?"},
      {"orvane-zestor", "Invalid provider type",
       "Provider source \"orvane-zestor\" has a type with the prefix \"orvane-\", which isn't "
       "allowed because it would be redundant to name a Orvane provider with that prefix. If you "
       "are the author of this provider, rename it to not include the prefix."},
  };
  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.source);
    zestor::Result<ProviderSource> parsed = ParseProviderSource(c.source);
    ASSERT_FALSE(parsed.ok());
    const auto* error = parsed.error().As<ProviderSourceError>();
    // As gives null when the error is of another type; stopping here keeps the checks below from
    // reading through a null pointer.
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->summary(), c.summary);
    EXPECT_EQ(error->detail(), c.detail);
    EXPECT_EQ(parsed.error().Message(), c.summary + ": " + c.detail);
  }
}

TEST(ProviderSourceTest, VeryLongPartsAreRefusedWithoutTrouble) {
  // Only the letter a, so nothing but the length can be the reason for refusal, though the detail
  // is the general text about letters and dashes. The part is expected twice in that detail,
  // uncut.
  std::string huge(100000, 'a');
  EXPECT_EQ(ParseProviderSource("acme/" + huge).error().Message(),
            "Invalid provider type: Invalid provider type \"" + huge + "\" in source \"acme/" +
                huge +
                "\": must contain only letters, digits, and dashes, and may not use leading or "
                "trailing dashes\"");
}

class ProviderLoggerNameTest : public ::testing::Test {
 protected:
  // Declared before log_, whose callback appends to it. The callback receives a view, and
  // emplace_back makes an owned string of it, so a line can be read after the call.
  std::vector<std::string> lines_;
  logging::ProcessLogger log_{[this](std::string_view line) { lines_.emplace_back(line); },
                              [] {
                                std::tm t{};
                                // tm_year counts from 1900 and tm_mon from 0, so 126 and 11 print
                                // as 2026 and 12. The time fields stay zero and print as 00:00:00.
                                t.tm_year = 126;
                                t.tm_mon = 11;
                                t.tm_mday = 20;
                                return t;
                              }};
};

TEST_F(ProviderLoggerNameTest, TypeWithHyphensGivesUnderscores) {
  EXPECT_EQ(ProviderLoggerName("registry.orvane.io/acme/big-cloud-kit", log_), "big_cloud_kit");
  EXPECT_EQ(ProviderLoggerName("registry.orvane.io/acme/zestor", log_), "zestor");
  // A bare type is enough for a name, and its lower case comes from the parsing.
  EXPECT_EQ(ProviderLoggerName("Zestor", log_), "zestor");
  // A source that parses writes nothing to the process log.
  EXPECT_TRUE(lines_.empty());
}

// A bad address gives no exception and no partial name, just the empty string and one line in the
// process log.
TEST_F(ProviderLoggerNameTest, ParseFailureIsLoggedAndGivesTheEmptyName) {
  EXPECT_EQ(ProviderLoggerName("acme/ze.stor", log_), "");
  ASSERT_EQ(lines_.size(), 1u);
  // The line is the clock's time stamp, the quoted address, the error's "summary: detail" message
  // and a final newline, which is part of what the callback receives.
  EXPECT_EQ(lines_[0],
            "2026/12/20 00:00:00 [ERROR] Error parsing provider name \"acme/ze.stor\": Invalid "
            "provider type: Invalid provider type \"ze.stor\" in source \"acme/ze.stor\": dots "
            "are not allowed\"\n");
}

}  // namespace
}  // namespace protocol_logging
