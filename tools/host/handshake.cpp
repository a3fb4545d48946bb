/*
 * Splits a plug-in's start-up line at '|' and checks its shape before filling a Handshake. It
 * judges form only: whether the network and protocol are supported is left to Connect, and the
 * version numbers are returned without comparison.
 */
#include "tools/host/handshake.h"

#include <charconv>
#include <vector>

#include "common/error.h"
#include "common/text.h"

namespace zestor::host {
namespace {

// Keeps empty fields, so n separators give n + 1 parts: "a||b" yields "a", an empty part and "b".
// The parts are views into the caller's text and must not outlive it.
std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  while (true) {
    const size_t at = text.find(separator);
    parts.push_back(text.substr(0, at));
    if (at == std::string_view::npos) return parts;
    text.remove_prefix(at + 1);
  }
}

bool ParseInt(std::string_view text, int& out) {
  if (text.empty()) return false;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  // The whole field must be consumed: for "6a" from_chars stops at the 'a', so the field is
  // refused. A number too large for int fails through ec.
  return ec == std::errc() && end == text.data() + text.size();
}

}  // namespace

zestor::Result<Handshake> ParseHandshake(std::string_view line) {
  if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
  const std::vector<std::string_view> fields = Split(line, '|');
  // This check comes before any indexing below, which relies on at least six fields.
  if (fields.size() != 6 && fields.size() != 7) {
    return zestor::Error::New(zestor::Format("handshake line has %zu fields, want 6 or 7: %s",
                                             fields.size(), zestor::Quote(line).c_str()));
  }
  Handshake handshake;
  if (!ParseInt(fields[0], handshake.core_protocol_version) ||
      !ParseInt(fields[1], handshake.app_protocol_version)) {
    return zestor::Error::New("handshake line has a non-numeric protocol version: " +
                              zestor::Quote(line));
  }
  handshake.network = std::string(fields[2]);
  handshake.address = std::string(fields[3]);
  handshake.protocol = std::string(fields[4]);
  handshake.server_cert_base64 = std::string(fields[5]);
  if (fields.size() == 7) {
    if (fields[6] != "true") {
      return zestor::Error::New("handshake line's seventh field is not true: " +
                                zestor::Quote(line));
    }
    handshake.multiplex = true;
  }
  // The certificate is the one text field that may be empty, since that means no TLS.
  if (handshake.network.empty() || handshake.address.empty() || handshake.protocol.empty()) {
    return zestor::Error::New("handshake line lacks a network, address or protocol: " +
                              zestor::Quote(line));
  }
  return handshake;
}

}  // namespace zestor::host
