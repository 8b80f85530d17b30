# CAsyncSocket over WinSock (Windows only).
lc_library(lc_mfc_socket
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/CAsyncSocket.cpp
  DEPS lc_compat ws2_32)
lc_test(mfc_socket_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/CAsyncSocket_test.cpp DEPS lc_mfc_socket WIN_ONLY)
