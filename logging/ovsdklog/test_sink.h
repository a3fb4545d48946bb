// The test logging sink: when a test runs the provider in-process, every
// request context registers this sink and the root loggers become named
// sub-loggers of it, so the test controls where records go and at which level.
#pragma once

#include <memory>
#include <string>

#include "common/context.h"
#include "common/environment.h"
#include "logging/output.h"

namespace ovsdklog {

// The test that owns a sink.
class TestHandle {
 public:
  virtual ~TestHandle() = default;
  // The test's name, used in "OV_LOG_PATH_MASK" file names.
  virtual std::string Name() const = 0;
};

// What the sink reads from the process, injectable for tests.
struct TestSinkProcess {
  const zestor::Environment* environment = &zestor::ProcessEnvironment();
  // The standard error stream; null means the C standard error stream now.
  std::shared_ptr<logging::Output> standard_error;
};

// A context holding the test sink for `test` (under the empty key, with its
// options under "sink-options").
zestor::Context RegisterTestSink(const zestor::Context& ctx, const TestHandle& test,
                                 const TestSinkProcess& process = {});

}  // namespace ovsdklog
