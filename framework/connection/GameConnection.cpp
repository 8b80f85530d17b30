/*
 * Connects the framework to the game server over a client socket, directly or through a proxy, and
 * carries its request exchanges. LoadProxySettings and SetNotifyThreadId only store values that
 * ConnectServer reads, so they must run before it. Requests enter at SendRequestAndWait, which
 * hands over to the core; the core calls back into IsServerConnected, GetTickCount32 and
 * ExchangeRequest, where the socket's SendRequest does the transfer.
 */
#include "framework/connection/GameConnection.h"

#include "framework/common/Helpers.h"
#include "utility/base/Paths.h"
#include "utility/net/PacketFilter.h"
#include "utility/net/WireFormat.h"

namespace {

const char kGreeting[] = "Hello! Mave Tronkel.";  // sent with its NUL: 21 bytes
const int kConnectTimeoutSeconds = 10;
const DWORD kFirstDataWaitMs = 10000;

// The wait cursor while the calling thread is blocked.
class WaitCursor {
public:
    // SetCursor returns the cursor it replaces, which the destructor puts back on every return
    // path.
    WaitCursor() : m_previous(SetCursor(LoadCursor(nullptr, IDC_WAIT))) {}
    ~WaitCursor() { SetCursor(m_previous); }

private:
    HCURSOR m_previous;
};

}  // namespace

CGameConnection::CGameConnection(const BYTE* key, int keyBits, DWORD cipherFlags, DWORD compressFlags)
    : CQepClientSock(key, keyBits, cipherFlags, compressFlags, 1, static_cast<int>(kMaxPieceBytes)) {}

CGameConnection::~CGameConnection() {
    Disconnect();
}

int CGameConnection::SetCipherKey(const BYTE* key, int keyBytes) {
    // The filter takes its key size in bits: 16 bytes are the 128 passed below. Any other size
    // leaves the current filter settings alone.
    if (!key || keyBytes != 16) {
        return 0;
    }
    return SetFilterParams(key, 128, FILTER_CIPHER, 0);
}

void CGameConnection::Disconnect() {
    m_proxySocket.Close();
    CQepClientSock::Close();
}

int CGameConnection::ConnectServer(const char* name, const char* host, int port, int* proxyFailed) {
    WaitCursor cursor;
    // An earlier connection is dropped first, even when the new attempt then fails.
    CQepClientSock::Close();
    ConnectOptions options;
    options.notifyThread = m_notifyThreadId;
    options.greeting = kGreeting;
    options.greetingLength = sizeof kGreeting;
    options.firstDataWait = kFirstDataWaitMs;
    int connected = 0;
    if (m_needProxy != 0) {
        if (!m_proxySocket.ConnectThroughProxy(host, static_cast<UINT>(port), m_proxyKind, m_proxyHost, m_proxyPort,
                                               m_proxyUser, m_proxyPassword, kConnectTimeoutSeconds, 1)) {
            // Written only on this failure, so the caller sets it to 0 beforehand.
            if (proxyFailed) *proxyFailed = 1;
            return 0;
        }
        // From here on the handle belongs to the client socket alone.
        const SOCKET handle = m_proxySocket.Detach();
        // The proxy socket has already made the connection, so Attach gets 5 seconds instead of
        // the 10 of a direct connect.
        options.connectTimeout = 5;
        connected = Attach(handle, options);
    } else {
        options.connectTimeout = kConnectTimeoutSeconds;
        connected = Connect(host, port, options);
    }
    // A failed attempt keeps the name, host and port of the last successful one. Both texts are
    // cut to fit their 32-byte fields.
    if (connected) {
        m_serverPort = port;
        CopyString(m_serverName, name ? name : "", sizeof m_serverName);
        CopyString(m_serverHost, host ? host : "", sizeof m_serverHost);
    }
    return connected;
}

CString CGameConnection::GetProxyHost() { return CString(m_proxyHost); }

void CGameConnection::SetNotifyThreadId(DWORD threadId) { m_notifyThreadId = threadId; }

void CGameConnection::LoadProxySettings(const char* settingsPath) {
    // Without these keys no proxy is used; port 1080 and kind 3 matter only once Need is nonzero.
    m_needProxy = GetPrivateProfileIntA("PROXY", "Need", 0, settingsPath);
    m_proxyPort = GetPrivateProfileIntA("PROXY", "Port", 1080, settingsPath);
    m_proxyKind = GetPrivateProfileIntA("PROXY", "Sock", 3, settingsPath);
    GetPrivateProfileStringA("PROXY", "Host", "", m_proxyHost, sizeof m_proxyHost, settingsPath);
    GetPrivateProfileStringA("PROXY", "User", "", m_proxyUser, sizeof m_proxyUser, settingsPath);
    GetPrivateProfileStringA("PROXY", "pwd", "", m_proxyPassword, sizeof m_proxyPassword, settingsPath);
}

int CGameConnection::SendRequestAndWait(CString& text, int code, int& length, const BYTE* body, int& resultCode,
                                        BYTE*& replyBody, int wait) {
    // Shown for the whole call, including any wait for the core's exchange lock.
    WaitCursor cursor;
    return CGameConnectionCore::SendRequestAndWait(text, code, length, body, resultCode, replyBody, wait);
}

bool CGameConnection::IsServerConnected() { return IsConnected(); }

bool CGameConnection::ExchangeRequest(int code, const BYTE* body, int length, bool wantReply, DWORD timeoutMs,
                                      int& replyCode, BYTE*& replyBody, int& replyLength, bool& timedOut) {
    MessageOrigin origin = {};
    origin.socket = static_cast<DWORD>(GetSocket());
    origin.replyWanted = wantReply ? 1 : 0;
    PacketRecord request = {};
    request.code = code;
    // A null body is sent with length 0, whatever length the caller gave.
    request.length = body ? length : 0;
    // The record's body pointer is not const, hence the cast.
    request.body = const_cast<BYTE*>(body);
    PacketRecord reply = {};
    RequestOptions options;
    options.timeout = timeoutMs;
    options.crc = true;
    const RequestOutcome outcome = SendRequest(&origin, &request, &reply, options);
    if (outcome != RequestOutcome::Done) {
        // The core turns true into code 1030 and false into the text for a request that was not
        // sent. The reply outputs stay untouched on either path.
        timedOut = outcome == RequestOutcome::TimedOut;
        return false;
    }
    replyCode = reply.code;
    // The heap block passes to the caller, which must free it with delete[].
    replyBody = reply.body;
    replyLength = reply.body ? reply.length : 0;
    return true;
}

void CGameConnection::GetMachineId(char* out) { GetMachineUniqueID(out); }

DWORD CGameConnection::GetTickCount32() { return GetTickCount(); }
