// ResponseText: a response message in the protobuf text format, one field a
// line. The provider protocol's generated classes use the lite runtime and
// have no text form of their own, so those are read back through the
// descriptors that the build serializes for reflection.
#pragma once

#include <google/protobuf/message_lite.h>

#include <string>

#include "common/result.h"

namespace zestor::pinned {

zestor::Result<std::string> ResponseText(const google::protobuf::MessageLite& message);

}  // namespace zestor::pinned
