#pragma once

#include <string_view>

namespace plugin {

// The serialized google.protobuf.FileDescriptorSet of
// "internal/plugin/grpc_broker.proto", "internal/plugin/grpc_controller.proto"
// and "internal/plugin/grpc_stdio.proto" with the files they import,
// dependencies first, made at build time for server reflection. The bytes are
// static and live for the whole process.
std::string_view SerializedDescriptorSet();

}  // namespace plugin
