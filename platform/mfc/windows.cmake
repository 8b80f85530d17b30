# The window classes: Windows only, over the real Win32 API.
if(WIN32)
  enable_language(RC)
endif()
set(_mfc ${CMAKE_CURRENT_LIST_DIR})
lc_library(lc_mfc_windows
  WIN_SOURCES
    ${_mfc}/CWnd.cpp ${_mfc}/CWinThread.cpp ${_mfc}/CWinApp.cpp ${_mfc}/CDialog.cpp ${_mfc}/CDialogBar.cpp
    ${_mfc}/MessageBox.cpp ${_mfc}/CRichEditCtrl.cpp ${_mfc}/CToolTipCtrl.cpp ${_mfc}/CDC.cpp
    ${_mfc}/CImageList.cpp ${_mfc}/CSplitterWnd.cpp ${_mfc}/CView.cpp ${_mfc}/CFrameWnd.cpp
    ${_mfc}/CSingleDocTemplate.cpp ${_mfc}/CInternetSession.cpp ${_mfc}/CListCtrl.cpp ${_mfc}/CMenu.cpp
    ${_mfc}/OleHost.cpp ${_mfc}/CHtmlView.cpp
  WIN_DEPS comctl32 gdi32 ole32 oleaut32 uuid wininet)
lc_test(mfc_windows_test WIN_ONLY
  SOURCES ${_mfc}/CWnd_test.cpp ${_mfc}/CDialog_test.cpp ${_mfc}/CWinThread_test.cpp
          ${_mfc}/CInternetSession_test.cpp ${_mfc}/CSplitterWnd_test.cpp ${_mfc}/CFrameWnd_test.cpp ${_mfc}/mfc_test.rc
  DEPS lc_mfc_windows)
