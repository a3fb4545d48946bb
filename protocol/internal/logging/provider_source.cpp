/*
 * Splits a source at its slashes, then checks and normalises the parts from the right: type,
 * namespace, hostname. The first failure ends the parse, so a source with several bad parts
 * reports one of them. Apart from the legacy namespace "-", names pass through ICU's UTS #46
 * mapping before they are stored, and the closing rules on that namespace and on type prefixes
 * compare the mapped forms. Checks of single parts return plain errors, whose text the source
 * parser wraps in a ProviderSourceError.
 */
#include "protocol/internal/logging/provider_source.h"

#include <unicode/uidna.h>

#include <memory>
#include <vector>

#include "common/text.h"

namespace protocol_logging {
namespace {

constexpr std::string_view kRedundantPrefix = "orvane-";
// Begins with kRedundantPrefix, so one test for the shorter prefix catches both. Both must stay
// lower case, because they are compared with mapped types.
constexpr std::string_view kRepositoryPrefix = "orvane-provider-";

// Opens the ICU handle on first use; the static initialiser runs once even with concurrent
// callers, and the handle is kept for the life of the process. The STD3 option is what refuses
// characters such as "_" and the space.
const UIDNA* Uts46() {
  static const UIDNA* const idna = [] {
    UErrorCode status = U_ZERO_ERROR;
    UIDNA* opened = uidna_openUTS46(UIDNA_USE_STD3_RULES | UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ |
                                        UIDNA_NONTRANSITIONAL_TO_UNICODE,
                                    &status);
    if (U_FAILURE(status)) zestor::Panic("cannot open the UTS #46 mapping");
    return opened;
  }();
  return idna;
}

// Chooses the ICU call: a label may hold no dot, while a name is split at its dots and each label
// is checked.
enum class Kind { kLabel, kName };

// The UTS #46 lookup form (mapped, lower-cased, validated) of a label or a
// whole domain name; nullopt when mapping or validation reports an error.
std::optional<std::string> MapIdna(std::string_view text, Kind kind) {
  // The limit also keeps the int32_t casts below in range and the first buffer at 1024 * 4 + 16 =
  // 4112 bytes or less.
  if (text.size() > 1024) return std::nullopt;  // far beyond any valid name
  std::string out(text.size() * 4 + 16, '\0');
  for (int attempt = 0; attempt < 2; ++attempt) {
    UErrorCode status = U_ZERO_ERROR;
    UIDNAInfo info = UIDNA_INFO_INITIALIZER;
    auto fn = kind == Kind::kLabel ? uidna_labelToUnicodeUTF8 : uidna_nameToUnicodeUTF8;
    int32_t length = fn(Uts46(), text.data(), static_cast<int32_t>(text.size()), out.data(),
                        static_cast<int32_t>(out.size()), &info, &status);
    // On overflow ICU returns the length it needs, so the second attempt runs with a buffer of
    // that size plus one. A second overflow ends the loop and counts as a failure.
    if (status == U_BUFFER_OVERFLOW_ERROR) {
      out.assign(static_cast<size_t>(length) + 1, '\0');
      continue;
    }
    // ICU reports an invalid name in info.errors while status still says success, so both must be
    // tested.
    if (U_FAILURE(status) || info.errors != 0) return std::nullopt;
    out.resize(static_cast<size_t>(length));
    return out;
  }
  return std::nullopt;
}

// Builds the node as a ProviderSourceError, so callers can get the summary and detail back with
// As<ProviderSourceError>().
zestor::Error SourceError(std::string summary, std::string detail) {
  return zestor::Error(
      std::make_shared<ProviderSourceError>(std::move(summary), std::move(detail)));
}

// Keeps empty pieces, so "acme/" gives "acme" and "", and "" gives one empty part; the result
// therefore has at least one element. The parts are views into `text`, which must outlive them.
std::vector<std::string_view> SplitSlashes(std::string_view text) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (;;) {
    size_t slash = text.find('/', start);
    if (slash == std::string_view::npos) {
      parts.push_back(text.substr(start));
      return parts;
    }
    parts.push_back(text.substr(start, slash - start));
    start = slash + 1;
  }
}

// Normalises "host" or "host:port" for comparison.
zestor::Result<std::string> NormalizeHostname(std::string_view given) {
  std::string_view host = given;
  std::string_view port;
  size_t colon = given.rfind(':');
  if (colon != std::string_view::npos) {
    host = given.substr(0, colon);
    port = given.substr(colon + 1);
    // These tests must come before std::stoi, which throws on an empty or non-numeric string and
    // on a value out of range. "host:" fails here for its empty port; "65535" passes and "65536"
    // does not.
    bool digits = !port.empty() && port.size() <= 5;
    for (char c : port) digits = digits && c >= '0' && c <= '9';
    if (!digits || std::stoi(std::string(port)) == 0 || std::stoi(std::string(port)) > 65535) {
      return zestor::Error::New("invalid port number");
    }
  }
  // Reached with an empty host by input such as ":8443", whose port is valid.
  if (host.empty()) return zestor::Error::New("hostname is empty");
  std::optional<std::string> mapped = MapIdna(host, Kind::kName);
  if (!mapped) {
    return zestor::Error::New("hostname contains characters that are not valid in a domain name");
  }
  std::string normalized = *mapped;
  // The port skips the mapping and is put back as given: "Example.COM:8443" becomes
  // "example.com:8443".
  if (!port.empty()) {
    normalized += ':';
    normalized += port;
  }
  return normalized;
}

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// Folds `text` alone, so `lower_prefix` must already be lower case. Bytes outside A-Z are compared
// unchanged.
bool StartsWithIgnoringAsciiCase(std::string_view text, std::string_view lower_prefix) {
  if (text.size() < lower_prefix.size()) return false;
  for (size_t i = 0; i < lower_prefix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != lower_prefix[i]) return false;
  }
  return true;
}

}  // namespace

// The dot and dash tests on the raw text give specific messages, and the first match wins:
// "a.b--c" is reported for its dot. Leading or trailing dashes are left to the mapping, which
// refuses them under the general message.
zestor::Result<std::string> ParseProviderPart(std::string_view part) {
  if (part.empty()) return zestor::Error::New("must have at least one character");
  if (part.find('.') != std::string_view::npos) return zestor::Error::New("dots are not allowed");
  if (part.find("--") != std::string_view::npos) {
    return zestor::Error::New("cannot use multiple consecutive dashes");
  }
  std::optional<std::string> mapped = MapIdna(part, Kind::kLabel);
  // Mapping can turn other characters into "." or "-" (full-width forms, for
  // instance); the result must pass the same checks as the given text.
  if (!mapped || mapped->empty() || mapped->find('.') != std::string::npos ||
      mapped->find("--") != std::string::npos) {
    return zestor::Error::New(
        "must contain only letters, digits, and dashes, and may not use leading or trailing "
        "dashes");
  }
  return *mapped;
}

zestor::Result<ProviderSource> ParseProviderSource(std::string_view source) {
  std::vector<std::string_view> parts = SplitSlashes(source);
  bool shape_ok = parts.size() <= 3;
  for (std::string_view part : parts) shape_ok = shape_ok && !part.empty();
  if (!shape_ok) {
    return SourceError("Invalid provider source string",
                       "The \"source\" attribute must be in the format "
                       "\"[hostname/][namespace/]name\"");
  }

  ProviderSource result;
  result.hostname = std::string(kPublicRegistryHost);

  // The type is the last part however many there are; SplitSlashes never returns an empty vector,
  // so back() is valid.
  std::string_view given_type = parts.back();
  zestor::Result<std::string> type = ParseProviderPart(given_type);
  if (!type.ok()) {
    return SourceError(
        "Invalid provider type",
        zestor::Format("Invalid provider type %s in source %s: %s\"",
                       zestor::Quote(given_type).c_str(), zestor::Quote(source).c_str(),
                       type.error().Message().c_str()));
  }
  result.type = *type;

  if (parts.size() >= 2) {
    std::string_view given_namespace = parts[parts.size() - 2];
    // A lone "-" would fail ParseProviderPart as a leading dash, so it is accepted here before
    // that call.
    if (given_namespace == "-") {
      result.namespace_ = "-";
    } else {
      zestor::Result<std::string> ns = ParseProviderPart(given_namespace);
      if (!ns.ok()) {
        return SourceError(
            "Invalid provider namespace",
            zestor::Format("Invalid provider namespace %s in source %s: %s\"",
                           zestor::Quote(given_namespace).c_str(), zestor::Quote(source).c_str(),
                           ns.error().Message().c_str()));
      }
      result.namespace_ = *ns;
    }
  }

  if (parts.size() == 3) {
    zestor::Result<std::string> host = NormalizeHostname(parts[0]);
    if (!host.ok()) {
      return SourceError(
          "Invalid provider source hostname",
          zestor::Format("Invalid provider source hostname namespace %s in source %s: %s\"",
                         zestor::Quote(parts[0]).c_str(), zestor::Quote(source).c_str(),
                         host.error().Message().c_str()));
    }
    result.hostname = *host;
  }

  // Must wait for the normalised hostname: "Registry.Orvane.IO/-/legacy" is accepted because its
  // host has been lower-cased by now.
  if (result.namespace_ == "-" && result.hostname != kPublicRegistryHost) {
    return SourceError("Invalid provider namespace",
                       "The legacy provider namespace \"-\" can be used only with hostname " +
                           std::string(kPublicRegistryHost) + ".");
  }

  if (StartsWith(result.type, kRedundantPrefix)) {
    // The conditional keeps substr in range when the type is shorter than the 16-byte repository
    // prefix: "orvane-zestor" gives an empty `rest`, "orvane-provider-zestor" gives "zestor".
    std::string rest =
        result.type.substr(kRepositoryPrefix.size() <= result.type.size() ? kRepositoryPrefix.size()
                                                                          : result.type.size());
    if (StartsWith(result.type, kRepositoryPrefix) && ParseProviderPart(rest).ok()) {
      // The source as given, with the prefix taken off its type part.
      std::string suggested(source.substr(0, source.size() - given_type.size()));
      // When the given text spells the prefix in ASCII, cutting the same number of bytes keeps the
      // user's spelling: "acme/Orvane-Provider-Zestor" suggests "acme/Zestor". When the prefix
      // appears only after mapping, as with full-width letters, byte offsets in the given text
      // don't match, so the mapped `rest` is used.
      suggested += StartsWithIgnoringAsciiCase(given_type, kRepositoryPrefix)
                       ? std::string(given_type.substr(kRepositoryPrefix.size()))
                       : rest;
      return SourceError(
          "Invalid provider type",
          zestor::Format(
              "Provider source %s has a type with the prefix %s, which isn't valid. Although "
              "that prefix is often used in the names of version control repositories for "
              "Orvane providers, provider source strings should not include it.\n\nDid you "
              "mean %s?",
              zestor::Quote(source).c_str(), zestor::Quote(kRepositoryPrefix).c_str(),
              zestor::Quote(suggested).c_str()));
    }
    return SourceError(
        "Invalid provider type",
        zestor::Format("Provider source %s has a type with the prefix %s, which isn't allowed "
                       "because it would be redundant to name a Orvane provider with that "
                       "prefix. If you are the author of this provider, rename it to not "
                       "include the prefix.",
                       zestor::Quote(source).c_str(), zestor::Quote(kRedundantPrefix).c_str()));
  }
  return result;
}

}  // namespace protocol_logging
