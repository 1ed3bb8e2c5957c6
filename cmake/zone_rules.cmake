# velkorin_zone_rules: the machine's time-zone rules as the web engine's zone
# table (cmake/zone_rules.py writes its source, ICU's genrb compiles it),
# embedded in the program, which hands it to the web processes. Rebuilt when
# the machine's rules are updated.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
find_program(VELKORIN_GENRB genrb)
if(NOT VELKORIN_GENRB)
  message(FATAL_ERROR "The web view's zone table is compiled with ICU's genrb, which was not found. "
    "Run scripts/setup (it installs Debian's icu-devtools), then configure again.")
endif()
set(VELKORIN_ZONEINFO /usr/share/zoneinfo CACHE PATH "The machine's compiled time-zone rules")
set(zone_rules ${CMAKE_BINARY_DIR}/zone_rules)
add_custom_command(OUTPUT ${zone_rules}/table/zoneinfo64.res
  COMMAND ${CMAKE_COMMAND} -E make_directory ${zone_rules}/table
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/cmake/zone_rules.py ${VELKORIN_ZONEINFO} ${zone_rules}/zoneinfo64.txt
  COMMAND ${VELKORIN_GENRB} -q -d ${zone_rules}/table ${zone_rules}/zoneinfo64.txt
  DEPENDS ${CMAKE_SOURCE_DIR}/cmake/zone_rules.py ${VELKORIN_ZONEINFO}/tzdata.zi
  COMMENT "Writing the web view's zone table from ${VELKORIN_ZONEINFO}"
  VERBATIM)
add_library(velkorin_zone_rules STATIC)
target_link_libraries(velkorin_zone_rules PRIVATE velkorin_build_settings)
velkorin_embed_frontend(velkorin_zone_rules ${zone_rules}/table embedded_zone_rules NO_PAGE
  DEPENDS ${zone_rules}/table/zoneinfo64.res)
