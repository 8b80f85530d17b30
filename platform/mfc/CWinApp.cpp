/*
 * Keeps the application object in g_app, set by its constructor and cleared by its destructor, and
 * runs it from AfxWinMain. The object must therefore be constructed before AfxWinMain, which
 * otherwise returns 1.
 */
#include "platform/mfc/CWinApp.h"

#include <atomic>

#include "platform/mfc/CWnd.h"

namespace {
CWinApp* g_app = nullptr;
}

CWinApp::CWinApp(const char* appName) : m_pszAppName(appName) {
    m_bAutoDelete = FALSE;
    g_app = this;
}

CWinApp::~CWinApp() {
    if (g_app == this) {
        g_app = nullptr;
    }
}

HICON CWinApp::LoadIcon(UINT id) const {
    return ::LoadIconA(m_hInstance ? m_hInstance : ::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(id));
}

CWinApp* AfxGetApp() { return g_app; }

CWnd* AfxGetMainWnd() {
    // AfxWinMain does not register the application as the thread object, so on the first thread
    // the lookup falls back to g_app.
    CWinThread* thread = AfxGetThread();
    if (!thread) {
        thread = g_app;
    }
    return thread ? thread->m_pMainWnd : nullptr;
}

HINSTANCE AfxGetInstanceHandle() { return ::GetModuleHandleA(nullptr); }

namespace {
std::atomic<HINSTANCE> g_resourceModule{nullptr};
}

HINSTANCE AfxGetResourceHandle() {
    HINSTANCE module = g_resourceModule.load();
    return module ? module : ::GetModuleHandleA(nullptr);
}

void AfxSetResourceHandle(HINSTANCE module) { g_resourceModule.store(module); }

int AfxWinMain(HINSTANCE instance, int cmdShow) {
    CWinApp* app = g_app;
    if (!app) {
        return 1;
    }
    app->m_hInstance = instance;
    app->m_nCmdShow = cmdShow;
    app->m_nThreadID = ::GetCurrentThreadId();
    if (!app->InitInstance()) {
        // The result of ExitInstance is dropped here; a failed start gives exit code 1.
        app->ExitInstance();
        return 1;
    }
    return app->Run();
}
