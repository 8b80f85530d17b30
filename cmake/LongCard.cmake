# Shared build settings and the functions every folder uses to declare its targets.
#
# Presets: host (native g++; portable code, tests with ASan/UBSan, benchmarks, Linux tools),
# win (MinGW i686; everything, tests under Wine), fuzz (clang; libFuzzer targets only).
#
#   lc_library(NAME [PORTABLE] SOURCES ... [WIN_SOURCES ...] [DEPS ...] [WIN_DEPS ...])
#       PORTABLE libraries build in every preset; the others only on Windows.
#   lc_test(NAME SOURCES ... [DEPS ...] [WIN_ONLY|HOST_ONLY] [FIXTURES ...] [ARGS ...])
#       One GoogleTest executable, registered with CTest (under Wine in the win preset).
#   lc_test_without_audio_device(NAME TARGET FILTER)   a Wine test's executable again, with no audio device.
#   lc_benchmark(NAME SOURCES ... [DEPS ...])     Google Benchmark, host preset only.
#   lc_fuzzer(NAME SOURCES ... [DEPS ...])        libFuzzer target (fuzz preset); its seeds' replay
#                                                 test NAME_seeds in the other presets.
#   lc_tool(NAME [HOST_ONLY|WIN_ONLY] SOURCES ... [DEPS ...])   a program.
#   lc_use_stb(LIBRARY IMPLEMENTATION)   stb's headers for a library, and its implementation file.
#   lc_native_service(FIXTURE NAME COMMAND ...)
#       win preset: a native program from the host build tree, started before the tests that
#       name FIXTURE and stopped after them. It must write its port to the file given as
#       LC_PORT_FILE in its environment; the tests read it from the file named by
#       the environment variable LC_<NAME>_PORT_FILE (a Windows path).

include_guard(GLOBAL)

option(LC_SANITIZE "Build the host tests with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(LC_FUZZ "Build the libFuzzer targets (clang)" OFF)

if(WIN32)
  set(LC_TARGET win)
elseif(LC_FUZZ)
  set(LC_TARGET fuzz)
else()
  set(LC_TARGET host)
endif()

set(LC_HOST_BUILD_DIR "${CMAKE_SOURCE_DIR}/build/host" CACHE PATH "The host preset's build tree (native tools used by Wine tests)")

# Every narrow literal is GBK (code page 936). clang cannot convert to GBK, so the fuzz build
# keeps UTF-8 literals; no fuzz target depends on the bytes of a literal text.
set(LC_COMMON_FLAGS -Wall -Wextra)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  list(APPEND LC_COMMON_FLAGS -finput-charset=UTF-8 -fexec-charset=GBK)
endif()
if(WIN32)
  add_compile_definitions(WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0501 WINVER=0x0501)
endif()

set(LC_SAN_FLAGS -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
set(LC_FUZZ_FLAGS -fsanitize=address,undefined,fuzzer-no-link -fno-omit-frame-pointer -fno-sanitize-recover=undefined)

enable_testing()

# Test frameworks.
if(LC_TARGET STREQUAL "host")
  find_package(GTest REQUIRED)
  find_package(benchmark REQUIRED)
  find_package(Threads REQUIRED)
  set(LC_GTEST GTest::gtest GTest::gmock)
elseif(LC_TARGET STREQUAL "win")
  # Debian ships GoogleTest's sources; build them with the cross compiler.
  set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
  set(LC_GTEST gtest gmock)
endif()

find_package(ZLIB REQUIRED)

# Host builds each portable library twice: sanitized for the tests and tools, plain and
# optimised (suffix _plain) for the benchmarks, whose ratios must not measure instrumentation.
# A variant is "-" (no suffix) or "_plain".
function(_lc_variants out)
  if(LC_TARGET STREQUAL "host")
    set(${out} "-" "_plain" PARENT_SCOPE)
  else()
    set(${out} "-" PARENT_SCOPE)
  endif()
endfunction()

# Flags of one variant for a target.
function(_lc_flags target variant)
  target_compile_options(${target} PRIVATE ${LC_COMMON_FLAGS})
  if(LC_TARGET STREQUAL "host" AND variant STREQUAL "" AND LC_SANITIZE)
    target_compile_options(${target} PUBLIC ${LC_SAN_FLAGS})
    target_link_options(${target} PUBLIC ${LC_SAN_FLAGS})
  elseif(LC_TARGET STREQUAL "host" AND variant STREQUAL "_plain")
    target_compile_options(${target} PRIVATE -O2)
  elseif(LC_TARGET STREQUAL "fuzz")
    target_compile_options(${target} PUBLIC ${LC_FUZZ_FLAGS})
    target_link_options(${target} PUBLIC -fsanitize=address,undefined)
  endif()
endfunction()

# Maps dependency names to a variant: our libraries (declared already, or named lc_* and declared
# in a folder processed later) get the suffix, others stay as they are.
function(_lc_deps out variant)
  set(result)
  foreach(dep IN LISTS ARGN)
    get_property(ours GLOBAL PROPERTY LC_LIB_${dep})
    if(ours OR dep MATCHES "^lc_")
      list(APPEND result ${dep}${variant})
    else()
      list(APPEND result ${dep})
    endif()
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

function(lc_library name)
  cmake_parse_arguments(A "PORTABLE;INTERFACE" "" "SOURCES;WIN_SOURCES;DEPS;WIN_DEPS;INCLUDES" ${ARGN})
  if(NOT A_PORTABLE AND NOT WIN32)
    return()
  endif()
  set_property(GLOBAL PROPERTY LC_LIB_${name} TRUE)
  set(sources ${A_SOURCES})
  set(deps ${A_DEPS})
  if(WIN32)
    list(APPEND sources ${A_WIN_SOURCES})
    list(APPEND deps ${A_WIN_DEPS})
  endif()
  if(NOT A_INCLUDES)
    set(A_INCLUDES ${CMAKE_SOURCE_DIR})
  endif()
  _lc_variants(variants)
  foreach(v IN LISTS variants)
    if(v STREQUAL "-")
      set(v "")
    endif()
    _lc_deps(vdeps "${v}" ${deps})
    if(A_INTERFACE OR NOT sources)
      add_library(${name}${v} INTERFACE)
      target_include_directories(${name}${v} INTERFACE ${A_INCLUDES})
      target_link_libraries(${name}${v} INTERFACE ${vdeps})
    else()
      add_library(${name}${v} STATIC ${sources})
      target_include_directories(${name}${v} PUBLIC ${A_INCLUDES})
      target_link_libraries(${name}${v} PUBLIC ${vdeps})
      _lc_flags(${name}${v} "${v}")
    endif()
  endforeach()
endfunction()

# An executable of the given variant ("" or "_plain") linked with our libraries and `extra`.
function(_lc_executable name variant sources deps extra)
  _lc_deps(vdeps "${variant}" ${deps})
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${vdeps} ${extra})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  _lc_flags(${name} "${variant}")
endfunction()

function(lc_test name)
  cmake_parse_arguments(A "WIN_ONLY;HOST_ONLY" "" "SOURCES;DEPS;FIXTURES;ARGS" ${ARGN})
  if(LC_TARGET STREQUAL "fuzz" OR (A_WIN_ONLY AND NOT WIN32) OR (A_HOST_ONLY AND WIN32))
    return()
  endif()
  _lc_executable(${name} "" "${A_SOURCES};${CMAKE_SOURCE_DIR}/cmake/gtest_main.cpp" "${A_DEPS}" "${LC_GTEST}")
  add_test(NAME ${name} COMMAND ${name} ${A_ARGS})
  set_tests_properties(${name} PROPERTIES TIMEOUT 600)
  if(A_FIXTURES)
    set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED "${A_FIXTURES}")
    set(envs)
    foreach(f IN LISTS A_FIXTURES)
      get_property(envs_f GLOBAL PROPERTY LC_FIXTURE_ENV_${f})
      list(APPEND envs ${envs_f})
    endforeach()
    if(envs)
      set_tests_properties(${name} PROPERTIES ENVIRONMENT "${envs}")
    endif()
  endif()
endfunction()

# Under Wine, the test executable `target` runs once more as the test `name`, only the tests
# matching the GoogleTest `filter`, without an audio output device (Wine's ALSA driver off; the
# Wine tests otherwise have one that plays into nothing, from scripts/lib/wine.sh).
function(lc_test_without_audio_device name target filter)
  if(NOT TARGET ${target})
    return()
  endif()
  add_test(NAME ${name} COMMAND ${target} --gtest_filter=${filter})
  set_tests_properties(${name} PROPERTIES TIMEOUT 600
    ENVIRONMENT_MODIFICATION "WINEDLLOVERRIDES=string_append:\\;winealsa.drv=d")
endfunction()

function(lc_benchmark name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  if(NOT LC_TARGET STREQUAL "host")
    return()
  endif()
  _lc_executable(${name} "_plain" "${A_SOURCES}" "${A_DEPS}" benchmark::benchmark)
  set_property(GLOBAL APPEND PROPERTY LC_BENCHMARKS ${name})
endfunction()

# In the host and win presets a fuzz target with a seed folder (fuzz/NAME/ beside it) becomes the
# test NAME_seeds, which feeds every seed through the entry point once: the named regressions
# found by fuzzing stay tests in every preset.
function(lc_fuzzer name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  if(NOT LC_TARGET STREQUAL "fuzz")
    set(seeds ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/${name})
    if(IS_DIRECTORY ${seeds})
      lc_test(${name}_seeds SOURCES ${A_SOURCES} ${CMAKE_SOURCE_DIR}/cmake/fuzz_seeds_test.cpp DEPS ${A_DEPS})
      if(WIN32)
        set(seeds "Z:${seeds}")
      endif()
      target_compile_definitions(${name}_seeds PRIVATE LC_FUZZ_SEEDS="${seeds}")
    endif()
    return()
  endif()
  _lc_executable(${name} "" "${A_SOURCES}" "${A_DEPS}" "")
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
endfunction()

# PLAIN_COPY also builds ${name}_plain on the host, unsanitized, for the benchmarks to run.
function(lc_tool name)
  cmake_parse_arguments(A "HOST_ONLY;WIN_ONLY;GUI;PLAIN_COPY" "" "SOURCES;DEPS" ${ARGN})
  if(LC_TARGET STREQUAL "fuzz" OR (A_HOST_ONLY AND WIN32) OR (A_WIN_ONLY AND NOT WIN32))
    return()
  endif()
  _lc_executable(${name} "" "${A_SOURCES}" "${A_DEPS}" "")
  if(A_PLAIN_COPY AND LC_TARGET STREQUAL "host")
    _lc_executable(${name}_plain "_plain" "${A_SOURCES}" "${A_DEPS}" "")
  endif()
  if(WIN32 AND A_GUI)
    set_target_properties(${name} PROPERTIES WIN32_EXECUTABLE ON)
  endif()
endfunction()

function(lc_native_service fixture)
  cmake_parse_arguments(A "" "NAME" "COMMAND" ${ARGN})
  if(NOT WIN32)
    return()
  endif()
  set(run_dir ${CMAKE_BINARY_DIR}/run)
  set(port_file ${run_dir}/${A_NAME}.port)
  add_test(NAME start_${A_NAME}
           COMMAND ${CMAKE_SOURCE_DIR}/scripts/service start ${A_NAME} ${port_file} ${A_COMMAND})
  add_test(NAME stop_${A_NAME} COMMAND ${CMAKE_SOURCE_DIR}/scripts/service stop ${A_NAME} ${port_file})
  set_tests_properties(start_${A_NAME} PROPERTIES FIXTURES_SETUP ${fixture} LABELS service)
  set_tests_properties(stop_${A_NAME} PROPERTIES FIXTURES_CLEANUP ${fixture} LABELS service)
  string(TOUPPER ${A_NAME} upper)
  set_property(GLOBAL APPEND PROPERTY LC_FIXTURE_ENV_${fixture} "LC_${upper}_PORT_FILE=Z:${port_file}")
endfunction()

# Gives every variant of one of our libraries the stb headers, and compiles the file that holds
# stb's implementation without our warnings: stb's code is not ours to warn about, it shifts
# negative values left on purpose and copies zero bytes from null pointers.
function(lc_use_stb library implementation)
  foreach(v "" _plain)
    if(TARGET ${library}${v})
      target_include_directories(${library}${v} SYSTEM PRIVATE /usr/include/stb)
    endif()
  endforeach()
  set(options -w)
  if(LC_SANITIZE OR LC_FUZZ)
    list(APPEND options -fno-sanitize=shift,nonnull-attribute)
  endif()
  set_source_files_properties(${implementation} PROPERTIES COMPILE_OPTIONS "${options}")
endfunction()
