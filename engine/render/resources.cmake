# The resource manager, packs, pictures, palettes, cursors and the .pps decoder.

# The fixture writers (tools/fixtures) are declared after this folder; mark them as ours now so
# that the benchmarks link their plain variant.
set_property(GLOBAL PROPERTY LC_LIB_lc_fixtures TRUE)
lc_library(lc_resources PORTABLE
  SOURCES
    ${CMAKE_CURRENT_SOURCE_DIR}/ImageRes.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/PpsDecoder.cpp
  DEPS lc_compat ZLIB::ZLIB)

lc_test(resources_test
  SOURCES
    ${CMAKE_CURRENT_SOURCE_DIR}/ImageRes_test.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/PpsDecoder_test.cpp
  DEPS lc_resources lc_fixtures)
