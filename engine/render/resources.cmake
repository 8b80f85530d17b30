# The resource manager, packs, pictures, palettes, cursors and the .pps decoder.
lc_library(lc_resources PORTABLE
  SOURCES
    ${CMAKE_CURRENT_SOURCE_DIR}/ImageRes.cpp
  DEPS lc_compat)

lc_test(resources_test
  SOURCES
    ${CMAKE_CURRENT_SOURCE_DIR}/ImageRes_test.cpp
  DEPS lc_resources)
