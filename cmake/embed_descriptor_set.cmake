# Writes OUT, a C++ file that defines NAMESPACE::SerializedDescriptorSet()
# (declared in HEADER) returning the bytes of the file IN.
file(READ "${IN}" hex HEX)
string(LENGTH "${hex}" hex_length)
if(hex_length EQUAL 0)
  message(FATAL_ERROR "descriptor set ${IN} is empty")
endif()
math(EXPR size "${hex_length} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
# Sixteen bytes to a line (CMake regular expressions have no {n} repetition).
string(REPEAT "0x[0-9a-f][0-9a-f]," 16 line_of_bytes)
string(REGEX REPLACE "(${line_of_bytes})" "\\1\n    " bytes "${bytes}")
get_filename_component(source_name "${IN}" NAME)
file(WRITE "${OUT}" "// Generated at build time from ${source_name}; do not edit.
#include \"${HEADER}\"

namespace ${NAMESPACE} {
namespace {

constexpr unsigned char kDescriptorSet[${size}] = {
    ${bytes}
};

}  // namespace

std::string_view SerializedDescriptorSet() {
  return {reinterpret_cast<const char*>(kDescriptorSet), sizeof kDescriptorSet};
}

}  // namespace ${NAMESPACE}
")
