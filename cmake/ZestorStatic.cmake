# The self-contained release build (ZESTOR_STATIC=ON).
#
# The plug-in links every library it uses from its Debian static archive and
# libstdc++ statically; only the C library (libc, libm, the loader) and
# libgcc_s stay shared. glibc stays shared on purpose: group lookups by name
# go through NSS, which loads shared modules that a fully static program
# cannot host safely.
#
# The dependencies' CMake configs and Find modules hand out shared objects
# (full paths to .so files, or bare names such as "re2" that become -lre2),
# so once everything is found, zestor_static_use_archives() rewrites every
# imported target's libraries to the matching .a and fails the configure
# when an archive is missing. The DT_NEEDED list is checked after the build
# by packaging/check_linkage.sh, not assumed from the link line.
#
# Include this file before any find_package; call zestor_static_finish(TARGET)
# at the end of the top-level list file.
option(ZESTOR_STATIC "Link the plug-in from static archives (the release build)" OFF)
if(NOT ZESTOR_STATIC)
  function(zestor_static_finish)
  endfunction()
  return()
endif()

# Where the release's source code is published; the third-party notices
# point users there to rebuild or relink the executable.
set(ZESTOR_SOURCE_URL "https://registry.orvane.io/mirabon/zestor"
    CACHE STRING "Where the release's source code is published")

set(OPENSSL_USE_STATIC_LIBS TRUE)
set(Protobuf_USE_STATIC_LIBS ON)
set(CMAKE_FIND_LIBRARY_SUFFIXES .a)

# Paths of the source root and the build tree stay out of the executable:
# file names in debug data, assertions and log records' "@caller" become
# relative to the repository. The build tree is named last so that its
# generated sources map to their path inside the tree.
add_compile_options("-ffile-prefix-map=${PROJECT_SOURCE_DIR}/="
                    "-ffile-prefix-map=${PROJECT_BINARY_DIR}/=")

# Found here, at the top level, so that the imported targets are visible to
# the rewrite below; later find_package calls in subdirectories reuse them.
find_package(ZLIB REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(Protobuf REQUIRED)
find_package(gRPC CONFIG REQUIRED)

include(${CMAKE_CURRENT_LIST_DIR}/ZestorIcuData.cmake)
enable_language(ASM)

# Libraries left to the linker's own search, under --as-needed: the C
# library's parts (libdl, librt and libpthread are empty stubs since glibc
# 2.34) and libatomic, which Abseil names but this code does not need on
# either platform (the linkage check catches it if that changes).
set(ZESTOR_STATIC_SYSTEM_LIBS c m dl rt pthread atomic)

# The static archive for one library reference: an absolute shared-object
# path, "-lNAME" or a bare "NAME". Other items (targets, linker flags,
# generator expressions) come back unchanged.
function(zestor_static_archive_for item out)
  set(result "${item}")
  if(item MATCHES "/libicudata\\.(a|so)(\\.[0-9]+)*$")
    set(result "${ZESTOR_ICU_DATA_TARGET}")
  elseif(TARGET "${item}" OR item MATCHES "^\\$<" OR item MATCHES "^-Wl,")
    # unchanged
  elseif(item MATCHES "^(/.*)/lib([^/]+)\\.so(\\.[0-9]+)*$")
    set(result "${CMAKE_MATCH_1}/lib${CMAKE_MATCH_2}.a")
    if(NOT EXISTS "${result}")
      message(FATAL_ERROR "static build: no archive ${result} for ${item}")
    endif()
  elseif(item MATCHES "^(-l)?([A-Za-z0-9][A-Za-z0-9_+.-]*)$")
    set(name "${CMAKE_MATCH_2}")
    if(NOT name IN_LIST ZESTOR_STATIC_SYSTEM_LIBS)
      unset(found_archive)
      find_library(found_archive NAMES "lib${name}.a" NO_CACHE)
      if(NOT found_archive)
        message(FATAL_ERROR "static build: no archive lib${name}.a for ${item}")
      endif()
      set(result "${found_archive}")
    endif()
  endif()
  set(${out} "${result}" PARENT_SCOPE)
endfunction()

# Rewrites the library locations and link interfaces of every imported
# target visible at the top level.
function(zestor_static_use_archives)
  get_property(targets DIRECTORY "${PROJECT_SOURCE_DIR}" PROPERTY IMPORTED_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
      continue()
    endif()
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      foreach(suffix "" _NONE _NOCONFIG _RELEASE _DEBUG _RELWITHDEBINFO _MINSIZEREL)
        get_target_property(location ${target} IMPORTED_LOCATION${suffix})
        if(location)
          zestor_static_archive_for("${location}" archive)
          set_target_properties(${target} PROPERTIES IMPORTED_LOCATION${suffix} "${archive}")
        endif()
      endforeach()
    endif()
    get_target_property(links ${target} INTERFACE_LINK_LIBRARIES)
    if(links)
      set(rewritten "")
      # Abseil wraps -latomic in a push-state/pop-state pair, which CMake's
      # de-duplication of repeated flags tears apart; the whole link runs
      # under --as-needed anyway.
      list(REMOVE_ITEM links "-Wl,--push-state,--as-needed" "-Wl,--pop-state")
      foreach(item IN LISTS links)
        zestor_static_archive_for("${item}" archive)
        list(APPEND rewritten "${archive}")
      endforeach()
      set_target_properties(${target} PROPERTIES INTERFACE_LINK_LIBRARIES "${rewritten}")
    endif()
  endforeach()
endfunction()

# Applies the static link to the installed executable TARGET: archives for
# every dependency, libstdc++ linked in, shared libraries only where a
# symbol needs them, symbols stripped, and the linker's map file beside the
# executable (the third-party notices are made from it). libgcc stays
# shared: its static unwinder would import _dl_find_object (glibc 2.35).
function(zestor_static_finish target)
  zestor_icu_data_library()
  zestor_static_use_archives()
  target_sources(${target} PRIVATE "${PROJECT_SOURCE_DIR}/cmake/glibc_floor/arc4random.c")
  target_link_options(${target} PRIVATE -static-libstdc++ -Wl,--as-needed -s
    "-Wl,-Map=$<TARGET_FILE:${target}>.map")

  # THIRD_PARTY_NOTICES beside the executable: every Debian package whose
  # archives or objects the link used, with its copyright file. Made from the
  # map of the link itself, so it cannot drift from what the executable holds.
  set(notices "${PROJECT_BINARY_DIR}/THIRD_PARTY_NOTICES")
  add_custom_command(
    OUTPUT "${notices}"
    COMMAND bash "${PROJECT_SOURCE_DIR}/packaging/third_party_notices.sh"
      --build-dir "${PROJECT_BINARY_DIR}" --version "${PROJECT_VERSION}"
      --source-url "${ZESTOR_SOURCE_URL}" --derived-from "${ZESTOR_ICU_DATA_SOURCE}"
      "$<TARGET_FILE:${target}>.map" "${notices}"
    DEPENDS ${target} "${PROJECT_SOURCE_DIR}/packaging/third_party_notices.sh"
    COMMENT "Writing THIRD_PARTY_NOTICES from the link map"
    VERBATIM)
  add_custom_target(third_party_notices ALL DEPENDS "${notices}")
endfunction()
