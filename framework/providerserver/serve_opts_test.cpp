/*
 * Runs ValidateServeOpts over a table of addresses and versions, then unwraps one failure layer by
 * layer. Whole message texts are compared, so a change to a prefix or to the wording in the
 * validators must be made here too.
 */
#include "framework/providerserver/serve_opts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace providerserver {
namespace {

struct Case {
  std::string address;
  int protocol_version;
  std::string want;  // empty: valid
};

TEST(ValidateServeOptsTest, AddressesAndProtocolVersions) {
  // The pair {"", 7} is wrong twice and expects the address message alone, which pins the order of
  // the two checks. The rows "a//c", "/b/c" and "a/b/" have three parts and fail for the empty
  // one.
  const std::vector<Case> cases = {
      {"a/b/c", 0, ""},
      {"registry.orvane.io/mirabon/zestor", 6, ""},
      {"a/b/c", 5, ""},
      {"", 0, "unable to validate ServeOpts: Address must be provided"},
      {"", 7, "unable to validate ServeOpts: Address must be provided"},
      {"a/b", 0,
       "unable to validate ServeOpts: unable to validate Address: expected "
       "hostname/namespace/type format, got: a/b"},
      {"a//c", 0,
       "unable to validate ServeOpts: unable to validate Address: expected "
       "hostname/namespace/type format, got: a//c"},
      {"a/b/c/d", 0,
       "unable to validate ServeOpts: unable to validate Address: expected "
       "hostname/namespace/type format, got: a/b/c/d"},
      {"/b/c", 0,
       "unable to validate ServeOpts: unable to validate Address: expected "
       "hostname/namespace/type format, got: /b/c"},
      {"a/b/", 0,
       "unable to validate ServeOpts: unable to validate Address: expected "
       "hostname/namespace/type format, got: a/b/"},
      {"abc", 0,
       "unable to validate ServeOpts: unable to validate Address: expected "
       "hostname/namespace/type format, got: abc"},
      {"a/b/c", 7, "unable to validate ServeOpts: ProtocolVersion, if set, must be 5 or 6"},
      {"a/b/c", -1, "unable to validate ServeOpts: ProtocolVersion, if set, must be 5 or 6"},
      {"a/b/c", 4, "unable to validate ServeOpts: ProtocolVersion, if set, must be 5 or 6"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address + " version " + std::to_string(c.protocol_version));
    const zestor::Error error = ValidateServeOpts({c.address, false, c.protocol_version});
    // A success has an empty Message(), so valid and invalid rows share this one comparison.
    EXPECT_EQ(error.Message(), c.want);
  }
}

TEST(ValidateServeOptsTest, InnerErrorsStayReachable) {
  const zestor::Error error = ValidateServeOpts({"a/b", false, 0});
  ASSERT_TRUE(error);
  // The first Unwrap drops the ServeOpts prefix and the second the Address prefix, leaving the
  // format error.
  const zestor::Error address = error.Unwrap();
  EXPECT_EQ(address.Message(),
            "unable to validate Address: expected hostname/namespace/type format, got: a/b");
  EXPECT_EQ(address.Unwrap().Message(), "expected hostname/namespace/type format, got: a/b");
  // The chain ends here, since the format error was made with New and wraps nothing.
  EXPECT_FALSE(address.Unwrap().Unwrap());
}

}  // namespace
}  // namespace providerserver
