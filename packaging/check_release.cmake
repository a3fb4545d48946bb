# Test of make_release.cmake: makes the release files of the built plug-in in
# a scratch directory and checks them; the directory is removed on every way
# out.
#   cmake -DPLUGIN=... -DVERSION=... -DSCRATCH=... -DMAKE_RELEASE=... -P check_release.cmake
set(name orvane-provider-zestor)
set(base "${name}_${VERSION}")
set(out "${SCRATCH}/out")
set(zip "${base}_linux_amd64.zip")
set(manifest "${base}_manifest.json")
set(sums "${base}_SHA256SUMS")

macro(fail message)
  file(REMOVE_RECURSE "${SCRATCH}")
  message(FATAL_ERROR "${message}")
endmacro()

# Runs make_release.cmake for `plugin` into `out`; `made` gets its exit status.
function(make_release plugin made)
  execute_process(
    COMMAND "${CMAKE_COMMAND}" -DPLUGIN=${plugin} -DNAME=${name} -DVERSION=${VERSION} -DOS=linux
      -DARCH=amd64 -DOUT=${out} -P "${MAKE_RELEASE}"
    RESULT_VARIABLE status OUTPUT_QUIET ERROR_QUIET)
  set(${made} ${status} PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE "${SCRATCH}")

# A missing executable is an error, and nothing is written.
make_release("${SCRATCH}/no-such-plugin" made)
if(made EQUAL 0 OR EXISTS "${out}/${zip}")
  fail("make_release.cmake accepted a missing plug-in executable")
endif()

# Made twice into the same directory, as a second package build does:
# exactly the three files, no staging leftovers.
make_release("${PLUGIN}" made)
make_release("${PLUGIN}" made_again)
if(NOT made EQUAL 0 OR NOT made_again EQUAL 0)
  fail("make_release.cmake failed")
endif()
file(GLOB produced RELATIVE "${out}" "${out}/*")
list(SORT produced)
set(expected "${sums}" "${zip}" "${manifest}")
list(SORT expected)
if(NOT produced STREQUAL expected)
  fail("release files are [${produced}], want [${expected}]")
endif()

# A real zip archive (local file header signature first), not another format
# that an archive tool would read as well.
file(READ "${out}/${zip}" signature LIMIT 4 HEX)
if(NOT signature STREQUAL "504b0304")
  fail("${zip} does not start with a zip header: ${signature}")
endif()

# It holds exactly the executable, unchanged and still executable.
execute_process(COMMAND "${CMAKE_COMMAND}" -E tar tf "${out}/${zip}"
                OUTPUT_VARIABLE listing OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT listing STREQUAL name)
  fail("the archive lists [${listing}], want [${name}]")
endif()
file(MAKE_DIRECTORY "${SCRATCH}/x")
execute_process(COMMAND "${CMAKE_COMMAND}" -E tar xf "${out}/${zip}"
                WORKING_DIRECTORY "${SCRATCH}/x")
if(NOT EXISTS "${SCRATCH}/x/${name}")
  fail("the archive does not unpack to ${name}")
endif()
file(SHA256 "${SCRATCH}/x/${name}" unpacked)
file(SHA256 "${PLUGIN}" original)
if(NOT unpacked STREQUAL original)
  fail("the archived executable differs from the built one")
endif()
execute_process(COMMAND test -x "${SCRATCH}/x/${name}" RESULT_VARIABLE executable)
if(NOT executable EQUAL 0)
  fail("the archived executable lost its execute permission")
endif()

# The manifest: format version 1, protocol versions exactly ["6.0"].
file(READ "${out}/${manifest}" text)
string(JSON format_version ERROR_VARIABLE bad GET "${text}" version)
string(JSON count ERROR_VARIABLE bad_count LENGTH "${text}" metadata protocol_versions)
if(bad OR bad_count OR NOT format_version EQUAL 1 OR NOT count EQUAL 1)
  fail("manifest: ${text}")
endif()
string(JSON protocol GET "${text}" metadata protocol_versions 0)
if(NOT protocol STREQUAL "6.0")
  fail("manifest declares protocol ${protocol}, want 6.0")
endif()

# SHA256SUMS lists both other files with their sums, as sha256sum -c reads it.
file(SHA256 "${out}/${zip}" zip_sum)
file(SHA256 "${out}/${manifest}" manifest_sum)
file(READ "${out}/${sums}" listed)
set(want "${zip_sum}  ${zip}\n${manifest_sum}  ${manifest}\n")
if(NOT listed STREQUAL want)
  fail("SHA256SUMS is\n${listed}want\n${want}")
endif()
file(REMOVE_RECURSE "${SCRATCH}")
