// Fuzzes the provider source parser that names the provider logger. A source
// that parses must come back unchanged from its own normalised form (UTS #46
// mapping is idempotent), and must hold no part the rules refuse; a source
// that does not parse must fail with one of the parser's summaries. The
// logger name is the type with "-" written as "_", or empty with exactly one
// process-log line when the source is refused.
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

#include "common/text.h"
#include "logging/processlog/process_logger.h"
#include "protocol/internal/logging/provider_logger_name.h"
#include "protocol/internal/logging/provider_source.h"

namespace {

using protocol_logging::ProviderSource;

bool KnownSummary(const std::string& summary) {
  return summary == "Invalid provider source string" || summary == "Invalid provider type" ||
         summary == "Invalid provider namespace" || summary == "Invalid provider source hostname";
}

// A normalised type or namespace label: what the rules allow, unchanged when
// checked again.
bool CleanPart(const std::string& part) {
  if (part.empty() || part.find('.') != std::string::npos ||
      part.find("--") != std::string::npos || part.find('/') != std::string::npos) {
    return false;
  }
  const zestor::Result<std::string> again = protocol_logging::ParseProviderPart(part);
  return again.ok() && *again == part;
}

void CheckLoggerName(std::string_view address, const zestor::Result<ProviderSource>& source) {
  int lines = 0;
  std::string line;
  const logging::ProcessLogger log(
      [&](std::string_view text) {
        ++lines;
        line = std::string(text);
      },
      [] { return std::tm{}; });
  const std::string name = protocol_logging::ProviderLoggerName(address, log);
  if (!source.ok()) {
    const std::string want =
        "[ERROR] Error parsing provider name " + zestor::Quote(address) + ": ";
    if (!name.empty() || lines != 1 || line.find(want) == std::string::npos) __builtin_trap();
    return;
  }
  std::string want = source->type;
  for (char& c : want) c = c == '-' ? '_' : c;
  if (lines != 0 || name != want) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const zestor::Result<ProviderSource> source = protocol_logging::ParseProviderSource(text);
  CheckLoggerName(text, source);
  if (!source.ok()) {
    const auto* error = source.error().As<protocol_logging::ProviderSourceError>();
    if (error == nullptr || !KnownSummary(error->summary()) || error->detail().empty()) {
      __builtin_trap();
    }
    return 0;
  }

  size_t slashes = 0;
  for (const char c : text) slashes += c == '/';
  if (slashes > 2) __builtin_trap();
  if (!CleanPart(source->type) || source->type.rfind("orvane-", 0) == 0) __builtin_trap();
  if (slashes == 0 && !source->namespace_.empty()) __builtin_trap();
  if (slashes > 0 && source->namespace_ != "-" && !CleanPart(source->namespace_)) __builtin_trap();
  if (source->namespace_ == "-" && source->hostname != protocol_logging::kPublicRegistryHost) {
    __builtin_trap();
  }
  if (slashes < 2 && source->hostname != protocol_logging::kPublicRegistryHost) __builtin_trap();

  // The normalised form parses to itself.
  std::string normalised = source->type;
  if (slashes >= 1) normalised = source->namespace_ + "/" + normalised;
  if (slashes == 2) normalised = source->hostname + "/" + normalised;
  const zestor::Result<ProviderSource> again = protocol_logging::ParseProviderSource(normalised);
  if (!again.ok() || again->type != source->type || again->namespace_ != source->namespace_ ||
      again->hostname != source->hostname) {
    __builtin_trap();
  }
  return 0;
}
