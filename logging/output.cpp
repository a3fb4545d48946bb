#include "logging/output.h"

#include <unistd.h>

#include <cstdlib>

#include "logging/batching_fd_output.h"

namespace logging {

zestor::Error FdOutput::Write(std::string_view bytes) {
  {
    std::unique_lock<std::mutex> lock(mu_);
    changed_.wait(lock, [this] { return !writing_; });
    writing_ = true;
  }
  const zestor::Error error = WriteAllToFd(fd_, bytes);
  DrainAndRelease();
  return error;
}

bool FdOutput::Claim(std::string_view record) {
  std::unique_lock<std::mutex> lock(mu_);
  // The writer leaves only with an empty queue, so a thread that finds no
  // writer has nothing older to write first.
  if (!writing_) {
    writing_ = true;
    return true;
  }
  changed_.wait(lock, [this] { return !writing_ || !queue_.full(); });
  if (!writing_) {
    writing_ = true;
    return true;
  }
  queue_.Append(record);
  return false;
}

void FdOutput::WriteClaimed(std::string_view record) {
  (void)WriteAllToFd(fd_, record);
  DrainAndRelease();
}

void FdOutput::DrainAndRelease() {
  std::unique_lock<std::mutex> lock(mu_);
  while (!queue_.empty()) queue_.WriteBatch(fd_, lock, changed_);
  writing_ = false;
  changed_.notify_all();
}

zestor::Error FdOutput::Flush() {
  std::unique_lock<std::mutex> lock(mu_);
  changed_.wait(lock, [this] { return !writing_ && queue_.empty(); });
  return {};
}

bool FdOutput::FlushWithin(std::chrono::milliseconds limit) {
  std::unique_lock<std::mutex> lock(mu_);
  return changed_.wait_for(lock, limit, [this] { return !writing_ && queue_.empty(); });
}

namespace {

// How long a record may wait for the sink's thread to write it with the rest
// of its batch.
constexpr std::chrono::microseconds kStderrBatchDelay{1000};

// Never destroyed: loggers of other static objects, and the exit handler
// below, may write to it until the process is gone.
const std::shared_ptr<BatchingFdOutput>& StderrSink() {
  static const auto* const output = [] {
    auto* sink = new std::shared_ptr<BatchingFdOutput>(
        std::make_shared<BatchingFdOutput>(STDERR_FILENO, kStderrBatchDelay));
    // However the process ends, through exit or a panic, queued records are
    // written first, unless the reader has stopped reading.
    std::atexit([] { FinishStderrAtStart(std::chrono::seconds(1)); });
    zestor::SetBeforePanic([] { FinishStderrAtStart(std::chrono::milliseconds(200)); });
    return sink;
  }();
  return *output;
}

}  // namespace

std::shared_ptr<Output> StderrAtStart() { return StderrSink(); }

void FinishStderrAtStart(std::chrono::milliseconds limit) { (void)StderrSink()->FlushWithin(limit); }

zestor::Error FileOutput::Write(std::string_view bytes) {
  if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size() ||
      std::fflush(file_) != 0) {
    return zestor::Error::New("write to stream failed");
  }
  return {};
}

zestor::Error FileOutput::Flush() {
  if (std::fflush(file_) != 0) return zestor::Error::New("flush of stream failed");
  return {};
}

int FileOutput::FileDescriptor() const { return ::fileno(file_); }

zestor::Error StreamOutput::Write(std::string_view bytes) {
  stream_->write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  stream_->flush();
  if (!*stream_) {
    stream_->clear();
    return zestor::Error::New("write to stream failed");
  }
  return {};
}

zestor::Error StreamOutput::Flush() {
  stream_->flush();
  if (!*stream_) {
    stream_->clear();
    return zestor::Error::New("flush of stream failed");
  }
  return {};
}

zestor::Error MemoryOutput::Write(std::string_view bytes) {
  std::lock_guard<std::mutex> lock(mu_);
  contents_.append(bytes);
  writes_.emplace_back(bytes);
  return {};
}

std::string MemoryOutput::Contents() const {
  std::lock_guard<std::mutex> lock(mu_);
  return contents_;
}

std::vector<std::string> MemoryOutput::Writes() const {
  std::lock_guard<std::mutex> lock(mu_);
  return writes_;
}

void MemoryOutput::Clear() {
  std::lock_guard<std::mutex> lock(mu_);
  contents_.clear();
  writes_.clear();
}

}  // namespace logging
