/*
 * Runs the proxy handshake inside an asynchronous socket and hides it from the owner. The connect
 * and listen calls record the target, set m_mode and connect to the proxy instead; OnConnect then
 * sends the first message and OnReceive passes replies to m_handshake. While m_mode is not
 * kProxyModeNone, Send and Receive report that they would block. Success clears the mode and calls
 * OnSend or OnAccept; failure closes the socket and calls OnProxyFailed.
 */
#include "utility/net/proxy/ProxySocket.h"

#include <algorithm>

#include "utility/base/Log.h"

CProxySocket::CProxySocket() {}

CProxySocket::~CProxySocket() {
    if (m_hSocket != INVALID_SOCKET) {
        CProxySocket::Close();
    }
}

void CProxySocket::SetProxyType(int kind) {
    // Starting from fresh settings drops the previous proxy's host and credentials. SetProxy and
    // SetProxyAuth therefore call down to this before filling in their own fields.
    m_settings = ProxySettings();
    m_settings.kind = kind;
}

void CProxySocket::SetProxy(int kind, const char* proxyHost, int proxyPort) {
    SetProxyType(kind);
    m_settings.host = proxyHost ? proxyHost : "";
    m_settings.port = proxyPort;
}

void CProxySocket::SetProxyAuth(int kind, const char* proxyHost, int proxyPort, const char* user,
                                const char* password) {
    SetProxy(kind, proxyHost, proxyPort);
    m_settings.user = user ? user : "";
    m_settings.password = password ? password : "";
    m_settings.authenticate = true;
}

// m_lastError and the proxy settings survive, so the reason can still be read and the socket used
// again with the same proxy.
void CProxySocket::Close() {
    m_handshake.Reset();
    m_mode = kProxyModeNone;
    m_done = false;
    CAsyncSocket::Close();
}

int CProxySocket::Receive(void* buffer, int length, int flags) {
    // The handshake itself calls the CAsyncSocket versions directly, which bypass this block.
    // Without it the owner could take bytes of the proxy's reply.
    if (m_mode != kProxyModeNone) {
        WSASetLastError(WSAEWOULDBLOCK);
        return SOCKET_ERROR;
    }
    return CAsyncSocket::Receive(buffer, length, flags);
}

int CProxySocket::Send(const void* buffer, int length, int flags) {
    if (m_mode != kProxyModeNone) {
        WSASetLastError(WSAEWOULDBLOCK);
        return SOCKET_ERROR;
    }
    return CAsyncSocket::Send(buffer, length, flags);
}

BOOL CProxySocket::ConnectToProxy() {
    m_lastError = kProxyOk;
    return CAsyncSocket::Connect(m_settings.host.c_str(), static_cast<UINT>(m_settings.port));
}

BOOL CProxySocket::ConnectAddr(const SOCKADDR* address, int length) {
    if (m_settings.kind == kProxyNone) {
        return ConnectHelper(address, length);
    }
    // With a proxy the address is read as IPv4, whatever length says.
    const SOCKADDR_IN* target = reinterpret_cast<const SOCKADDR_IN*>(address);
    m_targetAddress = target->sin_addr.s_addr;
    m_targetPort = ntohs(target->sin_port);
    m_targetHost.clear();
    m_mode = kProxyModeConnect;
    const BOOL result = ConnectToProxy();
    // WSAEWOULDBLOCK means the connect is under way, so the mode must stay set for OnConnect to
    // start the handshake.
    if (!result && GetLastError() != WSAEWOULDBLOCK) {
        m_mode = kProxyModeNone;
    }
    return result;
}

BOOL CProxySocket::ConnectHost(const char* host, UINT port) {
    if (m_settings.kind == kProxyNone) {
        return CAsyncSocket::Connect(host, port);
    }
    SOCKADDR_IN target = {};
    target.sin_family = AF_INET;
    target.sin_port = htons(static_cast<u_short>(port));
    target.sin_addr.s_addr = inet_addr(host);
    if (target.sin_addr.s_addr == INADDR_NONE) {
        // Reached when the text is not a dotted address; the lookup blocks the calling thread.
        if (const hostent* found = gethostbyname(host)) {
            if (found->h_addrtype == AF_INET && found->h_addr_list[0]) {
                memcpy(&target.sin_addr, found->h_addr_list[0], 4);
            }
        }
    }
    if (target.sin_addr.s_addr != INADDR_NONE && target.sin_addr.s_addr != 0) {
        const BOOL result = ConnectAddr(reinterpret_cast<SOCKADDR*>(&target), sizeof target);
        if (result || GetLastError() == WSAEWOULDBLOCK) {
            // ConnectAddr clears the name, so it is put back afterwards. An HTTP proxy is then
            // sent the name rather than the resolved address.
            m_targetHost = host;
        }
        return result;
    }
    // Plain SOCKS4 requests have no field for a name, so an unresolved host ends here. The other
    // kinds leave the lookup to the proxy, marked by a target address of 0.
    if (m_settings.kind == kProxySocks4) {
        WSASetLastError(WSAEINVAL);
        return FALSE;
    }
    m_targetAddress = 0;
    m_targetPort = port;
    m_targetHost = host;
    m_mode = kProxyModeConnect;
    if (!ConnectToProxy() && GetLastError() != WSAEWOULDBLOCK) {
        m_mode = kProxyModeNone;
        return FALSE;
    }
    return TRUE;
}

BOOL CProxySocket::ListenThroughProxy(const SOCKADDR_IN& address) {
    m_targetAddress = address.sin_addr.s_addr;
    m_targetPort = 0;
    m_targetHost.clear();
    m_mode = kProxyModeBind;
    if (!ConnectToProxy() && GetLastError() != WSAEWOULDBLOCK) {
        m_mode = kProxyModeNone;
        return FALSE;
    }
    return TRUE;
}

BOOL CProxySocket::StartListen() { return Listen(5); }

BOOL CProxySocket::AcceptProxied(CAsyncSocket& socket) {
    if (m_settings.kind == kProxyNone) {
        return Accept(socket);
    }
    // The connection the proxy accepted runs on this object's handle.
    const SOCKET handle = Detach();
    return handle != INVALID_SOCKET && socket.Attach(handle, allEvents);
}

bool CProxySocket::SendAll(const std::vector<std::uint8_t>& bytes) {
    if (bytes.empty()) return true;
    // A partial send counts as failure, since the unsent remainder is not kept for a later try.
    return CAsyncSocket::Send(bytes.data(), static_cast<int>(bytes.size())) == static_cast<int>(bytes.size());
}

void CProxySocket::Fail(ProxyError error) {
    // Close resets m_mode, so it is saved for the callback. The callback comes last, when the
    // socket is closed and m_lastError is set.
    const int mode = m_mode;
    WriteLog("proxy handshake failed: %s", ProxyErrorText(error));
    CProxySocket::Close();
    m_lastError = error;
    OnProxyFailed(mode);
}

void CProxySocket::StartHandshake() {
    ProxyTarget target;
    target.mode = static_cast<ProxyMode>(m_mode);
    target.host = m_targetHost;
    target.address = m_targetAddress;
    target.port = static_cast<std::uint16_t>(m_targetPort);
    ProxyCredentials credentials;
    credentials.enabled = m_settings.authenticate;
    credentials.user = m_settings.user;
    credentials.password = m_settings.password;
    std::vector<std::uint8_t> first;
    if (!m_handshake.Start(static_cast<ProxyKind>(m_settings.kind), target, credentials, first)) {
        Fail(m_handshake.GetError());
    } else if (!SendAll(first)) {
        Fail(kProxySendFailed);
    }
}

void CProxySocket::OnConnect(int error) {
    CAsyncSocket::OnConnect(error);
    if (error != 0) {
        // The proxy cannot be reached: reported at once, so a waiting connect ends.
        if (m_mode != kProxyModeNone) {
            Fail(kProxyReceiveFailed);
        }
        return;
    }
    // The idle test keeps a repeated notification from starting a second handshake on the same
    // connection.
    if (m_mode != kProxyModeNone && m_handshake.GetState() == CProxyHandshake::kIdle) {
        StartHandshake();
    }
}

void CProxySocket::OnClose(int error) {
    if (m_mode == kProxyModeNone) {
        CAsyncSocket::OnClose(error);
        return;
    }
    // What the proxy sent before it closed is read first; it may end the handshake.
    if (error == 0 && m_handshake.GetState() == CProxyHandshake::kRunning) OnReceive(0);
    // OnReceive may have finished the handshake or already reported a failure; both clear the
    // mode, so the owner is not told twice.
    if (m_mode != kProxyModeNone) Fail(kProxyReceiveFailed);
}

void CProxySocket::OnReceive(int error) {
    CAsyncSocket::OnReceive(error);
    if (m_mode == kProxyModeNone) {
        return;  // ordinary data, read by the owner
    }
    if (m_handshake.GetState() != CProxyHandshake::kRunning) {
        Fail(kProxyNotStarted);
        return;
    }
    std::uint8_t buffer[512];
    // The mode is tested again on each pass because OnProxyBound may close the socket. Reading
    // only the wanted bytes leaves tunnelled data in the socket for the owner.
    while (m_mode != kProxyModeNone && m_handshake.BytesWanted() > 0) {
        const std::size_t want = std::min(m_handshake.BytesWanted(), sizeof buffer);
        const int n = CAsyncSocket::Receive(buffer, static_cast<int>(want));
        if (n == SOCKET_ERROR && GetLastError() == WSAEWOULDBLOCK) {
            // The partial reply stays in m_handshake, and the next receive notification carries on
            // from there.
            return;
        }
        if (n <= 0) {
            Fail(kProxyReceiveFailed);
            return;
        }
        std::vector<std::uint8_t> reply;
        const CProxyHandshake::State state = m_handshake.Feed(buffer, static_cast<std::size_t>(n), reply);
        // Feed's answer goes out before the state is acted on; most passes produce none, which
        // SendAll counts as sent.
        if (state != CProxyHandshake::kFailed && !SendAll(reply)) {
            Fail(kProxySendFailed);
            return;
        }
        switch (state) {
        case CProxyHandshake::kFailed:
            Fail(m_handshake.GetError());
            return;
        case CProxyHandshake::kDone:
            // Cleared before OnSend so that the owner can already send from inside the callback.
            m_mode = kProxyModeNone;
            m_done = true;
            OnSend(0);
            return;
        case CProxyHandshake::kBound: {
            DWORD address = m_handshake.GetBoundAddress();
            // With no usable address in the reply, the proxy's own address, taken from this
            // connection, is reported instead.
            if (address == 0) {
                SOCKADDR_IN peer = {};
                int length = sizeof peer;
                if (!GetPeerName(reinterpret_cast<SOCKADDR*>(&peer), &length)) {
                    Fail(kProxyReceiveFailed);
                    return;
                }
                address = peer.sin_addr.s_addr;
            }
            // The handshake is running again before the callback, and the loop then goes on to
            // wait for the second reply.
            m_handshake.ContinueAfterBound();
            OnProxyBound(address, m_handshake.GetBoundPort());
            break;
        }
        case CProxyHandshake::kAccepted:
            // The peer is now connected over this same socket; with the mode cleared, OnAccept can
            // pass it on through AcceptProxied.
            m_mode = kProxyModeNone;
            OnAccept(0);
            return;
        default:
            break;
        }
    }
}
