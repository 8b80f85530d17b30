// The TCP client of the game server: one connection, a worker thread with a hidden window of
// class "Qep Socket Window" that WinSock reports readiness to, requests that block until
// their reply, and everything else posted to the notify target as WM_SERVER_MESSAGE.
#pragma once

#include <winsock2.h>
#include <windows.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/compat/WindowMessages.h"
#include "utility/base/ByteBuffer.h"
#include "utility/net/FrameReceiver.h"
#include "utility/net/PacketRecord.h"
#include "utility/net/ReplySlot.h"
#include "utility/net/WireFormat.h"

// Every received message and connection event reaches the notify target as WM_SERVER_MESSAGE;
// the worker's own messages are QEP_WM_SOCKET and QEP_WM_READY (platform/compat/WindowMessages.h).

extern const char kSocketWindowClass[];  // "Qep Socket Window"

// One peer of the connection (a client connection has exactly one).
struct PeerRecord {
    explicit PeerRecord(std::size_t maxPiece) : receiver(slot, maxPiece) {}
    std::atomic<LONG> closing{0};  // above 0: being closed, no request may start
    CReplySlot slot;               // the awaited sequence and the reply, under one lock
    CFrameReceiver receiver;       // the input stream; worker thread only
    std::atomic<DWORD> sequence{0};
    std::atomic<DWORD> serial{0};
    std::timed_mutex exchangeLock;  // one request waits for its reply at a time (one slot)
    std::mutex sendLock;            // the frames of one message go out whole, in sequence order
};

// How a connection opens and where it posts what it receives.
struct ConnectOptions {
    HWND notifyWindow = nullptr;    // posted to when there is no notify thread
    DWORD notifyThread = 0;         // posted to when set
    bool serverSpeaksFirst = false; // no greeting: the server's first bytes are waited for and dropped
    const void* greeting = nullptr; // sent once the socket is connected
    int greetingLength = 0;
    DWORD firstDataWait = 0;        // ms to wait for the first bytes of a server that speaks first
    int connectTimeout = 0;         // s
    int reserved = 0;               // handed to CreateSocket
};

// How one request goes out.
struct RequestOptions {
    DWORD timeout = 0;           // ms to wait for the reply
    DWORD cipherFlags = 0;       // 0: the connection's own
    DWORD compressFlags = 0;     // 0: the connection's own
    bool crc = false;            // every frame with its CRC-32 (always when the connection asks for it)
    const char* host = nullptr;  // the peer; null: the first
    int port = 0;
};

enum class RequestOutcome {
    Done,      // sent, and when a reply was wanted, replied
    NotSent,   // no connection, a broken stream, or the send failed
    TimedOut,  // no reply in time, or the connection was closed meanwhile
};

class CQepClientSock : protected CFrameReceiver::Handler {
public:
    // The key is copied. CGameConnection passes its filter settings, 1 and 4000.
    CQepClientSock(const BYTE* key, int keyBits, DWORD cipherFlags, DWORD compressFlags, int alwaysCrc, int maxPiece);
    ~CQepClientSock() override;
    CQepClientSock(const CQepClientSock&) = delete;
    CQepClientSock& operator=(const CQepClientSock&) = delete;

    // Makes a TCP socket, connects within the time-out and opens the connection. 1 only when it
    // is up, the greeting went out in full and the worker runs; on 0 the object is closed again.
    virtual int Connect(const char* host, int port, const ConnectOptions& options);
    int Connect(const char* host, int port, int connectTimeout, HWND notifyWindow, DWORD notifyThread,
                int serverSpeaksFirst, const void* greeting, int greetingLength, DWORD wait, int reserved) {
        return Connect(host, port, ConnectOptions{notifyWindow, notifyThread, serverSpeaksFirst != 0, greeting,
                                                  greetingLength, wait, connectTimeout, reserved});
    }
    // Ends the connection: wakes a waiting request (it returns 0, timed out), joins the worker,
    // closes the socket, waits until no sender uses the peer, frees it. Safe from any thread.
    virtual void Close();
    // Opens the connection on a socket that is already connected (after a proxy: host null,
    // port 0, peer key ":0").
    virtual int Attach(SOCKET socket, const ConnectOptions& options, const char* host = nullptr, int port = 0);
    int Attach(SOCKET socket, HWND notifyWindow, DWORD notifyThread, int serverSpeaksFirst, const void* greeting,
               int greetingLength, DWORD wait, const char* host, int port, int connectTimeout) {
        return Attach(socket,
                      ConnectOptions{notifyWindow, notifyThread, serverSpeaksFirst != 0, greeting, greetingLength,
                                     wait, connectTimeout, 0},
                      host, port);
    }
    // Sends the request; when origin->replyWanted is set, waits up to the time-out for the reply
    // of its sequence and copies it into reply (the caller then owns its body). Requests of
    // several threads take turns: one that waits for another's exchange spends its own time-out.
    virtual RequestOutcome SendRequest(MessageOrigin* origin, const PacketRecord* request, PacketRecord* reply,
                                       const RequestOptions& options);
    // The same with 1 for Done, else 0 and *timedOut 1 when it timed out.
    int SendRequest(MessageOrigin* origin, const PacketRecord* request, PacketRecord* reply, int* timedOut,
                    DWORD timeout, DWORD cipherFlags, DWORD compressFlags, int crcFlag, const char* host, int port) {
        const RequestOutcome outcome = SendRequest(
            origin, request, reply, RequestOptions{timeout, cipherFlags, compressFlags, crcFlag != 0, host, port});
        if (timedOut) *timedOut = outcome == RequestOutcome::TimedOut ? 1 : 0;
        return outcome == RequestOutcome::Done ? 1 : 0;
    }
    virtual SOCKET GetSocket() { return m_socket; }
    virtual DWORD GetConnectionId() { return m_connectionId.load(); }
    virtual void SetConnectionId(DWORD id) { m_connectionId.exchange(id); }
    virtual bool IsConnected();
    // Replaces the filter settings (the key is copied) for the messages that follow.
    virtual int SetFilterParams(const BYTE* key, int keyBits, DWORD cipherFlags, DWORD compressFlags);

    // Once per process, by the application.
    static bool RegisterSocketWindowClass();
    static void UnregisterSocketWindowClass();
    static DWORD NextConnectionId();
    static std::string MakePeerKey(const char* host, int port);

protected:
    virtual int Open(SOCKET socket, const ConnectOptions& options, const char* host, int port, bool skipConnect);
    virtual void AbortPeers();
    virtual void FreePeers();
    virtual int AddPeer(const char* host, int port);
    // Shared, so a peer stays valid for a sender even while Close frees the map.
    virtual std::shared_ptr<PeerRecord> FindPeer(const char* host, int port);
    virtual std::shared_ptr<PeerRecord> GetFirstPeer();
    virtual SOCKET CreateSocket(int reserved);
    virtual bool ConnectSocket(const char* host, int port, int timeout, bool skip);
    virtual HWND CreateSocketWindow();
    virtual bool WaitThreadReady(DWORD threadId);
    virtual DWORD ThreadLoop();
    virtual int OnSocketError();
    virtual int OnSocketClose();
    virtual bool OnReadable();
    virtual int OnWritable();
    virtual bool SendRaw(const void* bytes, int length, const char* host, int port);
    virtual int Recv(SOCKET socket, char* buffer, int size);
    virtual int Send(SOCKET socket, const char* bytes, int length);
    virtual std::size_t SendBuffer(CByteBuffer& buffer, const char* host, int port);
    virtual int GetRecvChunkSize() { return 4096; }
    // Hook for each block read; true = taken (not buffered).
    virtual bool OnRawData(PeerRecord& peer, const BYTE* bytes, int length);

    // The receive state machine's completed messages (worker thread).
    void OnMessageAssembled(const BYTE* bytes, std::size_t length) override;
    void OnReplyAssembled(DWORD sequence, const BYTE* bytes, std::size_t length) override;

private:
    static DWORD WINAPI SocketThreadProc(LPVOID self);
    // Posts the pair to the one notify target (the thread when given, else the window);
    // frees it and writes a log line when the post fails.
    void PostToTarget(MessageOrigin* origin, PacketRecord* record);
    void PostEvent(LONG code);
    // Handles the complete frames buffered for the peer, reporting each break; false when
    // the stream was shut (a frame length that cannot be cut).
    bool CutInput(PeerRecord& peer);
    // The settings for one message; key holds the key bytes while they are used.
    FilterSettings Settings(DWORD cipherFlags, DWORD compressFlags,
                            std::shared_ptr<const std::vector<BYTE>>& key) const;

    SOCKET m_socket = INVALID_SOCKET;
    std::atomic<DWORD> m_connectionId{0};
    mutable std::mutex m_settingsLock;  // over the four filter settings
    std::shared_ptr<const std::vector<BYTE>> m_key;
    int m_keyBits = 0;
    DWORD m_cipherFlags = 0;
    DWORD m_compressFlags = 0;
    int m_alwaysCrc;
    std::size_t m_maxPiece;
    int m_serverSpeaksFirst = 0;
    HWND m_notifyWindow = nullptr;
    DWORD m_notifyThread = 0;
    HANDLE m_thread = nullptr;
    DWORD m_threadId = 0;
    HANDLE m_quitEvent = nullptr;
    HANDLE m_writableEvent = nullptr;
    HANDLE m_readyEvent = nullptr;
    HANDLE m_firstDataEvent = nullptr;
    HWND m_window = nullptr;
    LONG m_readEvents = 0;
    std::atomic<bool> m_streamBroken{false};  // a fatal protocol break was reported; the stream is shut
    CRITICAL_SECTION m_peerLock;
    std::map<std::string, std::shared_ptr<PeerRecord>> m_peers;
    std::atomic<LONG> m_busySenders{0};
    std::recursive_mutex m_closeLock;  // one Close at a time: a second finds everything closed
};
