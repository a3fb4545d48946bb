/*
 * Stamps a message with the clock's time, completes the line and hands it to the sink in one call.
 */
#include "logging/processlog/process_logger.h"

#include <chrono>

#include "common/text.h"
#include "logging/output.h"

namespace logging {

ProcessLogger::ProcessLogger(Sink sink, LocalClock clock)
    : sink_(std::move(sink)), clock_(std::move(clock)) {}

std::tm ProcessLogger::SystemLocalTime() {
  std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  // localtime_r fills this local object, not a static buffer shared between threads.
  std::tm local{};
  localtime_r(&now, &local);
  return local;
}

void ProcessLogger::Print(std::string_view message) const {
  std::tm t = clock_();
  // tm_year counts from 1900 and tm_mon from 0, so 126 and 0 print as "2026/01".
  std::string line = zestor::Format("%04d/%02d/%02d %02d:%02d:%02d ", t.tm_year + 1900,
                                    t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
  line += message;
  // The prefix keeps the line non-empty, so back() is valid even for an empty message.
  if (line.back() != '\n') line += '\n';
  sink_(line);
}

const ProcessLogger& StandardProcessLogger() {
  // Never destroyed, so it still works during static destruction.
  static const ProcessLogger* const logger =
      new ProcessLogger([](std::string_view line) { (void)logging::StderrAtStart()->Write(line); });
  return *logger;
}

}  // namespace logging
