// CGameConnection: the framework's connection to the game server. The client socket carries
// the messages; the connection adds the connect (directly or through the hall's proxy, with the
// greeting), the cipher key, and everything of CGameConnectionCore: send-and-wait with its
// time-outs, the result texts, the statistics and one operation per framework request.
#pragma once

#include "framework/connection/GameConnectionCore.h"
#include "platform/mfc/CString.h"
#include "utility/net/QepClientSock.h"
#include "utility/net/proxy/BlockingProxySocket.h"

class CGameConnection : public CQepClientSock, public CGameConnectionCore {
public:
    // The game's connection passes 0, 0, 0, 0: no cipher until SetCipherKey.
    CGameConnection(const BYTE* key, int keyBits, DWORD cipherFlags, DWORD compressFlags);
    ~CGameConnection() override;

    // The game server's 16-byte AES key (the [KEYS] ServerKey setting); the key is copied and
    // never logged. 0 when the key is not 16 bytes.
    virtual int SetCipherKey(const BYTE* key, int keyBytes);
    // Closes the proxy socket, then the client socket (after a proxy connect the handle
    // belongs to the client socket alone).
    virtual void Disconnect();
    // 1 connected (greeting sent), else 0; *proxyFailed becomes 1 when the proxy connect failed.
    virtual int ConnectServer(const char* name, const char* host, int port, int* proxyFailed);
    virtual CString GetProxyHost();
    virtual void SetNotifyThreadId(DWORD threadId);
    // Section [PROXY] of the hall's settings file: Need, Port, Sock, Host, User, pwd.
    virtual void LoadProxySettings(const char* settingsPath);

    int SendRequestAndWait(CString& text, int code, int& length, const BYTE* body, int& resultCode,
                           BYTE*& replyBody, int wait) override;

    int GetServerPort() const { return m_serverPort; }
    const char* GetServerHost() const { return m_serverHost; }
    const char* GetServerName() const { return m_serverName; }

protected:
    bool IsServerConnected() override;
    bool ExchangeRequest(int code, const BYTE* body, int length, bool wantReply, DWORD timeoutMs, int& replyCode,
                         BYTE*& replyBody, int& replyLength, bool& timedOut) override;
    void GetMachineId(char* out) override;
    DWORD GetTickCount32() override;

private:
    int m_serverPort = 0;
    char m_serverName[32] = {};
    char m_serverHost[32] = {};
    int m_needProxy = 0;
    int m_proxyPort = 0;
    int m_proxyKind = 0;
    char m_proxyHost[32] = {};
    char m_proxyUser[32] = {};
    char m_proxyPassword[32] = {};
    DWORD m_notifyThreadId = 0;
    CBlockingProxySocket m_proxySocket;
};
