/*
 * Wraps WinSock sockets so that their events arrive as virtual calls. Attach enters the handle in
 * a map and has WSAAsyncSelect post WM_SOCKET_NOTIFY to a hidden window; SinkProc then finds the
 * object by handle and calls the matching handler. Map and window are thread-local, so a socket
 * must be attached, detached and closed on one thread, and that thread must pump messages for any
 * handler to run.
 */
#include "platform/mfc/CAsyncSocket.h"

#include <map>

#include "platform/compat/WindowMessages.h"

namespace {

const char kSinkClass[] = "LcSocketSink";

// Each thread's hidden window and its sockets by handle.
struct ThreadSockets {
    HWND sink = nullptr;
    std::map<SOCKET, CAsyncSocket*> sockets;
    // Runs as the thread ends, on the thread that made the window, which is the only one allowed
    // to destroy it.
    ~ThreadSockets() {
        if (sink) DestroyWindow(sink);
    }
};

thread_local ThreadSockets t_sockets;

HWND ThreadSink(WNDPROC proc) {
    if (!t_sockets.sink) {
        static ATOM registered = 0;
        if (!registered) {
            WNDCLASSA wc = {};
            wc.lpfnWndProc = proc;
            wc.hInstance = GetModuleHandleA(nullptr);
            wc.lpszClassName = kSinkClass;
            registered = RegisterClassA(&wc);
        }
        // A message-only window: HWND_MESSAGE as parent keeps it off the screen and out of
        // broadcasts. It is made at the thread's first use and then kept.
        t_sockets.sink = CreateWindowExA(0, kSinkClass, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                         GetModuleHandleA(nullptr), nullptr);
    }
    return t_sockets.sink;
}

bool Resolve(const char* host, UINT port, SOCKADDR_IN& address) {
    address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<u_short>(port));
    // A dotted address is converted directly; INADDR_NONE means the text is not one, and only then
    // is the name looked up, which blocks the thread.
    address.sin_addr.s_addr = inet_addr(host);
    if (address.sin_addr.s_addr != INADDR_NONE) return true;
    const hostent* found = gethostbyname(host);
    if (!found || found->h_addrtype != AF_INET || !found->h_addr_list[0]) {
        WSASetLastError(WSAEINVAL);
        return false;
    }
    memcpy(&address.sin_addr, found->h_addr_list[0], 4);
    return true;
}

}  // namespace

BOOL AfxSocketInit() {
    WSADATA data;
    return WSAStartup(MAKEWORD(1, 1), &data) == 0;
}

CAsyncSocket::CAsyncSocket() {}

CAsyncSocket::~CAsyncSocket() {
    if (m_hSocket != INVALID_SOCKET) {
        // The derived part is already gone here, so an override of Close does not run; the
        // qualified call makes that plain.
        CAsyncSocket::Close();
    }
}

void CAsyncSocket::Register() {
    t_sockets.sockets[m_hSocket] = this;
}

void CAsyncSocket::Unregister() {
    auto it = t_sockets.sockets.find(m_hSocket);
    // The entry is removed only if it is still this object's, so another object registered under
    // the same handle keeps its own.
    if (it != t_sockets.sockets.end() && it->second == this) {
        t_sockets.sockets.erase(it);
    }
}

LRESULT CALLBACK CAsyncSocket::SinkProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_SOCKET_NOTIFY) {
        return DefWindowProcA(window, message, wParam, lParam);
    }
    auto it = t_sockets.sockets.find(static_cast<SOCKET>(wParam));
    if (it == t_sockets.sockets.end()) {
        return 0;  // a late notification of a socket that was closed or detached
    }
    // Nothing uses this pointer once the handler has returned, so a handler may close or even
    // delete its socket.
    CAsyncSocket* socket = it->second;
    const int error = WSAGETSELECTERROR(lParam);
    switch (WSAGETSELECTEVENT(lParam)) {
    case FD_READ: socket->OnReceive(error); break;
    case FD_WRITE: socket->OnSend(error); break;
    case FD_OOB: socket->OnOutOfBandData(error); break;
    case FD_ACCEPT: socket->OnAccept(error); break;
    case FD_CONNECT: socket->OnConnect(error); break;
    case FD_CLOSE: socket->OnClose(error); break;
    default: break;
    }
    return 0;
}

BOOL CAsyncSocket::Create(UINT port, int type, long events, const char* address) {
    const SOCKET s = socket(AF_INET, type, 0);
    if (s == INVALID_SOCKET) return FALSE;
    SOCKADDR_IN local = {};
    local.sin_family = AF_INET;
    local.sin_port = htons(static_cast<u_short>(port));
    local.sin_addr.s_addr = address ? inet_addr(address) : htonl(INADDR_ANY);
    // With neither port nor address there is no bind, and WinSock picks a local address when the
    // socket connects.
    if ((port != 0 || address) && bind(s, reinterpret_cast<SOCKADDR*>(&local), sizeof local) == SOCKET_ERROR) {
        // closesocket may change the thread's last error, so the cause is saved and put back for
        // the caller.
        const int error = WSAGetLastError();
        closesocket(s);
        WSASetLastError(error);
        return FALSE;
    }
    if (!Attach(s, events)) {
        const int error = WSAGetLastError();
        closesocket(s);
        m_hSocket = INVALID_SOCKET;
        WSASetLastError(error);
        return FALSE;
    }
    return TRUE;
}

// On failure the handle stays open and belongs to the caller, as Create and Accept show by closing
// it. The object should hold no socket beforehand, since m_hSocket is simply overwritten.
BOOL CAsyncSocket::Attach(SOCKET socket, long events) {
    if (!ThreadSink(&CAsyncSocket::SinkProc)) return FALSE;
    m_hSocket = socket;
    Register();
    if (!AsyncSelect(events)) {
        Unregister();
        m_hSocket = INVALID_SOCKET;
        return FALSE;
    }
    return TRUE;
}

SOCKET CAsyncSocket::Detach() {
    const SOCKET s = m_hSocket;
    if (s != INVALID_SOCKET) {
        // An event mask of 0 stops new notifications. Messages already queued still arrive, but
        // SinkProc drops them because the map entry is gone.
        if (t_sockets.sink) WSAAsyncSelect(s, t_sockets.sink, 0, 0);
        Unregister();
        m_hSocket = INVALID_SOCKET;
    }
    return s;
}

BOOL CAsyncSocket::AsyncSelect(long events) {
    // This also makes the socket non-blocking, and each call replaces the earlier event mask.
    return WSAAsyncSelect(m_hSocket, ThreadSink(&CAsyncSocket::SinkProc), WM_SOCKET_NOTIFY, events) != SOCKET_ERROR;
}

BOOL CAsyncSocket::Connect(const char* host, UINT port) {
    SOCKADDR_IN address;
    if (!host || !Resolve(host, port, address)) {
        // Gives a null host and a failed lookup the same error code.
        WSASetLastError(WSAEINVAL);
        return FALSE;
    }
    return ConnectHelper(reinterpret_cast<SOCKADDR*>(&address), sizeof address);
}

BOOL CAsyncSocket::Connect(const SOCKADDR* address, int length) { return ConnectHelper(address, length); }

BOOL CAsyncSocket::ConnectHelper(const SOCKADDR* address, int length) {
    return connect(m_hSocket, address, length) != SOCKET_ERROR;
}

BOOL CAsyncSocket::Listen(int backlog) { return listen(m_hSocket, backlog) != SOCKET_ERROR; }

BOOL CAsyncSocket::GetPeerName(SOCKADDR* address, int* length) {
    return getpeername(m_hSocket, address, length) != SOCKET_ERROR;
}

// The new connection is attached to the calling thread with all events on; if that fails it is
// closed, as no object would own it.
BOOL CAsyncSocket::Accept(CAsyncSocket& connected, SOCKADDR* address, int* length) {
    const SOCKET s = accept(m_hSocket, address, length);
    if (s == INVALID_SOCKET) return FALSE;
    if (!connected.Attach(s)) {
        closesocket(s);
        return FALSE;
    }
    return TRUE;
}

void CAsyncSocket::Close() {
    if (m_hSocket != INVALID_SOCKET) {
        // Must come before m_hSocket is reset, as it is the key of the map entry.
        Unregister();
        closesocket(m_hSocket);
        m_hSocket = INVALID_SOCKET;
    }
}

int CAsyncSocket::Receive(void* buffer, int length, int flags) {
    // Returns the byte count, 0 once the peer has closed its side, or SOCKET_ERROR, with
    // WSAEWOULDBLOCK when nothing is waiting.
    return recv(m_hSocket, static_cast<char*>(buffer), length, flags);
}

int CAsyncSocket::Send(const void* buffer, int length, int flags) {
    return send(m_hSocket, static_cast<const char*>(buffer), length, flags);
}

void CAsyncSocket::OnReceive(int) {}
void CAsyncSocket::OnSend(int) {}
void CAsyncSocket::OnOutOfBandData(int) {}
void CAsyncSocket::OnAccept(int) {}
void CAsyncSocket::OnConnect(int) {}
void CAsyncSocket::OnClose(int) {}
