#pragma once

#include <string_view>

namespace ovplugin6 {

// The serialized google.protobuf.FileDescriptorSet of "ovplugin6.proto" and of
// the files it imports, dependencies first. It is made at build time from the
// definitions as written and is what server reflection describes: the
// generated C++ classes use the lite runtime and carry no descriptors. The
// bytes are static and live for the whole process.
std::string_view SerializedDescriptorSet();

}  // namespace ovplugin6
