// CWinApp: the application object, a CWinThread for the process's first thread. Exactly one
// exists; its constructor makes it the application that AfxGetApp returns.
#pragma once

#include <windows.h>

#include <memory>

#include "platform/mfc/CSingleDocTemplate.h"
#include "platform/mfc/CWinThread.h"

class CWinApp : public CWinThread {
public:
    explicit CWinApp(const char* appName = nullptr);
    ~CWinApp() override;

    HINSTANCE m_hInstance = nullptr;
    const char* m_pszAppName = nullptr;  // message box caption; the program's file name when null
    int m_nCmdShow = SW_SHOWNORMAL;

    // Takes the document template over; OnFileNew opens its document (frame shown with m_nCmdShow).
    void AddDocTemplate(CSingleDocTemplate* docTemplate) { m_docTemplate.reset(docTemplate); }
    void OnFileNew() {
        if (m_docTemplate) {
            m_docTemplate->OpenDocumentFile(m_nCmdShow);
        }
    }
    CSingleDocTemplate* GetDocTemplate() const { return m_docTemplate.get(); }

    HICON LoadIcon(UINT id) const;
    HCURSOR LoadStandardCursor(const char* name) const { return ::LoadCursorA(nullptr, name); }
    void BeginWaitCursor() { m_savedCursor = ::SetCursor(::LoadCursorA(nullptr, IDC_WAIT)); }
    void EndWaitCursor() { ::SetCursor(m_savedCursor); }

private:
    HCURSOR m_savedCursor = nullptr;
    std::unique_ptr<CSingleDocTemplate> m_docTemplate;
};

CWinApp* AfxGetApp();
CWnd* AfxGetMainWnd();
HINSTANCE AfxGetInstanceHandle();
// The module dialogs and other resources are loaded from: the program's, unless set.
HINSTANCE AfxGetResourceHandle();
void AfxSetResourceHandle(HINSTANCE module);

// The program's entry: runs the application's InitInstance, then its message loop, and returns
// the exit code (ExitInstance runs in both cases). The program's WinMain calls it.
int AfxWinMain(HINSTANCE instance, int cmdShow);

// Compatibility calls of the start-up that need no work on the systems we run on.
inline BOOL AfxEnableControlContainer() { return TRUE; }
inline BOOL Enable3dControls() { return TRUE; }
