// CBlockingProxySocket: a blocking connect through a proxy that keeps the calling thread's
// window messages flowing while it waits. The connection's owner then takes the handle with
// Detach and hands it on.
#pragma once

#include "utility/net/proxy/ProxySocket.h"

class CBlockingProxySocket : public CProxySocket {
public:
    CBlockingProxySocket();
    ~CBlockingProxySocket() override;

    void OnSend(int error) override;
    void OnProxyFailed(int mode) override;
    void OnProxyBound(DWORD address, UINT port) override;

    // kind 0 connects directly (and ends at the time-out, as only one send notification comes);
    // a null user means no credentials. True once the handshake has completed within
    // timeoutSeconds; a refused handshake ends the wait at once. A WM_QUIT met while waiting
    // ends it too and is posted again.
    virtual BOOL ConnectThroughProxy(const char* host, UINT port, int kind, const char* proxyHost, int proxyPort,
                                     const char* user, const char* password, int timeoutSeconds, int reserved);

private:
    HANDLE m_connected;  // auto reset
    int m_sendCount = 0;
    bool m_failed = false;
};
