// ProtobufLogRoute: while it lives, the protobuf runtime's own log messages
// (for one, its refusal of a request whose text field is not UTF-8) become
// records of the "proto" subsystem. Left alone, the runtime prints plain
// lines through the program's standard error handle, and those would reach
// the host among the JSON records.
//
// The runtime has one handler per process: at most one route may live at a
// time. Destroying the route puts the previous handler back.
#pragma once

#include <google/protobuf/stubs/logging.h>

#include <string>

#include "common/environment.h"
#include "logging/level.h"
#include "logging/ovsdklog/logger_opts.h"

namespace ov6server {

// The level of the record for a runtime message of `level`: info becomes
// debug, warning warn, anything more severe error.
logging::Level ProtobufRecordLevel(google::protobuf::LogLevel level);

class ProtobufLogRoute {
 public:
  // Records go to SDK loggers made from `sdk_options`, with levels read from
  // `environment`, which must outlive the route.
  explicit ProtobufLogRoute(ovsdklog::Options sdk_options,
                            const zestor::Environment& environment = zestor::ProcessEnvironment());
  ~ProtobufLogRoute();
  ProtobufLogRoute(const ProtobufLogRoute&) = delete;
  ProtobufLogRoute& operator=(const ProtobufLogRoute&) = delete;

 private:
  google::protobuf::LogHandler* previous_;
};

}  // namespace ov6server
