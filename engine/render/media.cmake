# Sound and screenshots: the sound manager over the resource manager's samples, MCI and the
# system's sound functions.
lc_library(lc_render_media PORTABLE
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/SoundManager.cpp
  DEPS lc_compat lc_resources lc_engine_base lc_engine_util)

lc_test(render_media_test
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/SoundManager_test.cpp
  DEPS lc_render_media lc_fixtures)
