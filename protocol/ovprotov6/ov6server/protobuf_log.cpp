/*
 * Turns messages from a process-wide callback into structured log records. The callback has no
 * argument for user data, so the options and environment sit in a global slot behind a mutex: the
 * constructor fills it, the handler reads it and the destructor clears it. The slot is filled
 * before the handler is installed and cleared after the old handler is back.
 */
#include "protocol/ovprotov6/ov6server/protobuf_log.h"

#include <memory>
#include <mutex>

#include "common/context.h"
#include "common/error.h"
#include "protocol/internal/logging/protocol_context.h"

namespace ov6server {
namespace {

struct Route {
  ovsdklog::Options sdk_options;
  const zestor::Environment* environment;
};

// The live route, read by the handler on whatever task the runtime logs.
std::mutex& RouteMu() {
  // Allocated once and never freed, so a message logged while static objects are being destroyed
  // still finds a live mutex.
  static std::mutex* const mu = new std::mutex();
  return *mu;
}
std::shared_ptr<const Route>& CurrentRoute() {
  static auto* const route = new std::shared_ptr<const Route>();
  return *route;
}

void Handle(google::protobuf::LogLevel level, const char* filename, int line,
            const std::string& message) {
  std::shared_ptr<const Route> route;
  {
    std::lock_guard<std::mutex> lock(RouteMu());
    // The copy keeps the options alive if the route ends meanwhile, and lets the logging below run
    // without holding the lock.
    route = CurrentRoute();
  }
  // A call that began before the old handler came back can find the slot already cleared; its
  // message is dropped.
  if (!route) return;
  const zestor::Context ctx = protocol_logging::InitContext(
      zestor::Context(), route->sdk_options, route->sdk_options, *route->environment);
  const std::string source =
      std::string(filename != nullptr ? filename : "") + ":" + std::to_string(line);
  const logging::Arg fields[] = {"protobuf_message", message, "protobuf_source", source};
  protocol_logging::ProtocolLog(ctx, ProtobufRecordLevel(level), "Protocol Buffers runtime message",
                                fields);
}

}  // namespace

logging::Level ProtobufRecordLevel(google::protobuf::LogLevel level) {
  switch (level) {
    case google::protobuf::LOGLEVEL_INFO:
      return logging::Level::Debug;
    case google::protobuf::LOGLEVEL_WARNING:
      return logging::Level::Warn;
    default:
      return logging::Level::Error;
  }
}

ProtobufLogRoute::ProtobufLogRoute(ovsdklog::Options sdk_options,
                                   const zestor::Environment& environment) {
  {
    std::lock_guard<std::mutex> lock(RouteMu());
    if (CurrentRoute()) zestor::Panic("ov6server: a protobuf log route is already installed");
    CurrentRoute() = std::make_shared<const Route>(Route{std::move(sdk_options), &environment});
  }
  previous_ = google::protobuf::SetLogHandler(&Handle);
}

ProtobufLogRoute::~ProtobufLogRoute() {
  google::protobuf::SetLogHandler(previous_);
  std::lock_guard<std::mutex> lock(RouteMu());
  CurrentRoute().reset();
}

}  // namespace ov6server
