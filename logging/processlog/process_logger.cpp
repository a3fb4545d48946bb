#include "logging/processlog/process_logger.h"

#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "common/text.h"

namespace logging {
namespace {

void WriteToDescriptor2(std::string_view line) {
  while (!line.empty()) {
    ssize_t n = ::write(2, line.data(), line.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return;  // nowhere left to report a failing standard error
    }
    line.remove_prefix(static_cast<size_t>(n));
  }
}

}  // namespace

ProcessLogger::ProcessLogger(Sink sink, LocalClock clock)
    : sink_(std::move(sink)), clock_(std::move(clock)) {}

std::tm ProcessLogger::SystemLocalTime() {
  std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm local{};
  localtime_r(&now, &local);
  return local;
}

void ProcessLogger::Print(std::string_view message) const {
  std::tm t = clock_();
  std::string line = zestor::Format("%04d/%02d/%02d %02d:%02d:%02d ", t.tm_year + 1900,
                                    t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
  line += message;
  if (line.back() != '\n') line += '\n';
  sink_(line);
}

const ProcessLogger& StandardProcessLogger() {
  static const ProcessLogger* const logger = new ProcessLogger(WriteToDescriptor2);
  return *logger;
}

}  // namespace logging
