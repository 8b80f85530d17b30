/*
 * Shows a message box captioned with the application's name or, without one, with the program's
 * file name stripped of folder and extension. The main window owns the box if it still exists;
 * otherwise the box has no owner.
 */
#include "platform/mfc/MessageBox.h"

#include <cstring>

#include "platform/mfc/CWinApp.h"
#include "platform/mfc/CWnd.h"

int AfxMessageBox(const char* text, UINT type) {
    char caption[MAX_PATH] = "";
    CWinApp* app = AfxGetApp();
    if (app && app->m_pszAppName) {
        lstrcpynA(caption, app->m_pszAppName, sizeof caption);
    } else {
        char path[MAX_PATH] = "";
        ::GetModuleFileNameA(nullptr, path, sizeof path);
        const char* base = path;
        // The second byte of a two-byte character can equal a backslash, so a bytewise scan could
        // cut the name in the wrong place.
        for (const char* p = path; *p; p = ::CharNextA(p)) {  // steps over two-byte characters
            if (*p == '\\' || *p == '/') {
                base = p + 1;
            }
        }
        lstrcpynA(caption, base, sizeof caption);
        // Cuts at the last dot: "my.tool.exe" becomes "my.tool".
        if (char* dot = std::strrchr(caption, '.')) {
            *dot = '\0';
        }
    }
    CWnd* main = AfxGetMainWnd();
    HWND owner = main && main->IsWindow() ? main->m_hWnd : nullptr;
    return ::MessageBoxA(owner, text, caption, type);
}
