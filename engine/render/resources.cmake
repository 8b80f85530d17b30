# The resource manager, packs, pictures, palettes, cursors and the .pps decoder.

# The fixture writers (tools/fixtures) are declared after this folder; mark them as ours now so
# that the benchmarks link their plain variant.
set_property(GLOBAL PROPERTY LC_LIB_lc_fixtures TRUE)
lc_library(lc_resources PORTABLE
  SOURCES
    ${CMAKE_CURRENT_SOURCE_DIR}/ImageRes.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/PpsDecoder.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/ImageDecode.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/PackFile.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/ResourceManager.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/ResourcePlatform.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/ResourcePlatformPosix.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/ResourceSamples.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/SoundSystem.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/SoundSystemPosix.cpp
  WIN_SOURCES
    ${CMAKE_CURRENT_SOURCE_DIR}/ResourcePlatformWin.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/SoundSystemWin.cpp
  DEPS lc_compat lc_engine_util lc_image ZLIB::ZLIB
  WIN_DEPS winmm)

lc_test(resources_test
  SOURCES
    ${CMAKE_CURRENT_SOURCE_DIR}/ImageRes_test.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/PpsDecoder_test.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/ResourceManager_test.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/ImageDecode_test.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/PackFile_test.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/ResourcePlatform_test.cpp
  DEPS lc_resources lc_fixtures)

lc_fuzzer(pps_decode_fuzz SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/PpsDecoder_fuzz.cpp DEPS lc_resources)
lc_fuzzer(pack_load_fuzz SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/PackLoad_fuzz.cpp DEPS lc_resources)
lc_fuzzer(image_decode_fuzz SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/ImageDecode_fuzz.cpp DEPS lc_resources)

lc_benchmark(resources_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/Resources_bench.cpp
  DEPS lc_resources lc_fixtures lc_image ZLIB::ZLIB)
if(TARGET resources_bench)
  target_include_directories(resources_bench SYSTEM PRIVATE /usr/include/stb)
endif()
