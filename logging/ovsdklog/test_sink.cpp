/*
 * Builds one test's logger from environment variables and returns a context that holds it together
 * with its options. The destination is settled first: a path is picked from three variables and
 * opened for appending, with standard error as the fallback. Level and format come next, from
 * OV_LOG unless the acceptance path is set, which forces trace. The variables are read anew on
 * each registration, so a change affects the next sink and not those already built. One
 * process-wide flag is shared between calls and limits the invalid-level warning to one.
 */
#include "logging/ovsdklog/test_sink.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

#include "common/text.h"
#include "logging/logger.h"
#include "logging/ovsdklog/context_keys.h"

namespace ovsdklog {
namespace {

// A file the sink opened itself; closed with the last logger using it.
class OwnedFileOutput final : public logging::Output {
 public:
  explicit OwnedFileOutput(int fd) : fd_(fd), writer_(fd) {}
  // Runs when the last shared_ptr to this output goes, so the descriptor must have no other owner
  // that closes it.
  ~OwnedFileOutput() override { ::close(fd_); }
  zestor::Error Write(std::string_view bytes) override { return writer_.Write(bytes); }
  int FileDescriptor() const override { return fd_; }

 private:
  int fd_;
  logging::FdOutput writer_;
};

// Unset and empty variables look alike to the callers: OV_LOG_PATH set to "" means no file.
std::string NonEmpty(const zestor::Environment& env, std::string_view name) {
  return env.Get(name).value_or("");
}

// The mask filled with the test's name, as a single "%s" would be.
std::string FillMask(std::string_view mask, const std::string& test_name) {
  std::string out;
  bool filled = false;
  for (size_t i = 0; i < mask.size(); ++i) {
    if (mask[i] == '%' && i + 1 < mask.size()) {
      if (mask[i + 1] == '%') {
        out += '%';
        ++i;
        continue;
      }
      // Just the first "%s" takes the name; a later one, or a "%" before another character, is
      // copied as it stands. With the name "T", "%s-%%-%s" becomes "T-%-%s".
      if (mask[i + 1] == 's' && !filled) {
        out += test_name;
        filled = true;
        ++i;
        continue;
      }
    }
    out += mask[i];
  }
  return out;
}

std::string Upper(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

// Set with exchange(), which returns the former value, so a single caller sees false and warns
// even if tests register sinks in parallel.
std::atomic<bool> invalid_level_reported{false};

}  // namespace

zestor::Context RegisterTestSink(const zestor::Context& ctx, const TestHandle& test,
                                 const TestSinkProcess& process) {
  const zestor::Environment& env = *process.environment;
  std::shared_ptr<logging::Output> standard_error =
      process.standard_error ? process.standard_error
                             : std::make_shared<logging::FileOutput>(stderr);

  std::string path;
  std::string mask = NonEmpty(env, "OV_LOG_PATH_MASK");
  std::string acceptance_path = NonEmpty(env, "OV_ACC_LOG_PATH");
  if (!mask.empty()) {
    std::string name = test.Name();
    std::string safe_name;
    // A "/" left in the name would make the open look for a directory: "TestA/sub" has to become
    // the plain file name "TestA__sub".
    for (char c : name) {
      if (c == '/') {
        safe_name += "__";
      } else {
        safe_name += c;
      }
    }
    path = FillMask(mask, safe_name);
  } else if (!acceptance_path.empty()) {
    path = acceptance_path;
  } else {
    path = NonEmpty(env, "OV_LOG_PATH");
  }

  std::shared_ptr<logging::Output> output = standard_error;
  if (!path.empty()) {
    // O_APPEND lets successive sinks on one path add to the file instead of overwriting each
    // other; O_CLOEXEC keeps the descriptor out of programs started by exec.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    if (fd < 0) {
      std::string error = "open " + path + ": " + std::strerror(errno);
      (void)standard_error->Write("Error opening log file: " + error + "\n");
    } else {
      output = std::make_shared<OwnedFileOutput>(fd);
    }
  }

  // Off also remains the result when OV_LOG holds an unknown level, since that branch just warns.
  logging::Level level = logging::Level::Off;
  bool json = false;
  if (!acceptance_path.empty()) {
    level = logging::Level::Trace;
  } else {
    std::string raw = NonEmpty(env, "OV_LOG");
    std::string wanted = Upper(raw);
    if (wanted.empty()) {
      level = logging::Level::Off;
    } else if (wanted == "JSON") {
      level = logging::Level::Trace;
      json = true;
    } else if (wanted == "TRACE" || wanted == "DEBUG" || wanted == "INFO" || wanted == "WARN" ||
               wanted == "ERROR" || wanted == "OFF") {
      level = logging::LevelFromString(wanted);
    } else if (!invalid_level_reported.exchange(true)) {
      (void)standard_error->Write(
          "[WARN] Invalid log level: " + zestor::Quote(raw) +
          ". Defaulting to level: OFF. Valid levels are: [TRACE DEBUG INFO WARN ERROR OFF]\n");
    }
  }

  logging::LoggerOptions options;
  options.Level = level;
  options.Output = output;
  options.Mutex = std::make_shared<std::mutex>();
  options.IndependentLevels = true;
  options.JSONFormat = json;
  std::shared_ptr<logging::Logger> sink = logging::NewLogger(options);
  return ctx.WithValues(
      {{std::string(kSinkKey), std::move(sink)}, {std::string(kSinkOptionsKey), options}});
}

}  // namespace ovsdklog
