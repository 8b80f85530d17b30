#include "platform/mfc/CWinThread.h"

#include "platform/mfc/CWnd.h"

namespace {
thread_local CWinThread* t_thread = nullptr;
}

CWinThread* AfxGetThread() { return t_thread; }

CWinThread::~CWinThread() {
    if (m_hThread) {
        ::CloseHandle(m_hThread);
    }
    if (m_ready) {
        ::CloseHandle(m_ready);
    }
}

BOOL CWinThread::InitInstance() { return FALSE; }

int CWinThread::ExitInstance() { return 0; }

BOOL CWinThread::OnThreadMessage(const MSG&) { return FALSE; }

BOOL CWinThread::PreTranslateMessage(MSG* msg) {
    if (!msg->hwnd) {
        return OnThreadMessage(*msg);
    }
    for (HWND h = msg->hwnd; h;) {
        if (CWnd* wnd = CWnd::FromHandlePermanent(h); wnd && wnd->PreTranslateMessage(msg)) {
            return TRUE;
        }
        h = (::GetWindowLongA(h, GWL_STYLE) & WS_CHILD) ? ::GetParent(h) : nullptr;
    }
    return FALSE;
}

BOOL CWinThread::PumpMessage() {
    MSG msg;
    BOOL got = ::GetMessageA(&msg, nullptr, 0, 0);
    if (got == 0 || got == -1) {
        if (got == 0) {
            ::PostQuitMessage(static_cast<int>(msg.wParam));  // leave it for Run to read the code
        }
        return FALSE;
    }
    if (!PreTranslateMessage(&msg)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageA(&msg);
    }
    return TRUE;
}

int CWinThread::Run() {
    MSG msg;
    for (;;) {
        BOOL got = ::GetMessageA(&msg, nullptr, 0, 0);
        if (got == 0 || got == -1) {
            break;
        }
        if (!PreTranslateMessage(&msg)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageA(&msg);
        }
    }
    return ExitInstance();
}

DWORD WINAPI CWinThread::ThreadMain(LPVOID param) {
    auto* self = static_cast<CWinThread*>(param);
    t_thread = self;
    MSG msg;
    ::PeekMessageA(&msg, nullptr, WM_USER, WM_USER, PM_NOREMOVE);  // creates the queue
    self->m_initOk = self->InitInstance();
    BOOL ok = self->m_initOk;
    ::SetEvent(self->m_ready);  // the starter may delete the object from here on when !ok
    if (!ok) {
        return 1;
    }
    int code = self->Run();
    if (self->m_bAutoDelete) {
        delete self;
    }
    t_thread = nullptr;
    return static_cast<DWORD>(code);
}

BOOL CWinThread::CreateThread(int priority) {
    m_ready = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
    if (!m_ready) {
        return FALSE;
    }
    m_hThread = ::CreateThread(nullptr, 0, &ThreadMain, this, CREATE_SUSPENDED, &m_nThreadID);
    if (!m_hThread) {
        return FALSE;
    }
    ::SetThreadPriority(m_hThread, priority);
    ::ResumeThread(m_hThread);
    HANDLE waits[2] = {m_ready, m_hThread};
    DWORD which = ::WaitForMultipleObjects(2, waits, FALSE, INFINITE);
    if (which != WAIT_OBJECT_0 || !m_initOk) {
        ::WaitForSingleObject(m_hThread, INFINITE);
        return FALSE;
    }
    return TRUE;
}

CWinThread* AfxBeginThread(const CRuntimeClass* threadClass, int priority) {
    CObject* object = threadClass ? threadClass->CreateObject() : nullptr;
    auto* thread = dynamic_cast<CWinThread*>(object);
    if (!thread) {
        delete object;
        return nullptr;
    }
    if (!thread->CreateThread(priority)) {
        delete thread;
        return nullptr;
    }
    return thread;
}

void AfxEndThread(UINT exitCode) { ::PostQuitMessage(static_cast<int>(exitCode)); }
