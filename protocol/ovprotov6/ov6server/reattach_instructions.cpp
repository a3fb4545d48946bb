/*
 * Two steps turn a running plug-in's settings into pasteable text: ReattachString writes them as
 * compact JSON, and ReattachInstructions quotes that JSON for a POSIX shell. The second step
 * expects the first one's output and does not parse it.
 */
#include "protocol/ovprotov6/ov6server/reattach_instructions.h"

#include "common/json_string.h"
#include "common/text.h"
#include "logging/json_writer.h"

namespace ov6server {

zestor::Result<std::string> ReattachString(std::string_view provider_name,
                                           const reattachConfig& config) {
  std::string out = "{";
  zestor::AppendJSONString(out, provider_name, zestor::HtmlEscaping::kEscape);
  out += ":{\"Protocol\":";
  zestor::AppendJSONString(out, config.Protocol, zestor::HtmlEscaping::kEscape);
  out += ",\"ProtocolVersion\":";
  logging::AppendJSONInt(out, config.ProtocolVersion);
  out += ",\"Pid\":";
  logging::AppendJSONInt(out, config.Pid);
  out += ",\"Test\":";
  out += config.Test ? "true" : "false";
  out += ",\"Addr\":{\"Network\":";
  zestor::AppendJSONString(out, config.Addr.Network, zestor::HtmlEscaping::kEscape);
  out += ",\"String\":";
  zestor::AppendJSONString(out, config.Addr.String, zestor::HtmlEscaping::kEscape);
  out += "}}}";
  return out;
}

std::string ReattachInstructions(std::string_view reattach_json) {
  std::string quoted;
  quoted.reserve(reattach_json.size());
  // A single-quoted shell string cannot contain a single quote, so each one closes the string,
  // adds a double-quoted quote and reopens it: it's becomes it'"'"'s, five characters for one.
  for (char c : reattach_json) {
    if (c == '\'') {
      quoted += "'\"'\"'";
    } else {
      quoted += c;
    }
  }
  std::string out = zestor::Format(
      "Provider started. To attach Orvane CLI, set the %s environment variable with the "
      "following:\n\n",
      kReattachProvidersVariable);
  out += "\t";
  out += kReattachProvidersVariable;
  out += "='" + quoted + "'\n";
  out += "\n";
  return out;
}

}  // namespace ov6server
