# Helpers that give every library, test and tool the same shape.

# clang 14 with libstdc++ 12 offers no std::source_location (the library
# declares it only for compilers with __builtin_source_location); the fuzz
# build uses that compiler, so it gets an equivalent made from the older
# location builtins, included ahead of every source.
include(CheckCXXSourceCompiles)
check_cxx_source_compiles([[
#include <source_location>
int main() { return static_cast<int>(std::source_location::current().line()) - 3; }
]] ZESTOR_HAS_SOURCE_LOCATION)
if(NOT ZESTOR_HAS_SOURCE_LOCATION)
  add_compile_options(-include ${PROJECT_SOURCE_DIR}/fuzz/source_location_fallback.h)
endif()

function(zestor_apply_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
  if(ZESTOR_WARNINGS_AS_ERRORS)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# zestor_library(NAME SOURCES file... [DEPS target...])
# One library per folder; its public headers sit beside its sources and are
# included by their path from the repository root ("protocol/ovtypes/value.h").
function(zestor_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  zestor_apply_warnings(${name})
endfunction()

# The test sets that one build target makes and one label selects: a test
# labelled with a set's name is built by zestor_set_<set> and run by the test
# preset of that name (ctest -L "^<set>$"). tsan is the ThreadSanitizer run,
# asan-ci the part of the asan suite that CI builds.
set(ZESTOR_TEST_SETS tsan asan-ci)

# zestor_join_test_sets(TARGET label...)
# Records TARGET, the executable a test runs, in the set of each label that
# names one; zestor_finish_test_sets makes the sets' build targets from them.
function(zestor_join_test_sets target)
  foreach(label IN LISTS ARGN)
    if(label IN_LIST ZESTOR_TEST_SETS)
      set_property(GLOBAL APPEND PROPERTY ZESTOR_TEST_SET_${label} ${target})
    endif()
  endforeach()
endfunction()

# zestor_finish_test_sets()
# Called once, after every folder is added: one custom target per test set,
# depending on every executable whose tests carry the set's label.
function(zestor_finish_test_sets)
  foreach(test_set IN LISTS ZESTOR_TEST_SETS)
    get_property(targets GLOBAL PROPERTY ZESTOR_TEST_SET_${test_set})
    add_custom_target(zestor_set_${test_set})
    if(targets)
      list(REMOVE_DUPLICATES targets)
      add_dependencies(zestor_set_${test_set} ${targets})
    endif()
  endforeach()
endfunction()

# zestor_label_test(TEST TARGET label...)
# Labels a test registered with add_test, whose command is the executable
# TARGET, and puts TARGET in the labels' test sets.
function(zestor_label_test test target)
  set_tests_properties(${test} PROPERTIES LABELS "${ARGN}")
  zestor_join_test_sets(${target} ${ARGN})
endfunction()

# zestor_test(NAME SOURCES file... [DEPS target...] [LABELS label...])
# One GoogleTest executable per library, registered case by case with CTest;
# LABELS are given to every case (ctest -L picks them), and a label that names
# a test set puts the executable in that set.
function(zestor_test name)
  if(NOT ZESTOR_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gmock GTest::gtest GTest::gtest_main)
  zestor_apply_warnings(${name})
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60)
  zestor_finish_discovered_tests(${name} ${ARG_LABELS})
endfunction()

# zestor_finish_discovered_tests(TARGET label...)
# Gives every case that gtest_discover_tests found in TARGET these labels and
# the sanitizers' options, and puts TARGET in the labels' test sets. The
# discovery script splits a list passed in its PROPERTIES into separate
# arguments, so a second label or a second environment entry there would be
# read as a property name (and silently lost); a CTest script run after the
# discovered cases are added sets them instead, from the list of names that
# discovery leaves in <TARGET>_TESTS.
function(zestor_finish_discovered_tests target)
  zestor_join_test_sets(${target} ${ARGN})
  set(script "${CMAKE_CURRENT_BINARY_DIR}/${target}_properties.cmake")
  file(WRITE "${script}"
    "if(${target}_TESTS)\n"
    "  set_tests_properties(\${${target}_TESTS} PROPERTIES LABELS \"${ARGN}\"\n"
    "    ENVIRONMENT \"ASAN_OPTIONS=detect_leaks=1;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1\")\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${script}")
endfunction()
