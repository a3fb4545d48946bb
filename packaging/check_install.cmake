# Test of the install rule: installs the build tree under a scratch prefix
# and checks that both executables land in PREFIX/BINDIR and that the
# installed zestor-call finds the installed plug-in beside it. The scratch
# directory is removed on every way out.
#   cmake -DBUILD=... -DSCRATCH=... -DBINDIR=... -P check_install.cmake
set(prefix "${SCRATCH}/prefix")

# An install writes BUILD/install_manifest.txt, the list of installed files;
# the one of an earlier real install is put back afterwards.
set(manifest "${BUILD}/install_manifest.txt")
set(had_manifest FALSE)
if(EXISTS "${manifest}")
  set(had_manifest TRUE)
  file(READ "${manifest}" old_manifest)
endif()

macro(fail message)
  restore_manifest()
  file(REMOVE_RECURSE "${SCRATCH}")
  message(FATAL_ERROR "${message}")
endmacro()

macro(restore_manifest)
  if(had_manifest)
    file(WRITE "${manifest}" "${old_manifest}")
  else()
    file(REMOVE "${manifest}")
  endif()
endmacro()

file(REMOVE_RECURSE "${SCRATCH}")
execute_process(
  COMMAND "${CMAKE_COMMAND}" -E env --unset=DESTDIR
    "${CMAKE_COMMAND}" --install "${BUILD}" --prefix "${prefix}"
  RESULT_VARIABLE installed OUTPUT_QUIET ERROR_VARIABLE why)
restore_manifest()
if(NOT installed EQUAL 0)
  fail("install failed: ${why}")
endif()

foreach(program orvane-provider-zestor zestor-call)
  execute_process(COMMAND test -f "${prefix}/${BINDIR}/${program}" -a -x
                          "${prefix}/${BINDIR}/${program}" RESULT_VARIABLE found)
  if(NOT found EQUAL 0)
    fail("no executable ${prefix}/${BINDIR}/${program}")
  endif()
endforeach()

# The installed pair works on its own: zestor-call starts the plug-in next to
# it (no --plugin) and calls a function through it.
execute_process(COMMAND "${prefix}/${BINDIR}/zestor-call" between 1 10 5
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 60)
if(NOT status EQUAL 0 OR NOT out STREQUAL "true\n")
  fail("installed zestor-call between 1 10 5: status ${status}, output [${out}], errors [${err}]")
endif()
file(REMOVE_RECURSE "${SCRATCH}")
