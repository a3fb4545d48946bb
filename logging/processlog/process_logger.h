// ProcessLogger: the plain process-level logger for messages that are not
// structured records (start-up failures, provider-name parse errors). Each
// message becomes one line prefixed with the local date and time,
// "YYYY/MM/DD HH:MM:SS ", written in a single write.
#pragma once

#include <ctime>
#include <functional>
#include <string>
#include <string_view>

namespace logging {

class ProcessLogger {
 public:
  // Receives each finished line (prefix, message, line end).
  using Sink = std::function<void(std::string_view line)>;
  // The current local time, broken down.
  using LocalClock = std::function<std::tm()>;

  explicit ProcessLogger(Sink sink, LocalClock clock = SystemLocalTime);

  // Writes `message` with the time prefix; a line end is added unless the
  // message already ends with one.
  void Print(std::string_view message) const;

  static std::tm SystemLocalTime();

 private:
  Sink sink_;
  LocalClock clock_;
};

// The logger on the standard error stream as it was at process start
// (descriptor 2, whatever the process's stream objects are switched to later).
const ProcessLogger& StandardProcessLogger();

}  // namespace logging
