/*
 * Splits the provider address on slashes and checks the protocol version, wrapping the first
 * problem found in one prefix per layer. ValidateServeOpts runs ValidateAddress first and looks at
 * the version if the address passed, so a bad address hides a bad version.
 */
#include "framework/providerserver/serve_opts.h"

#include <string_view>

namespace providerserver {

zestor::Error ValidateAddress(const std::string& address) {
  if (address.empty()) return zestor::Error::New("Address must be provided");

  int parts = 0;
  bool empty_part = false;
  std::string_view rest = address;
  // A trailing slash still yields a last, empty part: "a/b/" counts three parts but sets
  // empty_part, so it is refused.
  while (true) {
    const size_t slash = rest.find('/');
    const std::string_view part = rest.substr(0, slash);
    ++parts;
    if (part.empty()) empty_part = true;
    if (slash == std::string_view::npos) break;
    rest.remove_prefix(slash + 1);
  }
  if (parts != 3 || empty_part) {
    zestor::Error format =
        zestor::Error::New("expected hostname/namespace/type format, got: " + address);
    return zestor::Error::WrapPrefix("unable to validate Address", format);
  }
  return {};
}

zestor::Error ValidateServeOpts(const ServeOpts& opts) {
  zestor::Error problem = ValidateAddress(opts.Address);
  if (!problem && opts.ProtocolVersion != 0 && opts.ProtocolVersion != 5 &&
      opts.ProtocolVersion != 6) {
    problem = zestor::Error::New("ProtocolVersion, if set, must be 5 or 6");
  }
  if (problem) return zestor::Error::WrapPrefix("unable to validate ServeOpts", problem);
  return {};
}

}  // namespace providerserver
