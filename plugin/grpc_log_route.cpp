/*
 * Passes gRPC's log messages to the current logger, or to standard error while there is none. The
 * gRPC callback carries no context pointer, so the logger is kept in a global guarded by route_mu.
 * The constructor sets that global and the destructor clears it, but the callback stays installed.
 */
#include "plugin/grpc_log_route.h"

#include <grpc/support/log.h>

#include <mutex>
#include <string>

namespace zestor::plugin {
namespace {

std::mutex route_mu;
// Never deleted, so gRPC threads that log during exit still find it.
std::shared_ptr<logging::Logger>* current_logger = new std::shared_ptr<logging::Logger>();

void RouteGRPCLog(gpr_log_func_args* args) {
  std::shared_ptr<logging::Logger> logger;
  {
    std::lock_guard<std::mutex> lock(route_mu);
    // The copy keeps the logger alive if the route ends meanwhile, and lets logging run outside
    // the lock.
    logger = *current_logger;
  }
  const char* message = args->message != nullptr ? args->message : "";
  const char* file = args->file != nullptr ? args->file : "";
  if (!logger) {
    const char* tag = args->severity == GPR_LOG_SEVERITY_ERROR  ? "E"
                      : args->severity == GPR_LOG_SEVERITY_INFO ? "I"
                                                                : "D";
    (void)logging::StderrAtStart()->Write(std::string(tag) + " " + file + ":" +
                                          std::to_string(args->line) + "] " + message + "\n");
    return;
  }
  const logging::Level level = args->severity == GPR_LOG_SEVERITY_ERROR  ? logging::Level::Error
                               : args->severity == GPR_LOG_SEVERITY_INFO ? logging::Level::Info
                                                                         : logging::Level::Debug;
  logger->Log(level, "grpc library message",
              {"grpc_message", message, "grpc_file", file, "grpc_line", args->line});
}

}  // namespace

GRPCLogRoute::GRPCLogRoute(std::shared_ptr<logging::Logger> logger) : logger_(std::move(logger)) {
  gpr_set_log_function(RouteGRPCLog);
  std::lock_guard<std::mutex> lock(route_mu);
  *current_logger = logger_;
}

GRPCLogRoute::~GRPCLogRoute() {
  std::lock_guard<std::mutex> lock(route_mu);
  // If route B has replaced A, destroying A leaves B's logger in place.
  if (*current_logger == logger_) current_logger->reset();
}

}  // namespace zestor::plugin
