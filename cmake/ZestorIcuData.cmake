# ICU's data library cut down to what the code opens (static build only).
#
# Debian's libicudata.a holds the whole ICU data package, about 31 MB. The
# character properties (u_charType) are built into libicuuc itself; the only
# item the code loads at run time is the UTS #46 mapping that
# uidna_openUTS46 opens. The library zestor_icu_data carries a data package
# with just the items below, made at build time from Debian's archive with
# icu-devtools: the package is cut out of the archive's object, reduced
# with icupkg and turned back into an object with genccode.
#
# The package becomes an assembly file, so the including file enables ASM.
# zestor_icu_data_library() defines the target and returns its name in
# ZESTOR_ICU_DATA_TARGET; the static rewrite puts it where libicudata was.
set(ZESTOR_ICU_DATA_ITEMS uts46.nrm)

function(zestor_icu_data_library)
  find_library(icudata_archive NAMES libicudata.a NO_CACHE REQUIRED)
  # The third-party notices name the archive the cut package comes from.
  set(ZESTOR_ICU_DATA_SOURCE "${icudata_archive}" PARENT_SCOPE)
  find_program(ZESTOR_ICUPKG icupkg PATHS /usr/sbin /usr/bin REQUIRED)
  find_program(ZESTOR_GENCCODE genccode PATHS /usr/sbin /usr/bin REQUIRED)
  if(NOT CMAKE_OBJCOPY)
    message(FATAL_ERROR "static build: no objcopy found for ${CMAKE_CXX_COMPILER}")
  endif()

  # The archive holds one object named after the package: icudt<N><endianness>_dat.o.
  execute_process(COMMAND "${CMAKE_AR}" t "${icudata_archive}" OUTPUT_VARIABLE members
                  OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  if(NOT members MATCHES "^(icudt([0-9]+)[lbe])_dat\\.o$")
    message(FATAL_ERROR "static build: unexpected members in ${icudata_archive}: ${members}")
  endif()
  set(package "${CMAKE_MATCH_1}")           # icudt72l: the items' path prefix
  set(entry "icudt${CMAKE_MATCH_2}")        # icudt72: ICU looks for icudt72_dat

  set(work "${CMAKE_CURRENT_BINARY_DIR}/icu-data")
  set(items_list "${work}/items.txt")
  string(REPLACE ";" "\n" items_text "${ZESTOR_ICU_DATA_ITEMS}")
  file(WRITE "${items_list}" "${items_text}\n")
  file(MAKE_DIRECTORY "${work}/full")
  set(assembly "${work}/cut/${package}_dat.S")
  add_custom_command(
    OUTPUT "${assembly}"
    COMMAND "${CMAKE_COMMAND}" -E rm -rf "${work}/items" "${work}/cut"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${work}/items" "${work}/cut"
    COMMAND "${CMAKE_AR}" x "${icudata_archive}" "${package}_dat.o"
    COMMAND "${CMAKE_OBJCOPY}" -O binary --only-section=.rodata "${package}_dat.o"
            "${package}.dat"
    COMMAND "${ZESTOR_ICUPKG}" -d "${work}/items" -x "${items_list}" "${package}.dat"
    COMMAND "${ZESTOR_ICUPKG}" -s "${work}/items" -a "${items_list}" new
            "${work}/cut/${package}.dat"
    COMMAND "${ZESTOR_GENCCODE}" -q -a gcc -e "${entry}" --skip-dll-export -d "${work}/cut"
            "${work}/cut/${package}.dat"
    WORKING_DIRECTORY "${work}/full"
    DEPENDS "${icudata_archive}" "${items_list}"
    COMMENT "Cutting the ICU data package down to ${ZESTOR_ICU_DATA_ITEMS}"
    VERBATIM)
  add_library(zestor_icu_data STATIC "${assembly}")
  set(ZESTOR_ICU_DATA_TARGET zestor_icu_data PARENT_SCOPE)
endfunction()
