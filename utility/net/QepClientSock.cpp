/*
 * Runs one TCP connection with a worker thread that receives the socket's events through a hidden
 * window, while other threads send. Input goes from OnReadable through CutInput into the peer's
 * receiver, which calls back with whole messages: notifications are posted to the target thread or
 * window, replies go to the slot where SendRequest waits. Open builds the events, the socket and
 * the peer before it starts the worker; Close stops the worker and waits for the senders before it
 * releases them. The window class must be registered before a connection is opened.
 */
#include "utility/net/QepClientSock.h"

#include <chrono>
#include <cstdio>
#include <cstring>

#include "platform/compat/LeReader.h"
#include "utility/base/Log.h"
#include "utility/base/SocketUtil.h"
#include "utility/net/PacketFilter.h"
#include "utility/net/PostedRecords.h"

const char kSocketWindowClass[] = "Qep Socket Window";

namespace {

std::atomic<DWORD> g_connectionIds{0};

// Buffered input is cut into frames at least this often while a read goes on.
const std::size_t kCutEveryBytes = 64 * 1024;

LRESULT CALLBACK SocketWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(window, message, wParam, lParam);
}

// Counts a sender in and out of the connection, on every way out.
class BusySender {
public:
    explicit BusySender(std::atomic<LONG>& count) : m_count(count) { ++m_count; }
    ~BusySender() { --m_count; }

private:
    std::atomic<LONG>& m_count;
};

}  // namespace

// A piece size outside 1 to kMaxPieceBytes is replaced by kMaxPieceBytes, so 0 or -5 both mean the
// largest piece.
CQepClientSock::CQepClientSock(const BYTE* key, int keyBits, DWORD cipherFlags, DWORD compressFlags, int alwaysCrc,
                               int maxPiece)
    : m_alwaysCrc(alwaysCrc),
      m_maxPiece(maxPiece >= 1 && maxPiece <= static_cast<int>(kMaxPieceBytes) ? maxPiece : kMaxPieceBytes) {
    InitializeCriticalSection(&m_peerLock);
    SetFilterParams(key, keyBits, cipherFlags, compressFlags);
}

// Close joins the worker, which takes the peer lock in its handlers, so the lock can be deleted
// after it.
CQepClientSock::~CQepClientSock() {
    Close();
    DeleteCriticalSection(&m_peerLock);
}

bool CQepClientSock::RegisterSocketWindowClass() {
    WNDCLASSA wc{};
    wc.lpfnWndProc = SocketWindowProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = kSocketWindowClass;
    return RegisterClassA(&wc) != 0;
}

void CQepClientSock::UnregisterSocketWindowClass() {
    UnregisterClassA(kSocketWindowClass, GetModuleHandleA(nullptr));
}

// One counter serves the whole process and is raised before it is read, so the first connection
// gets 1; Close sets the id to 0.
DWORD CQepClientSock::NextConnectionId() {
    return ++g_connectionIds;
}

// The host is cut at 31 characters, so the longest key is 31 + 1 + 11 characters and fits the
// buffer. A null host with port 0 gives ":0", the key the worker looks up first.
std::string CQepClientSock::MakePeerKey(const char* host, int port) {
    char key[64];
    std::snprintf(key, sizeof(key), "%.31s:%d", host ? host : "", port);
    return key;
}

// Stores a private copy of the key in a vector that is replaced, not changed, so a message already
// being encoded keeps the key it started with. Bits are rounded up to bytes: 128 gives 16, 129
// would give 17. A null key or a bit count of 0 or less stores an empty one.
int CQepClientSock::SetFilterParams(const BYTE* key, int keyBits, DWORD cipherFlags, DWORD compressFlags) {
    const std::size_t bytes = key && keyBits > 0 ? static_cast<std::size_t>((keyBits + 7) / 8) : 0;
    auto copy = std::make_shared<const std::vector<BYTE>>(key, key + bytes);
    std::lock_guard<std::mutex> guard(m_settingsLock);
    m_key = copy;
    m_keyBits = keyBits;
    m_cipherFlags = cipherFlags;
    m_compressFlags = compressFlags;
    return 1;
}

// The settings point into the vector handed out through key, so the caller must hold that pointer
// as long as it uses them. A flag argument of 0 selects the connection's own flags; it does not
// switch the layer off.
FilterSettings CQepClientSock::Settings(DWORD cipherFlags, DWORD compressFlags,
                                        std::shared_ptr<const std::vector<BYTE>>& key) const {
    std::lock_guard<std::mutex> guard(m_settingsLock);
    key = m_key;
    return FilterSettings{key->empty() ? nullptr : key->data(), m_keyBits, cipherFlags ? cipherFlags : m_cipherFlags,
                          compressFlags ? compressFlags : m_compressFlags, m_maxPiece};
}

bool CQepClientSock::IsConnected() {
    return IsSocketConnected(m_socket);
}

int CQepClientSock::Connect(const char* host, int port, const ConnectOptions& options) {
    Close();
    const SOCKET s = CreateSocket(options.reserved);
    if (s == INVALID_SOCKET) return 0;
    return Open(s, options, host, port, false);
}

// Takes over the socket: when Open fails it calls Close, which closes the socket given here.
int CQepClientSock::Attach(SOCKET socket, const ConnectOptions& options, const char* host, int port) {
    Close();
    return Open(socket, options, host, port, true);
}

SOCKET CQepClientSock::CreateSocket(int) {
    return ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
}

// Connects without blocking so that the wait can be bounded. The timeout is in seconds; 0 or less
// looks once and does not wait. The socket stays nonblocking afterwards, which SendBuffer relies
// on to wait for room itself.
bool CQepClientSock::ConnectSocket(const char* host, int port, int timeout, bool skip) {
    if (skip) return true;
    sockaddr_in address;
    if (!ResolveAddress(host, port, &address)) return false;
    u_long nonBlocking = 1;
    ioctlsocket(m_socket, FIONBIO, &nonBlocking);
    if (::connect(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0) return true;
    if (WSAGetLastError() != WSAEWOULDBLOCK) return false;
    fd_set writable, failed;
    FD_ZERO(&writable);
    FD_ZERO(&failed);
    FD_SET(m_socket, &writable);
    FD_SET(m_socket, &failed);
    timeval tv{timeout > 0 ? timeout : 0, 0};
    // select returns 0 on a timeout, and a refused connection appears in the failed set, so a
    // positive result alone does not prove success.
    if (select(0, nullptr, &writable, &failed, &tv) <= 0 || !FD_ISSET(m_socket, &writable)) return false;
    int error = 0;
    int size = sizeof(error);
    getsockopt(m_socket, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &size);
    return error == 0;
}

int CQepClientSock::Open(SOCKET socket, const ConnectOptions& options, const char* host, int port, bool skipConnect) {
    m_notifyWindow = options.notifyWindow;
    m_notifyThread = options.notifyThread;
    m_serverSpeaksFirst = options.serverSpeaksFirst ? 1 : 0;
    // The quit event is reset by hand and stays set, so it reaches the worker and all blocked
    // senders. The writable event resets itself, so one FD_WRITE releases one wait.
    m_quitEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    m_writableEvent = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    m_readyEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    m_firstDataEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    m_socket = socket;
    m_streamBroken = false;
    m_readEvents = 0;
    SetConnectionId(NextConnectionId());
    // The order matters: connecting needs the socket and events in place, and the peer must exist
    // before the worker runs, because OnReadable drops input that has no peer. Close copes with
    // whatever part was built.
    if (!m_quitEvent || !m_writableEvent || !m_readyEvent || !m_firstDataEvent ||
        !ConnectSocket(host, port, options.connectTimeout, skipConnect) || !AddPeer(host, port)) {
        Close();
        return 0;
    }
    if (!options.serverSpeaksFirst && options.greeting && options.greetingLength > 0 &&
        !SendRaw(options.greeting, options.greetingLength, host, port)) {
        Close();
        return 0;
    }
    // The worker starts after the greeting has been sent, so no input is handled before that.
    m_thread = CreateThread(nullptr, 0, &CQepClientSock::SocketThreadProc, this, 0, &m_threadId);
    if (!m_thread || !WaitThreadReady(m_threadId)) {
        Close();
        return 0;
    }
    if (options.serverSpeaksFirst) {
        const HANDLE events[2] = {m_firstDataEvent, m_quitEvent};
        // A quit event or an expired wait gives another value than WAIT_OBJECT_0, and both end the
        // attempt.
        if (WaitForMultipleObjects(2, events, FALSE, options.firstDataWait) != WAIT_OBJECT_0) {
            Close();
            return 0;
        }
    }
    return 1;
}

bool CQepClientSock::WaitThreadReady(DWORD threadId) {
    // Until the worker has a message queue, posts to it fail; a worker that already ended
    // (it could not make its window) fails the wait at once.
    bool posted = false;
    const HANDLE stops[2] = {m_quitEvent, m_thread};
    // The first try does not wait and the other 50 wait up to 100 ms each, so the worker has about
    // five seconds to get its queue.
    for (int i = 0; i < 51 && !posted; ++i) {
        if (WaitForMultipleObjects(2, stops, FALSE, i == 0 ? 0 : 100) != WAIT_TIMEOUT) return false;
        posted = PostThreadMessageA(threadId, QEP_WM_READY, 0, 0) != 0;
    }
    if (!posted) return false;
    // The worker ends at once when it cannot make its window or select its events.
    const HANDLE events[2] = {m_readyEvent, m_thread};
    // The ready event is set when the worker's loop handles QEP_WM_READY, which is after its
    // window exists and its socket events are selected. It comes first in the array, so it wins if
    // both are signalled.
    return WaitForMultipleObjects(2, events, FALSE, 5000) == WAIT_OBJECT_0;
}

DWORD WINAPI CQepClientSock::SocketThreadProc(LPVOID self) {
    return static_cast<CQepClientSock*>(self)->ThreadLoop();
}

HWND CQepClientSock::CreateSocketWindow() {
    return CreateWindowExA(0, kSocketWindowClass, "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                           GetModuleHandleA(nullptr), nullptr);
}

DWORD CQepClientSock::ThreadLoop() {
    MSG msg;
    PeekMessageA(&msg, nullptr, WM_USER, WM_USER, PM_NOREMOVE);  // the thread's queue
    m_window = CreateSocketWindow();
    if (!m_window) {
        WriteLog("socket window could not be created (error %lu)", GetLastError());
        return 0;
    }
    // This also makes the socket nonblocking, an attached one included; without that the read loop
    // in OnReadable would block once the input is used up.
    if (WSAAsyncSelect(m_socket, m_window, QEP_WM_SOCKET, FD_READ | FD_WRITE | FD_CLOSE) != 0) {
        WriteLog("WSAAsyncSelect failed (error %d)", WSAGetLastError());
        DestroyWindow(m_window);
        m_window = nullptr;
        return 0;
    }
    bool quit = false;
    while (!quit) {
        // The quit event ends the loop even when WM_QUIT could not be posted.
        const DWORD w = MsgWaitForMultipleObjects(1, &m_quitEvent, FALSE, INFINITE, QS_ALLINPUT);
        if (w == WAIT_OBJECT_0) break;
        // The queue must be emptied before the next wait, which wakes for newly arrived input and
        // not for messages that an earlier look left behind.
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                quit = true;
                break;
            }
            if (msg.message == QEP_WM_READY) SetEvent(m_readyEvent);
            if (msg.message == QEP_WM_SOCKET) {
                // An error is tested before the event kind, so a close caused by a reset is
                // reported as CONNECTION_ERROR and an orderly one as CONNECTION_CLOSED.
                if (WSAGETSELECTERROR(msg.lParam) != 0) {
                    OnSocketError();
                } else if (WSAGETSELECTEVENT(msg.lParam) == FD_READ) {
                    if (!OnReadable()) OnSocketError();
                } else if (WSAGETSELECTEVENT(msg.lParam) == FD_WRITE) {
                    OnWritable();
                } else if (WSAGETSELECTEVENT(msg.lParam) == FD_CLOSE) {
                    OnSocketClose();
                }
                continue;
            }
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
    // Windows lets only the thread that created a window destroy it, so this happens here and not
    // in Close.
    DestroyWindow(m_window);
    m_window = nullptr;
    return 0;
}

int CQepClientSock::Recv(SOCKET socket, char* buffer, int size) {
    return ::recv(socket, buffer, size, 0);
}

int CQepClientSock::Send(SOCKET socket, const char* bytes, int length) {
    return ::send(socket, bytes, length, 0);
}

// Hook for derived classes: true means the block was consumed and must not reach the receiver. The
// default passes all input on.
bool CQepClientSock::OnRawData(PeerRecord&, const BYTE*, int) {
    return false;
}

// Reads until the socket has nothing more, then cuts what was gathered into frames. Returning true
// even after a broken stream is deliberate: CutInput has reported it, and false would make the
// worker report again.
bool CQepClientSock::OnReadable() {
    ++m_readEvents;
    std::shared_ptr<PeerRecord> peer = FindPeer(nullptr, 0);
    if (!peer) peer = GetFirstPeer();
    // What a server that speaks first says first is dropped whole, not cut.
    const bool firstData = m_readEvents == 1 && m_serverSpeaksFirst;
    std::vector<char> block(static_cast<std::size_t>(GetRecvChunkSize()));
    bool any = false;
    for (;;) {
        const int n = Recv(m_socket, block.data(), static_cast<int>(block.size()));
        if (n <= 0) break;  // nothing more for now, an error, or the peer closed (FD_CLOSE follows)
        // Without a peer, or after a fatal break, the bytes are still read but dropped.
        if (!peer || m_streamBroken) continue;
        if (OnRawData(*peer, reinterpret_cast<const BYTE*>(block.data()), n)) continue;
        peer->receiver.Append(block.data(), static_cast<std::size_t>(n));
        any = true;
        // Input that keeps coming is cut as it comes, so only a bounded part of a stream that
        // cannot be cut is ever buffered.
        if (!firstData && peer->receiver.GetBuffered() >= kCutEveryBytes && !CutInput(*peer)) return true;
    }
    if (!peer || !any) return true;
    // The data of the first read event is thrown away whole, and the event releases the Open call
    // that waits for the server to speak. Later reads take the normal path.
    if (firstData) {
        peer->receiver.Reset();
        SetEvent(m_firstDataEvent);
        return true;
    }
    CutInput(*peer);
    return true;
}

// Returns false only when the stream is beyond cutting. A merely broken frame is reported and the
// loop goes on with the frames behind it.
bool CQepClientSock::CutInput(PeerRecord& peer) {
    const CFrameReceiver::Context context{static_cast<DWORD>(m_socket), GetConnectionId()};
    // Each broken frame is reported; the complete frames behind it are handled now, not at
    // the next read, so a reply that follows one is not left waiting for more data.
    for (;;) {
        const CFrameReceiver::Result r = peer.receiver.Process(context, *this);
        if (r == CFrameReceiver::Result::Ok) return true;
        WriteLog("connection %lu: %s", static_cast<unsigned long>(context.connectionId), peer.receiver.GetLastError());
        // Must come before m_streamBroken is set, since PostEvent stays silent from then on.
        OnSocketError();
        if (r == CFrameReceiver::Result::Fatal) {
            // The stream cannot be cut any more: it was reported once; shut the connection.
            m_streamBroken = true;
            // Shut down but not closed: this is the worker's own thread, and the handle stays
            // valid until Close has joined it and the senders have left.
            shutdown(m_socket, SD_BOTH);
            return false;
        }
    }
}

int CQepClientSock::OnWritable() {
    SetEvent(m_writableEvent);
    return 1;
}

// The two records pass to PostToTarget, which owns them from then on. A notification that cannot
// be unpacked is logged and dropped, and the connection goes on.
void CQepClientSock::OnMessageAssembled(const BYTE* bytes, std::size_t length) {
    std::shared_ptr<const std::vector<BYTE>> key;
    MessageOrigin* origin = nullptr;
    PacketRecord* record = nullptr;
    if (!UnpackMessage(bytes, length, &origin, &record, Settings(0, 0, key))) {
        WriteLog("connection %lu: a notification could not be unpacked", static_cast<unsigned long>(GetConnectionId()));
        return;
    }
    PostToTarget(origin, record);
}

// Runs on the worker while a requester waits in SendRequest; the sequence number ties the reply to
// that request.
void CQepClientSock::OnReplyAssembled(DWORD sequence, const BYTE* bytes, std::size_t length) {
    std::shared_ptr<const std::vector<BYTE>> key;
    MessageOrigin* origin = nullptr;
    PacketRecord* record = nullptr;
    std::shared_ptr<PeerRecord> peer = FindPeer(nullptr, 0);
    if (!peer) peer = GetFirstPeer();
    if (!UnpackMessage(bytes, length, &origin, &record, Settings(0, 0, key))) {
        WriteLog("connection %lu: a reply could not be unpacked", static_cast<unsigned long>(GetConnectionId()));
        if (peer) peer->slot.Fail(sequence);  // it will not come: the request fails now
        return;
    }
    if (peer) peer->slot.Complete(sequence, *record);
    FreeMessage(origin, record);
}

// Owns both records on every path: with no target they are freed, after a successful post they
// belong to whoever takes them, and a failed post discards them. The thread is preferred when both
// targets are set.
void CQepClientSock::PostToTarget(MessageOrigin* origin, PacketRecord* record) {
    if (!m_notifyThread && !m_notifyWindow) {
        FreeMessage(origin, record);
        return;
    }
    // Registered before the post, because the receiver may look the pair up before the post call
    // returns.
    RegisterPostedRecords(origin, record);
    const WPARAM w = reinterpret_cast<WPARAM>(origin);
    const LPARAM l = reinterpret_cast<LPARAM>(record);
    const BOOL ok = m_notifyThread ? PostThreadMessageA(m_notifyThread, WM_SERVER_MESSAGE, w, l)
                                   : PostMessageA(m_notifyWindow, WM_SERVER_MESSAGE, w, l);
    if (!ok) {
        WriteLog("message %ld of connection %lu lost: the post failed (error %lu)", static_cast<long>(record->code),
                 static_cast<unsigned long>(origin->connectionId), GetLastError());
        DiscardPostedRecords(origin, record);
    }
}

void CQepClientSock::PostEvent(LONG code) {
    if (!m_notifyThread && !m_notifyWindow) return;
    if (m_streamBroken) return;  // the break was reported; what follows is its consequence
    // An event travels as an ordinary message with sequence 0, no reply wanted and no body, so the
    // target needs just one way to receive both.
    MessageOrigin* origin = new MessageOrigin{static_cast<DWORD>(m_socket), 0, 0, GetConnectionId(), 0, 0};
    PacketRecord* record = new PacketRecord{};
    record->code = code;
    PostToTarget(origin, record);
}

int CQepClientSock::OnSocketError() {
    PostEvent(CONNECTION_ERROR);
    return 1;
}

int CQepClientSock::OnSocketClose() {
    PostEvent(CONNECTION_CLOSED);
    return 1;
}

// Sends from the front of the buffer and removes what went out. The result is the number of bytes
// sent, and callers must compare it with the full length, since a stop in the middle returns the
// smaller count.
std::size_t CQepClientSock::SendBuffer(CByteBuffer& buffer, const char*, int) {
    std::size_t sent = 0;
    while (buffer.GetLength() > 0) {
        // At most 65536 bytes go to one call: 150000 bytes are offered as 65536, 65536 and 18928
        // when each call takes all it is given.
        const int chunk = buffer.GetLength() > 0x10000 ? 0x10000 : static_cast<int>(buffer.GetLength());
        const int n = Send(m_socket, reinterpret_cast<const char*>(buffer.GetData()), chunk);
        if (n > 0) {
            buffer.Skip(static_cast<std::size_t>(n));
            sent += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && WSAGetLastError() == WSAEWOULDBLOCK) {
            const HANDLE events[2] = {m_writableEvent, m_quitEvent};
            // A full socket buffer is waited out until the worker signals FD_WRITE. A second
            // without room, or the quit event, gives up. A signal left from earlier merely costs
            // one more try.
            if (WaitForMultipleObjects(2, events, FALSE, 1000) == WAIT_OBJECT_0) continue;
        }
        break;
    }
    return sent;
}

// Sends the bytes behind a 4-byte little-endian length, with no filter and no frame header: 5
// bytes go out as 9, and the result is true when all 9 were sent.
bool CQepClientSock::SendRaw(const void* bytes, int length, const char* host, int port) {
    CByteBuffer out;
    BYTE head[4];
    StoreLe32(head, static_cast<std::uint32_t>(length));
    out.Assign(head, 4);
    out.Append(bytes, static_cast<std::size_t>(length));
    return SendBuffer(out, host, port) == static_cast<std::size_t>(length) + 4;
}

// Encodes the message before it takes any lock. A request that wants a reply then holds
// exchangeLock until the reply or the timeout, so a peer has one such exchange at a time. sendLock
// is held just for numbering and sending, so messages without a reply can go out during that wait
// but not between another message's frames.
RequestOutcome CQepClientSock::SendRequest(MessageOrigin* origin, const PacketRecord* request, PacketRecord* reply,
                                           const RequestOptions& options) {
    // Close waits for this count to reach 0 before it closes the socket and the events used below.
    BusySender busy(m_busySenders);
    const char* const host = options.host;
    const int port = options.port;
    const DWORD timeout = options.timeout;
    if (!origin || !request) return RequestOutcome::NotSent;
    std::shared_ptr<PeerRecord> peer = FindPeer(host, port);
    if (!peer) peer = GetFirstPeer();
    if (!peer || peer->closing.load() > 0) return RequestOutcome::NotSent;
    if (m_socket == INVALID_SOCKET || m_socket == 0 || m_streamBroken || !IsConnected()) {
        return RequestOutcome::NotSent;
    }
    std::shared_ptr<const std::vector<BYTE>> key;
    CByteBuffer chunks, frames;
    if (!EncodeMessage(*request, Settings(options.cipherFlags, options.compressFlags, key), chunks)) {
        return RequestOutcome::NotSent;
    }
    const bool wantReply = origin->replyWanted != 0;
    // Measured before the lock is requested, so time spent behind another exchange counts against
    // this request's timeout.
    const auto start = std::chrono::steady_clock::now();
    std::unique_lock<std::timed_mutex> exchange(peer->exchangeLock, std::defer_lock);
    if (wantReply && !exchange.try_lock_for(std::chrono::milliseconds(timeout))) {
        return RequestOutcome::TimedOut;
    }
    // Checked again because the connection may have begun to close while this thread waited for
    // the lock.
    if (peer->closing.load() > 0) return RequestOutcome::NotSent;
    DWORD sequence = 0;
    {
        std::lock_guard<std::mutex> sending(peer->sendLock);
        sequence = ++peer->sequence;
        // The slot must expect the sequence before the first byte leaves, or a quick reply could
        // reach the worker before anyone waits for it.
        if (wantReply) peer->slot.Begin(sequence);
        PieceHeader header{};
        header.kind = PIECE_START;
        header.sequence = sequence;
        header.replyWanted = wantReply ? 1 : 0;
        AppendFrames(chunks, header, peer->serial, options.crc || m_alwaysCrc != 0, frames);
        const std::size_t total = frames.GetLength();
        if (SendBuffer(frames, host, port) != total) return RequestOutcome::NotSent;
    }
    if (!wantReply) return RequestOutcome::Done;
    const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    // With a timeout of 5000 and 1200 ms spent, 3800 remain. The comparison comes first because an
    // unsigned subtraction would wrap when more was spent than allowed.
    const DWORD left =
        spent.count() < static_cast<long long>(timeout) ? timeout - static_cast<DWORD>(spent.count()) : 0;
    PacketRecord got{};
    // A wait that ends in any other way than with a reply is reported as TimedOut.
    if (peer->slot.WaitFor(sequence, left, got) != CReplySlot::Wait::Replied) {
        return RequestOutcome::TimedOut;
    }
    // The caller becomes the owner of the body. The record is overwritten without freeing what it
    // held, so it must come in without a body.
    if (reply) {
        *reply = got;
    } else {
        FreePacketBody(&got);
    }
    return RequestOutcome::Done;
}

// A peer already stored under the same key is replaced; threads that still hold the old one keep
// it alive through their shared pointer.
int CQepClientSock::AddPeer(const char* host, int port) {
    auto peer = std::make_shared<PeerRecord>(m_maxPiece);
    EnterCriticalSection(&m_peerLock);
    m_peers[MakePeerKey(host, port)] = std::move(peer);
    LeaveCriticalSection(&m_peerLock);
    return 1;
}

// The shared pointer is copied under the lock, so the peer stays valid for the caller even after
// FreePeers empties the map.
std::shared_ptr<PeerRecord> CQepClientSock::FindPeer(const char* host, int port) {
    EnterCriticalSection(&m_peerLock);
    auto it = m_peers.find(MakePeerKey(host, port));
    std::shared_ptr<PeerRecord> peer = it == m_peers.end() ? nullptr : it->second;
    LeaveCriticalSection(&m_peerLock);
    return peer;
}

// First means lowest in the text order of the keys. Callers use it when their host and port match
// no entry.
std::shared_ptr<PeerRecord> CQepClientSock::GetFirstPeer() {
    EnterCriticalSection(&m_peerLock);
    std::shared_ptr<PeerRecord> peer = m_peers.empty() ? nullptr : m_peers.begin()->second;
    LeaveCriticalSection(&m_peerLock);
    return peer;
}

void CQepClientSock::AbortPeers() {
    EnterCriticalSection(&m_peerLock);
    for (auto& p : m_peers) {
        // Raised before the slot is closed, so a sender that looks after being released finds the
        // peer closing and does not start a new exchange.
        ++p.second->closing;
        p.second->slot.Close();
    }
    LeaveCriticalSection(&m_peerLock);
}

void CQepClientSock::FreePeers() {
    EnterCriticalSection(&m_peerLock);
    m_peers.clear();
    LeaveCriticalSection(&m_peerLock);
}

// Can be called again or on a half-built connection, since each handle is tested and then cleared.
// It must not run on the worker thread, because it waits without limit for that thread to end.
void CQepClientSock::Close() {
    std::lock_guard<std::recursive_mutex> guard(m_closeLock);
    // Set before anything is waited for: it ends the worker's loop and any sender blocked in
    // SendBuffer.
    if (m_quitEvent) SetEvent(m_quitEvent);
    AbortPeers();
    if (m_thread) {
        PostThreadMessageA(m_threadId, WM_QUIT, 0, 0);
        WaitForSingleObject(m_thread, INFINITE);
        CloseHandle(m_thread);
        m_thread = nullptr;
        m_threadId = 0;
    }
    // Senders leave at once: the quit event ends a blocked send, the closed slot a wait.
    while (m_busySenders.load() > 0) Sleep(5);
    // The socket is closed after the worker and the counted senders are gone, so none of them can
    // use a handle number the system has given out again.
    if (m_socket != INVALID_SOCKET) {
        closesocket(m_socket);
        m_socket = INVALID_SOCKET;
    }
    SetConnectionId(0);
    m_readEvents = 0;
    // The events go last among the handles, when nobody counted above can still be waiting on
    // them.
    for (HANDLE* h : {&m_writableEvent, &m_quitEvent, &m_readyEvent, &m_firstDataEvent}) {
        if (*h) CloseHandle(*h);
        *h = nullptr;
    }
    FreePeers();
}
