#pragma once

#include <string_view>

namespace zestor::grpcstd {

// The serialized google.protobuf.FileDescriptorSet of
// "grpc/health/v1/health.proto", "grpc/reflection/v1/reflection.proto" and
// "grpc/reflection/v1alpha/reflection.proto", made at build time for server
// reflection. The bytes are static and live for the whole process.
std::string_view SerializedDescriptorSet();

}  // namespace zestor::grpcstd
