// CProxySocket: a CAsyncSocket that reaches its target through a SOCKS4, SOCKS4A, SOCKS5 or
// HTTP CONNECT proxy (or directly), running the handshake from its socket notifications.
// Success in connect mode is reported as OnSend(0); in bind mode as OnProxyBound, then
// OnAccept(0). A failure closes the socket and calls OnProxyFailed with the mode.
#pragma once

#include <string>
#include <vector>

#include "platform/mfc/CAsyncSocket.h"
#include "utility/net/proxy/ProxyHandshake.h"

struct ProxySettings {
    int kind = kProxyNone;
    std::string host;
    int port = 0;
    std::string user;
    std::string password;
    bool authenticate = false;
};

class CProxySocket : public CAsyncSocket {
public:
    CProxySocket();
    ~CProxySocket() override;

    void SetProxyType(int kind);
    void SetProxy(int kind, const char* proxyHost, int proxyPort);
    void SetProxyAuth(int kind, const char* proxyHost, int proxyPort, const char* user, const char* password);

    void Close() override;
    // While a handshake runs they fail with WSAEWOULDBLOCK.
    int Receive(void* buffer, int length, int flags = 0) override;
    int Send(const void* buffer, int length, int flags = 0) override;
    void OnReceive(int error) override;
    void OnConnect(int error) override;
    // A proxy that closes before the handshake has ended fails it at once.
    void OnClose(int error) override;

    virtual BOOL ConnectAddr(const SOCKADDR* address, int length);
    virtual BOOL ConnectHost(const char* host, UINT port);
    virtual BOOL AcceptProxied(CAsyncSocket& socket);
    virtual BOOL ListenThroughProxy(const SOCKADDR_IN& address);
    virtual BOOL StartListen();
    virtual void OnProxyFailed(int mode) = 0;
    // Bind mode: the proxy listens at this address (network order) and port (host order).
    virtual void OnProxyBound(DWORD address, UINT port) = 0;

    int GetMode() const { return m_mode; }
    // Why the last handshake failed (kProxyOk when it did not).
    ProxyError GetProxyError() const { return m_lastError; }

protected:
    // True once a connect-mode handshake has completed (its OnSend(0) follows).
    bool IsHandshakeDone() const { return m_done; }

private:
    BOOL ConnectToProxy();
    void StartHandshake();
    void Fail(ProxyError error);
    bool SendAll(const std::vector<std::uint8_t>& bytes);

    std::string m_targetHost;
    CProxyHandshake m_handshake;
    int m_mode = kProxyModeNone;
    UINT m_targetPort = 0;      // host order
    DWORD m_targetAddress = 0;  // network order; 0 = send the host name
    ProxySettings m_settings;
    bool m_done = false;
    ProxyError m_lastError = kProxyOk;
};
