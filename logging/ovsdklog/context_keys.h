// The keys under which logging state is stored in a zestor::Context. The
// stored types: loggers as std::shared_ptr<logging::Logger>, structured-logger
// options as logging::LoggerOptions, logger configurations as LoggerOpts.
#pragma once

#include <cstring>
#include <string>
#include <string_view>

namespace ovsdklog {

inline constexpr std::string_view kSDKRootKey = "sdk";
inline constexpr std::string_view kSDKRootOptionsKey = "sdk-options";
inline constexpr std::string_view kSDKRootLoggerOptsKey = "sdk.ov-logger-opts";
inline constexpr std::string_view kProviderRootKey = "provider";
inline constexpr std::string_view kProviderRootOptionsKey = "provider-options";
inline constexpr std::string_view kProviderRootLoggerOptsKey = "provider.ov-logger-opts";
inline constexpr std::string_view kSinkKey = "";
inline constexpr std::string_view kSinkOptionsKey = "sink-options";

inline constexpr std::string_view kLoggerOptsSuffix = ".ov-logger-opts";

// "sdk.<subsystem>".
inline std::string SubsystemKey(std::string_view subsystem) {
  std::string key = "sdk.";
  key += subsystem;
  return key;
}

// "sdk.<subsystem>.ov-logger-opts".
inline std::string SubsystemLoggerOptsKey(std::string_view subsystem) {
  return SubsystemKey(subsystem) + std::string(kLoggerOptsSuffix);
}

// Builds a key in a caller's buffer without allocating; falls back to
// `spill` for very long subsystem names. For the per-record lookups.
class KeyBuffer {
 public:
  std::string_view Subsystem(std::string_view subsystem, bool logger_opts) {
    size_t size = 4 + subsystem.size() + (logger_opts ? kLoggerOptsSuffix.size() : 0);
    if (size > sizeof(buffer_)) {
      spill_ = logger_opts ? SubsystemLoggerOptsKey(subsystem) : SubsystemKey(subsystem);
      return spill_;
    }
    std::memcpy(buffer_, "sdk.", 4);
    std::memcpy(buffer_ + 4, subsystem.data(), subsystem.size());
    if (logger_opts) {
      std::memcpy(buffer_ + 4 + subsystem.size(), kLoggerOptsSuffix.data(),
                  kLoggerOptsSuffix.size());
    }
    return std::string_view(buffer_, size);
  }

 private:
  char buffer_[96];
  std::string spill_;
};

}  // namespace ovsdklog
