/*
 * Covers ParseHandshake with accepted lines, with and without a certificate and the multiplex
 * field, and with a table of lines it must refuse.
 */
#include "tools/host/handshake.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zestor::host {
namespace {

TEST(ParseHandshakeTest, PlainAndTLSAndMultiplexLines) {
  zestor::Result<Handshake> plain = ParseHandshake("1|6|unix|/tmp/plugin42|grpc|\n");
  ASSERT_TRUE(plain.ok()) << plain.error().Message();
  EXPECT_EQ(plain->core_protocol_version, 1);
  EXPECT_EQ(plain->app_protocol_version, 6);
  EXPECT_EQ(plain->network, "unix");
  EXPECT_EQ(plain->address, "/tmp/plugin42");
  EXPECT_EQ(plain->protocol, "grpc");
  EXPECT_EQ(plain->server_cert_base64, "");
  EXPECT_FALSE(plain->multiplex);

  zestor::Result<Handshake> tls = ParseHandshake("1|6|unix|/s|grpc|MIIBabc|true");
  ASSERT_TRUE(tls.ok()) << tls.error().Message();
  EXPECT_EQ(tls->server_cert_base64, "MIIBabc");
  EXPECT_TRUE(tls->multiplex);
}

// The table varies one rule at a time: five or eight fields instead of six or seven, versions that
// are not whole numbers, a seventh field other than "true", and a missing network or address.
TEST(ParseHandshakeTest, MalformedLines) {
  const std::vector<std::string> bad = {
      "",
      "1|6|unix|/s|grpc",
      "1|6|unix|/s|grpc||true|x",
      "x|6|unix|/s|grpc|",
      "1|6a|unix|/s|grpc|",
      "1|6|unix|/s|grpc||false",
      "1|6||/s|grpc|",
      "1|6|unix||grpc|",
      "This binary is a plugin. These are not meant to be executed directly.",
  };
  for (const std::string& line : bad) {
    // Names the offending line in a failure message, which the loop alone would not show.
    SCOPED_TRACE(line);
    EXPECT_FALSE(ParseHandshake(line).ok());
  }
}

}  // namespace
}  // namespace zestor::host
