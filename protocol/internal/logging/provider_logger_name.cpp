/*
 * Turns a provider address into a logger name by parsing the whole address and keeping its type,
 * so a bad hostname or namespace also empties the name; a type `big-cloud-kit` gives
 * `big_cloud_kit`.
 */
#include "protocol/internal/logging/provider_logger_name.h"

#include <algorithm>

#include "common/text.h"
#include "protocol/internal/logging/provider_source.h"

namespace protocol_logging {

std::string ProviderLoggerName(std::string_view address,
                               const logging::ProcessLogger& process_log) {
  zestor::Result<ProviderSource> source = ParseProviderSource(address);
  if (!source.ok()) {
    process_log.Print("[ERROR] Error parsing provider name " + zestor::Quote(address) + ": " +
                      source.error().Message());
    return "";
  }
  std::string name = source->type;
  std::replace(name.begin(), name.end(), '-', '_');
  return name;
}

}  // namespace protocol_logging
