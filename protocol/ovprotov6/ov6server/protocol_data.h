// Protocol data files: copies of the values in requests and responses,
// written to a directory for debugging the host's traffic. Writing never
// fails a call: problems are logged and the call goes on.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "common/context.h"
#include "protocol/ovprotov6/dynamic_value.h"

namespace ov6server {

class ProtocolDataWriter {
 public:
  using Clock = std::function<std::chrono::system_clock::time_point()>;

  // `dir` empty disables writing; the first attempt then logs the skip
  // notice once per `notice_logged` flag (null: the flag of the process).
  // `clock` null means the system clock.
  ProtocolDataWriter(std::string dir, Clock clock = nullptr,
                     std::atomic<bool>* notice_logged = nullptr);

  // A DynamicValue field: extension "json", "msgpack" or "empty" (absent
  // values and values without bytes).
  void WriteDynamicValue(const zestor::Context& ctx, std::string_view rpc, std::string_view message,
                         std::string_view field,
                         const std::optional<ovprotov6::DynamicValue>& value) const;
  // Opaque private bytes: no extension, or "empty" without bytes.
  void WritePrivateData(const zestor::Context& ctx, std::string_view rpc, std::string_view message,
                        std::string_view field, std::string_view data) const;

  const std::string& dir() const { return dir_; }

 private:
  // False (after the notice) when writing is disabled.
  bool Enabled(const zestor::Context& ctx) const;
  void Write(const zestor::Context& ctx, std::string_view rpc, std::string_view message,
             std::string_view field, std::string_view extension, std::string_view data) const;

  std::string dir_;
  Clock clock_;
  std::atomic<bool>* notice_logged_;
};

}  // namespace ov6server
