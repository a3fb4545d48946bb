# Writes the release files a provider registry expects into OUT:
#   NAME_VERSION_OS_ARCH.zip    the plug-in executable
#   NAME_VERSION_manifest.json  the plug-in protocol versions it speaks
#   NAME_VERSION_SHA256SUMS     the SHA-256 of both, as sha256sum prints them
# Run by the package target:
#   cmake -DPLUGIN=... -DNAME=... -DVERSION=... -DOS=... -DARCH=... -DOUT=... -P make_release.cmake
foreach(var PLUGIN NAME VERSION OS ARCH OUT)
  if(NOT DEFINED ${var} OR "${${var}}" STREQUAL "")
    message(FATAL_ERROR "make_release.cmake needs -D${var}=...")
  endif()
endforeach()
if(NOT EXISTS "${PLUGIN}")
  message(FATAL_ERROR "no plug-in executable at ${PLUGIN}")
endif()

set(base "${NAME}_${VERSION}")
set(zip_name "${base}_${OS}_${ARCH}.zip")
set(manifest_name "${base}_manifest.json")
set(sums_name "${base}_SHA256SUMS")
set(stage "${OUT}/.stage")

file(REMOVE_RECURSE "${stage}")
file(REMOVE "${OUT}/${zip_name}" "${OUT}/${manifest_name}" "${OUT}/${sums_name}")
file(MAKE_DIRECTORY "${stage}")
file(COPY_FILE "${PLUGIN}" "${stage}/${NAME}")
file(CHMOD "${stage}/${NAME}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
     GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
execute_process(
  COMMAND "${CMAKE_COMMAND}" -E tar cf "${OUT}/${zip_name}" --format=zip "${NAME}"
  WORKING_DIRECTORY "${stage}" RESULT_VARIABLE zipped)
file(REMOVE_RECURSE "${stage}")
if(NOT zipped EQUAL 0)
  message(FATAL_ERROR "cannot write ${zip_name}")
endif()

file(WRITE "${OUT}/${manifest_name}"
     "{\n  \"version\": 1,\n  \"metadata\": {\n    \"protocol_versions\": [\"6.0\"]\n  }\n}\n")

# sha256sum's layout, "<hex>  <name>", one line a file in file-name order.
set(listed "${zip_name}" "${manifest_name}")
list(SORT listed COMPARE STRING)
set(text "")
foreach(file IN LISTS listed)
  file(SHA256 "${OUT}/${file}" sum)
  string(APPEND text "${sum}  ${file}\n")
endforeach()
file(WRITE "${OUT}/${sums_name}" "${text}")
message(STATUS "release files in ${OUT}: ${zip_name} ${manifest_name} ${sums_name}")
