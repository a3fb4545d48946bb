/*
 * Carries out the plug-in's side of the opening exchange with its host: it checks the cookie in
 * the environment, settles which application version and protocol to serve, and formats the line
 * that announces the result. NegotiateProtocol gets the host's list through HostProtocolVersions,
 * which reads each entry with ParseVersion, and it writes into the ServeConfig it is given.
 * Nothing is kept between calls; the environment and the output for messages come from the caller.
 */
#include "plugin/handshake.h"

#include <algorithm>
#include <charconv>
#include <functional>
#include <limits>
#include <optional>

#include "common/text.h"

namespace zestor::plugin {
namespace {

// A decimal integer with an optional sign, as the host writes versions.
std::optional<int> ParseVersion(std::string_view text) {
  std::string_view digits = text;
  bool negative = false;
  if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
    negative = digits.front() == '-';
    digits.remove_prefix(1);
  }
  // from_chars takes a leading minus itself, so a second sign is refused here; otherwise "--6"
  // would be read as -6 and then negated to 6.
  if (digits.empty() || digits.front() == '+' || digits.front() == '-') return std::nullopt;
  long long value = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // The end test rejects trailing characters, such as the space in "6 "; a number too large even
  // for long long sets ec instead.
  if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  if (negative) value = -value;
  // Parsing into the wider type lets 99999999999 be read in full and refused here rather than
  // narrowed to a wrong int.
  if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) {
    return std::nullopt;
  }
  return static_cast<int>(value);
}

bool IsGRPCPlugin(const PluginSet& plugins) {
  // The first plug-in in name order stands for the whole set, and an empty set counts as not gRPC.
  return !plugins.empty() && dynamic_cast<GRPCPlugin*>(plugins.begin()->second.get()) != nullptr;
}

}  // namespace

bool CheckMagicCookie(const HandshakeConfig& config, const zestor::Environment& env,
                      logging::Output& stderr_out) {
  if (config.MagicCookieKey.empty() || config.MagicCookieValue.empty()) {
    (void)stderr_out.Write(kMisconfiguredCookieMessage);
    return false;
  }
  // A missing variable reads as empty, which cannot match because the configured value is known to
  // be non-empty by now.
  if (env.Get(config.MagicCookieKey).value_or("") != config.MagicCookieValue) {
    (void)stderr_out.Write(kNotAPluginMessage);
    return false;
  }
  return true;
}

std::vector<int> HostProtocolVersions(const zestor::Environment& env, logging::Output& stderr_out) {
  std::vector<int> versions;
  const std::string list = env.Get("PLUGIN_PROTOCOL_VERSIONS").value_or("");
  // Without this return an empty list would pass through the loop as one empty entry and be
  // reported as invalid.
  if (list.empty()) return versions;
  size_t start = 0;
  for (;;) {
    size_t comma = list.find(',', start);
    std::string_view part(list.data() + start,
                          (comma == std::string::npos ? list.size() : comma) - start);
    if (std::optional<int> version = ParseVersion(part)) {
      versions.push_back(*version);
    } else {
      (void)stderr_out.Write("server sent invalid plugin version " + zestor::Quote(part));
    }
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  std::sort(versions.begin(), versions.end(), std::greater<int>());
  return versions;
}

NegotiatedProtocol NegotiateProtocol(ServeConfig& config, const zestor::Environment& env,
                                     logging::Output& stderr_out) {
  const std::vector<int> host_versions = HostProtocolVersions(env, stderr_out);
  if (!config.VersionedPlugins) config.VersionedPlugins.emplace();
  // Plugins replaces a set already stored under the same version number.
  if (!config.Plugins.empty()) {
    (*config.VersionedPlugins)[static_cast<int>(config.HandshakeConfig.ProtocolVersion)] =
        config.Plugins;
  }
  NegotiatedProtocol chosen;
  // Highest version first: the first one the host also lists wins, else the
  // last (lowest) one examined stays chosen.
  for (auto it = config.VersionedPlugins->rbegin(); it != config.VersionedPlugins->rend(); ++it) {
    // With sets 4, 5 and 6 and a host list of "5,3", version 6 is stored first, then 5 overwrites
    // it and ends the loop.
    chosen.version = it->first;
    chosen.plugins = it->second;
    chosen.protocol =
        config.GRPCServer && IsGRPCPlugin(it->second) ? kProtocolGRPC : kProtocolNetRPC;
    if (std::find(host_versions.begin(), host_versions.end(), it->first) != host_versions.end()) {
      break;
    }
  }
  return chosen;
}

std::string HandshakeLine(int version, const std::string& network, const std::string& address,
                          const std::string& protocol, const std::string& server_cert,
                          bool multiplex_field) {
  std::string line =
      zestor::Format("%d|%d|%s|%s|%s|%s", kCoreProtocolVersion, version, network.c_str(),
                     address.c_str(), protocol.c_str(), server_cert.c_str());
  // The certificate field is written even when empty, so the flag is still the seventh field and
  // the line then ends in "||true".
  if (multiplex_field) line += "|true";
  line += "\n";
  return line;
}

bool ParseBoolOrFalse(const std::string& text) {
  return text == "1" || text == "t" || text == "T" || text == "TRUE" || text == "true" ||
         text == "True";
}

}  // namespace zestor::plugin
