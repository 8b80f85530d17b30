/*
 * Makes an asynchronous proxy connect look synchronous to its caller. ConnectThroughProxy stores
 * the settings, starts the connect, then alternates between dispatching messages and waiting on an
 * event. The socket's callbacks arrive through that dispatching, on the same thread: OnSend and
 * OnProxyFailed set the event, and m_failed tells the two outcomes apart. The socket is left open
 * only on success.
 */
#include "utility/net/proxy/BlockingProxySocket.h"

CBlockingProxySocket::CBlockingProxySocket() : m_connected(CreateEventA(nullptr, FALSE, FALSE, nullptr)) {}

CBlockingProxySocket::~CBlockingProxySocket() {
    if (m_connected) CloseHandle(m_connected);
}

void CBlockingProxySocket::OnSend(int error) {
    CProxySocket::OnSend(error);
    ++m_sendCount;
    // The first comes when the proxy connection is writable, the second when the handshake is
    // complete; the handshake's own completion counts even if the first was not seen.
    if (m_sendCount >= 2 || IsHandshakeDone()) {
        SetEvent(m_connected);
    }
}

void CBlockingProxySocket::OnProxyFailed(int) {
    m_failed = true;
    SetEvent(m_connected);
}

void CBlockingProxySocket::OnProxyBound(DWORD, UINT) {}

BOOL CBlockingProxySocket::ConnectThroughProxy(const char* host, UINT port, int kind, const char* proxyHost,
                                               int proxyPort, const char* user, const char* password,
                                               int timeoutSeconds, int) {
    switch (kind) {
    case kProxyNone:
        SetProxyType(kProxyNone);
        break;
    case kProxySocks4:
    case kProxySocks4a:
        SetProxy(kind, proxyHost, proxyPort);
        break;
    case kProxySocks5:
    case kProxyHttp:
        if (user) {
            SetProxyAuth(kind, proxyHost, proxyPort, user, password);
        } else {
            SetProxy(kind, proxyHost, proxyPort);
        }
        break;
    default:
        return FALSE;
    }
    if (m_hSocket != INVALID_SOCKET) {
        Close();
    }
    if (!Create(0, SOCK_STREAM, allEvents) || !m_connected) {
        return FALSE;
    }
    // A signal, count or failure left over from an earlier attempt would end this wait wrongly, so
    // they are cleared before the connect starts.
    ResetEvent(m_connected);
    m_sendCount = 0;
    m_failed = false;
    if (!ConnectHost(host, port) && GetLastError() != WSAEWOULDBLOCK) {
        // Close may change the last error, so the cause is saved and put back for the caller.
        const int error = GetLastError();
        Close();
        WSASetLastError(error);
        return FALSE;
    }
    // One deadline for the whole wait, however many messages are dispatched meanwhile.
    const DWORD start = GetTickCount();
    // 15 gives 15000 ms; zero or less gives a limit of 0, so the loop makes one pass without
    // sleeping.
    const DWORD limit = static_cast<DWORD>(timeoutSeconds > 0 ? timeoutSeconds : 0) * 1000;
    bool signalled = false;
    for (;;) {
        MSG msg;
        // The queue is drained before the event is tested, because the callbacks that set it run
        // from these messages.
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                PostQuitMessage(static_cast<int>(msg.wParam));
                Close();
                return FALSE;
            }
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        if (signalled || WaitForSingleObject(m_connected, 0) == WAIT_OBJECT_0) {
            if (m_failed) {
                Close();
                return FALSE;
            }
            return TRUE;
        }
        // Unsigned subtraction survives the tick counter's wrap: from 0xFFFFFF00 to 0x00000100 is
        // 0x200, or 512 ms.
        const DWORD elapsed = GetTickCount() - start;
        if (elapsed >= limit) {
            Close();
            return FALSE;
        }
        // The event resets itself when it ends this wait.
        signalled = MsgWaitForMultipleObjects(1, &m_connected, FALSE, limit - elapsed, QS_ALLINPUT) == WAIT_OBJECT_0;
    }
}
