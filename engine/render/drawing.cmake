# Drawing: the sprite blitters, sprite drawing and scaling, the render layers and the screen renderer.
lc_library(lc_render_drawing PORTABLE
  SOURCES
    ${CMAKE_CURRENT_SOURCE_DIR}/SpriteBlitters.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/SpriteBlittersReference.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/SpriteBlittersFast.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/SpriteBlittersSse2.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/SpriteDraw.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/DirtyRectMerge.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/RenderLayer.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/ScreenRenderer.cpp
  WIN_SOURCES
    ${CMAKE_CURRENT_SOURCE_DIR}/GdiPresenter.cpp
  DEPS lc_compat lc_resources lc_engine_base lc_engine_util
  WIN_DEPS gdi32)
set(render_drawing_win_tests)
if(WIN32)
  set(render_drawing_win_tests ${CMAKE_CURRENT_SOURCE_DIR}/GdiPresenter_test.cpp)
endif()
lc_test(render_drawing_test
  SOURCES
    ${render_drawing_win_tests}
    ${CMAKE_CURRENT_SOURCE_DIR}/SpriteBlitters_test.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/SpriteDraw_test.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/DirtyRectMerge_test.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/RenderLayer_test.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/ScreenRenderer_test.cpp
  DEPS lc_render_drawing)
if(TARGET render_drawing_test)
  # The renderer tests write PNG pictures of failing frames (header-only stb).
  target_include_directories(render_drawing_test SYSTEM PRIVATE /usr/include/stb)
endif()
lc_benchmark(render_drawing_bench
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/SpriteBlitters_bench.cpp ${CMAKE_CURRENT_SOURCE_DIR}/ScreenRenderer_bench.cpp
  DEPS lc_render_drawing)
lc_fuzzer(render_drawing_fuzz
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/render_drawing_fuzz.cpp
  DEPS lc_render_drawing)
