// The provider logger's name, derived from the provider address.
#pragma once

#include <string>
#include <string_view>

#include "logging/processlog/process_logger.h"

namespace protocol_logging {

// The type part of `address` (a provider source) with every "-" replaced by
// "_". When the address does not parse, "[ERROR] Error parsing provider name
// %q: %s" goes to `process_log` and the name is empty.
std::string ProviderLoggerName(std::string_view address, const logging::ProcessLogger& process_log =
                                                             logging::StandardProcessLogger());

}  // namespace protocol_logging
