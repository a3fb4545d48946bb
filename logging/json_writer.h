// JSON numbers for log records; strings go through zestor::AppendJSONString.
#pragma once

#include <cstdint>
#include <string>

namespace logging {

void AppendJSONInt(std::string& out, int64_t value);
void AppendJSONUint(std::string& out, uint64_t value);

// Appends the shortest text that reads back as `value`: plain decimals for
// magnitudes in [1e-6, 1e21), exponent form otherwise. Returns false (and
// appends nothing) for NaN and infinities, which JSON cannot hold.
bool AppendJSONFloat(std::string& out, double value);

}  // namespace logging
