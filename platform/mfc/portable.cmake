# CString and the simple collections: portable, every preset.
lc_library(lc_mfc_portable PORTABLE
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/CString.cpp
  DEPS lc_compat)
lc_test(mfc_portable_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/CString_test.cpp
  DEPS lc_mfc_portable)
