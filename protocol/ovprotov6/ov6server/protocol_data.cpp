/*
 * Stores the raw values of a call as one file each, named by time, call, message and field. Both
 * public methods first ask Enabled, then pick an extension and hand the bytes to Write, which
 * builds the path, logs the attempt and calls WriteFile. Failures travel as text up to Write,
 * which logs them and returns normally, so callers learn nothing of them. The flag for the skip
 * notice is the one state that several writers may share.
 */
#include "protocol/ovprotov6/ov6server/protocol_data.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "common/text.h"
#include "protocol/internal/logging/keys.h"
#include "protocol/internal/logging/protocol_context.h"

namespace ov6server {
namespace {

namespace pl = protocol_logging;

// Used by each writer that was given no flag of its own, so those writers log the skip notice once
// between them.
std::atomic<bool> process_notice_logged{false};

std::string ErrnoText(std::string_view operation, const std::string& path, int error) {
  return std::string(operation) + " " + path + ": " + std::strerror(error);
}

// Writes all of `data` to `path` with permissions 0644, replacing any file of
// that name. Returns the failure's text, or empty.
std::string WriteFile(const std::string& path, std::string_view data) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return ErrnoText("open", path, errno);
  std::string failure;
  // The file creation mask must not narrow the permissions, and a replaced
  // file keeps its old ones unless they are set again.
  if (::fchmod(fd, 0644) != 0) failure = ErrnoText("chmod", path, errno);
  size_t written = 0;
  // A single write may take fewer bytes than asked, so the loop goes on from the offset reached.
  // Empty data skips the loop and leaves an empty file.
  while (failure.empty() && written < data.size()) {
    ssize_t n = ::write(fd, data.data() + written, data.size() - written);
    if (n < 0) {
      // The call was interrupted before it wrote anything, so the same range is tried again.
      if (errno == EINTR) continue;
      failure = ErrnoText("write", path, errno);
      break;
    }
    written += static_cast<size_t>(n);
  }
  // The descriptor is closed on failure too, but an earlier error is kept because it names the
  // first cause. A close error counts as a failure since some file systems report lost writes only
  // here.
  if (::close(fd) != 0 && failure.empty()) failure = ErrnoText("close", path, errno);
  return failure;
}

}  // namespace

ProtocolDataWriter::ProtocolDataWriter(std::string dir, Clock clock,
                                       std::atomic<bool>* notice_logged)
    : dir_(std::move(dir)),
      clock_(clock ? std::move(clock) : Clock([] { return std::chrono::system_clock::now(); })),
      notice_logged_(notice_logged ? notice_logged : &process_notice_logged) {}

bool ProtocolDataWriter::Enabled(const zestor::Context& ctx) const {
  if (!dir_.empty()) return true;
  // Reading and setting the flag is one atomic step, so of several concurrent calls just one sees
  // false and logs.
  if (!notice_logged_->exchange(true)) {
    pl::ProtocolTrace(ctx,
                      "Skipping protocol data file writing because no data directory is set. "
                      "Use the OV_LOG_SDK_PROTO_DATA_DIR environment variable to enable this "
                      "functionality.");
  }
  return false;
}

void ProtocolDataWriter::WriteDynamicValue(
    const zestor::Context& ctx, std::string_view rpc, std::string_view message,
    std::string_view field, const std::optional<ovprotov6::DynamicValue>& value) const {
  if (!Enabled(ctx)) return;
  // JSON wins when both encodings hold bytes. An encoding that is present but empty counts as
  // missing, so the msgpack branch is still tried.
  if (value && value->JSON && !value->JSON->empty()) {
    Write(ctx, rpc, message, field, "json", *value->JSON);
  } else if (value && value->MsgPack && !value->MsgPack->empty()) {
    Write(ctx, rpc, message, field, "msgpack", *value->MsgPack);
  } else {
    Write(ctx, rpc, message, field, "empty", "");
  }
}

void ProtocolDataWriter::WritePrivateData(const zestor::Context& ctx, std::string_view rpc,
                                          std::string_view message, std::string_view field,
                                          std::string_view data) const {
  if (!Enabled(ctx)) return;
  Write(ctx, rpc, message, field, data.empty() ? "empty" : "", data);
}

void ProtocolDataWriter::Write(const zestor::Context& ctx, std::string_view rpc,
                               std::string_view message, std::string_view field,
                               std::string_view extension, std::string_view data) const {
  int64_t millis =
      std::chrono::duration_cast<std::chrono::milliseconds>(clock_().time_since_epoch()).count();
  // With the clock at 42 ms, call "Rpc", message "Request", field "F" and extension "json", the
  // name becomes "42_Rpc_Request_F.json"; an empty extension leaves out the dot as well.
  std::string name = std::to_string(millis);
  name.append("_").append(rpc).append("_").append(message).append("_").append(field);
  if (!extension.empty()) name.append(".").append(extension);
  std::string path = dir_;
  // Needs a directory that is not empty, since back() on an empty string is undefined; both
  // callers make sure of it through Enabled.
  if (path.back() != '/') path += '/';
  path += name;

  // The path is set on a derived context, so records logged later with the caller's own context do
  // not carry it.
  zestor::Context file_ctx = pl::ProtocolSetField(ctx, pl::kKeyProtocolDataFile, path);
  pl::ProtocolTrace(file_ctx, "Writing protocol data file");
  std::string failure = WriteFile(path, data);
  if (!failure.empty()) {
    pl::ProtocolError(file_ctx, "Unable to write protocol data file", {pl::kKeyError, failure});
    return;
  }
  pl::ProtocolTrace(file_ctx, "Wrote protocol data file");
}

}  // namespace ov6server
