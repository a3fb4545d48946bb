# zestor_proto_library: compiles .proto files at build time into one static
# library with the generated message and gRPC service code, and embeds the
# files' serialized FileDescriptorSet for server reflection.
#
# zestor_proto_library(NAME
#   PROTO_ROOT dir        proto path; file names recorded in the descriptors are
#                         relative to it, so it fixes the names on the wire
#   PROTOS file...        .proto files relative to PROTO_ROOT
#   NAMESPACE ns          C++ namespace of SerializedDescriptorSet()
#   ACCESSOR_HEADER path  header (from the repository root) that declares it
#   [LITE])               generate the C++ code for the lite runtime
#
# Generated files live only in the build tree, under
# ${PROJECT_BINARY_DIR}/gen/<PROTO_ROOT relative to the repository root>, so a
# consumer includes them by their repository path
# ("plugin/internal/plugin/grpc_stdio.grpc.pb.h").
#
# LITE compiles a build-tree copy of each file with
# "option optimize_for = LITE_RUNTIME;" appended; the descriptor set is always
# made from the original files, so reflection describes the definitions
# exactly as written.

include_guard(GLOBAL)

# The imported targets must be visible to every folder that links a proto
# library, whichever folder created them first.
if(NOT TARGET gRPC::grpc++)
  set(CMAKE_FIND_PACKAGE_TARGETS_GLOBAL ON)
  find_package(Protobuf REQUIRED)
  find_package(gRPC CONFIG REQUIRED)
  unset(CMAKE_FIND_PACKAGE_TARGETS_GLOBAL)
endif()

function(zestor_proto_library name)
  cmake_parse_arguments(ARG "LITE" "PROTO_ROOT;NAMESPACE;ACCESSOR_HEADER" "PROTOS" ${ARGN})
  if(NOT ARG_PROTO_ROOT OR NOT ARG_PROTOS OR NOT ARG_NAMESPACE OR NOT ARG_ACCESSOR_HEADER)
    message(FATAL_ERROR "zestor_proto_library(${name}): PROTO_ROOT, PROTOS, NAMESPACE and "
                        "ACCESSOR_HEADER are required")
  endif()

  file(RELATIVE_PATH root_rel ${PROJECT_SOURCE_DIR} ${ARG_PROTO_ROOT})
  set(gen_root ${PROJECT_BINARY_DIR}/gen)
  set(gen_dir ${gen_root}/${root_rel})
  set(protoc $<TARGET_FILE:protobuf::protoc>)
  set(grpc_plugin $<TARGET_FILE:gRPC::grpc_cpp_plugin>)
  # The standard imports (google/protobuf/*.proto) sit beside the runtime's headers.
  set(system_protos ${Protobuf_INCLUDE_DIR})
  set(scripts ${CMAKE_CURRENT_FUNCTION_LIST_DIR})

  set(codegen_root ${ARG_PROTO_ROOT})
  if(ARG_LITE)
    set(codegen_root ${CMAKE_CURRENT_BINARY_DIR}/lite)
  endif()

  set(originals)
  set(generated)
  foreach(proto ${ARG_PROTOS})
    set(original ${ARG_PROTO_ROOT}/${proto})
    list(APPEND originals ${original})
    set(codegen_input ${original})
    if(ARG_LITE)
      set(codegen_input ${codegen_root}/${proto})
      add_custom_command(
        OUTPUT ${codegen_input}
        COMMAND ${CMAKE_COMMAND} -DIN=${original} -DOUT=${codegen_input}
                -P ${scripts}/lite_copy.cmake
        DEPENDS ${original} ${scripts}/lite_copy.cmake
        COMMENT "Making the lite-runtime copy of ${proto}"
        VERBATIM)
    endif()

    string(REGEX REPLACE "\\.proto$" "" stem ${proto})
    set(outputs ${gen_dir}/${stem}.pb.h ${gen_dir}/${stem}.pb.cc ${gen_dir}/${stem}.grpc.pb.h
                ${gen_dir}/${stem}.grpc.pb.cc)
    add_custom_command(
      OUTPUT ${outputs}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${gen_dir}
      COMMAND ${protoc} --proto_path=${codegen_root} --proto_path=${system_protos}
              --cpp_out=${gen_dir} --grpc_out=${gen_dir}
              --plugin=protoc-gen-grpc=${grpc_plugin} ${proto}
      DEPENDS ${codegen_input} protobuf::protoc gRPC::grpc_cpp_plugin
      COMMENT "Generating C++ code for ${proto}"
      VERBATIM)
    list(APPEND generated ${gen_dir}/${stem}.pb.cc ${gen_dir}/${stem}.grpc.pb.cc)
  endforeach()

  set(descriptor_set ${gen_dir}/${name}.descriptor_set)
  add_custom_command(
    OUTPUT ${descriptor_set}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${gen_dir}
    COMMAND ${protoc} --proto_path=${ARG_PROTO_ROOT} --proto_path=${system_protos}
            --descriptor_set_out=${descriptor_set} --include_imports ${ARG_PROTOS}
    DEPENDS ${originals} protobuf::protoc
    COMMENT "Writing the descriptor set of ${name}"
    VERBATIM)

  set(accessor ${gen_dir}/${name}_descriptor_set.cpp)
  add_custom_command(
    OUTPUT ${accessor}
    COMMAND ${CMAKE_COMMAND} -DIN=${descriptor_set} -DOUT=${accessor}
            -DNAMESPACE=${ARG_NAMESPACE} -DHEADER=${ARG_ACCESSOR_HEADER}
            -P ${scripts}/embed_descriptor_set.cmake
    DEPENDS ${descriptor_set} ${scripts}/embed_descriptor_set.cmake
    COMMENT "Embedding the descriptor set of ${name}"
    VERBATIM)

  add_library(${name} STATIC ${generated} ${accessor})
  # Generated code is not ours to clean up: keep its warnings out of the build,
  # and mark its headers as system headers for the code that includes them.
  set_source_files_properties(${generated} PROPERTIES COMPILE_OPTIONS "-w")
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_include_directories(${name} SYSTEM PUBLIC ${gen_root} ${gen_dir})
  target_link_libraries(${name} PUBLIC gRPC::grpc++ protobuf::libprotobuf)
  zestor_apply_warnings(${name})
endfunction()
