// Provider source addresses ("[hostname/][namespace/]name"), parsed as far as
// the provider logger name needs: each part is checked and normalised, the
// type and namespace as internationalised domain labels (UTS #46).
#pragma once

#include <string>
#include <string_view>

#include "common/error.h"
#include "common/result.h"

namespace protocol_logging {

// The host of the public provider registry, used when a source names no host.
inline constexpr std::string_view kPublicRegistryHost = "registry.orvane.io";

struct ProviderSource {
  std::string hostname;    // normalised; kPublicRegistryHost when not given
  std::string namespace_;  // normalised; empty when not given
  std::string type;        // normalised (lower case)
};

// The error of a source that does not parse: a summary and a detail. Its
// message is "<summary>: <detail>".
class ProviderSourceError final : public zestor::ErrorNode {
 public:
  ProviderSourceError(std::string summary, std::string detail)
      : summary_(std::move(summary)), detail_(std::move(detail)) {}
  std::string Message() const override { return summary_ + ": " + detail_; }
  const std::string& summary() const { return summary_; }
  const std::string& detail() const { return detail_; }

 private:
  std::string summary_;
  std::string detail_;
};

zestor::Result<ProviderSource> ParseProviderSource(std::string_view source);

// Checks one type or namespace label and returns its normalised form.
// Errors: "must have at least one character", "dots are not allowed",
// "cannot use multiple consecutive dashes", "must contain only letters,
// digits, and dashes, and may not use leading or trailing dashes".
zestor::Result<std::string> ParseProviderPart(std::string_view part);

}  // namespace protocol_logging
