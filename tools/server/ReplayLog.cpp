/*
 * Records the bytes of a session in a file as they pass and turns such a file back into messages.
 * The file is a 20-byte header followed by entries, each a 9-byte head (direction, elapsed
 * milliseconds, length) and the raw bytes. Reading splits the file into entries; decoding then
 * feeds them to one frame receiver per direction, so a message spread over several entries is
 * joined again. The directions are linked: a request seen from the client opens the wait for its
 * reply in the other stream. The writer must be opened first, as writes without a file are
 * dropped.
 */
#include "tools/server/ReplayLog.h"

#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/compat/LeReader.h"
#include "utility/net/FrameReceiver.h"

namespace lc {

namespace {

// Eight characters with no closing zero, so it is copied and compared by length and not as a C
// string.
const char kMagic[8] = {'L', 'C', 'R', 'E', 'P', 'L', 'A', 'Y'};
const std::uint32_t kVersion = 1;

void Put32(std::uint8_t* p, std::uint32_t v) { StoreLe32(p, v); }

// Takes the greeting off the front of a stream that starts with one.
std::size_t GreetingLength(const std::string& stream) {
    // The length in front of the text counts its closing zero: a text of 5 letters is announced as
    // 6 and takes 10 bytes in all. A result of 0 means either too few bytes or no greeting, and
    // the caller tells these apart by size.
    const std::size_t text = std::strlen(kGreetingText) + 1;
    if (stream.size() < 4 + text || LoadLe32(reinterpret_cast<const std::uint8_t*>(stream.data())) != text) return 0;
    return std::memcmp(stream.data() + 4, kGreetingText, text) == 0 ? 4 + text : 0;
}

// Turns the assembled messages of one direction into ReplayMessages. Both directions append to the
// same vector, which keeps them in the order in which they were completed.
class Collector : public CFrameReceiver::Handler {
public:
    Collector(int direction, const FilterSettings& filters, std::vector<ReplayMessage>& out, CReplySlot* replies)
        : direction_(direction), filters_(filters), out_(out), replies_(replies) {}
    // Set by the caller before each feed, so a message gets the time of the entry that completed
    // it.
    std::uint32_t ms = 0;
    // The handler methods return nothing, so a failed unpacking is left here for DecodeReplay to
    // check after the feed.
    bool failed = false;

    void OnMessageAssembled(const BYTE* bytes, std::size_t length) override { Add(PIECE_START, 0, bytes, length); }
    void OnReplyAssembled(DWORD sequence, const BYTE* bytes, std::size_t length) override {
        Add(PIECE_REPLY, sequence, bytes, length);
    }

private:
    void Add(DWORD kind, DWORD sequence, const BYTE* bytes, std::size_t length) {
        MessageOrigin* origin = nullptr;
        PacketRecord* record = nullptr;
        if (!UnpackMessage(bytes, length, &origin, &record, filters_)) {
            failed = true;
            return;
        }
        ReplayMessage m;
        m.direction = direction_;
        m.ms = ms;
        m.kind = kind;
        // A reply's number comes from the receiver; for other messages the argument is just 0 and
        // the number is in the unpacked origin.
        m.sequence = kind == PIECE_REPLY ? sequence : origin->sequence;
        m.replyWanted = origin->replyWanted != 0;
        m.code = static_cast<long>(record->code);
        // The body is copied before FreeMessage releases the record it points into.
        if (record->body && record->length > 0) m.body.assign(reinterpret_cast<const char*>(record->body), record->length);
        FreeMessage(origin, record);
        // The reply of a request is awaited once the request has been seen.
        if (replies_ && m.replyWanted) replies_->Begin(m.sequence);
        out_.push_back(std::move(m));
    }

    int direction_;
    FilterSettings filters_;
    std::vector<ReplayMessage>& out_;
    CReplySlot* replies_;
};

}  // namespace

CReplayWriter::~CReplayWriter() {
    if (file_) std::fclose(file_);
}

bool CReplayWriter::Open(const std::string& path) {
    std::lock_guard<std::mutex> guard(lock_);
    if (file_) std::fclose(file_);
    file_ = std::fopen(path.c_str(), "wb");
    if (!file_) return false;
    path_ = path;
    // Elapsed times use the steady clock, so a change of the system time can't make entries run
    // backwards. The system clock only gives the start time in the header.
    start_ = std::chrono::steady_clock::now();
    const long long now = std::chrono::duration_cast<std::chrono::milliseconds>(
                              std::chrono::system_clock::now().time_since_epoch())
                              .count();
    std::uint8_t head[20];
    std::memcpy(head, kMagic, 8);
    Put32(head + 8, kVersion);
    // Milliseconds since 1970 need more than 32 bits, so the low half is written first and the
    // high half after it.
    Put32(head + 12, static_cast<std::uint32_t>(now));
    Put32(head + 16, static_cast<std::uint32_t>(static_cast<unsigned long long>(now) >> 32));
    return std::fwrite(head, 1, sizeof head, file_) == sizeof head && std::fflush(file_) == 0;
}

void CReplayWriter::Write(int direction, const void* bytes, std::size_t n) {
    // The lock keeps an entry's head and bytes together when both directions are written from
    // different threads.
    std::lock_guard<std::mutex> guard(lock_);
    if (!file_ || n == 0) return;
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start_).count();
    std::uint8_t head[9];
    head[0] = static_cast<std::uint8_t>(direction);
    Put32(head + 1, static_cast<std::uint32_t>(ms));
    Put32(head + 5, static_cast<std::uint32_t>(n));
    std::fwrite(head, 1, sizeof head, file_);
    std::fwrite(bytes, 1, n, file_);
    std::fflush(file_);  // a session that ends by a crash keeps what it saw
}

// On a damaged entry this returns false, but the entries before it stay in `log`.
bool ReadReplayLog(const std::string& path, ReplayLog& log, std::string& error) {
    log = ReplayLog();
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    LeReader r(file.data(), file.size());
    char magic[8];
    std::uint32_t version = 0, low = 0, high = 0;
    if (!r.ReadBytes(magic, 8) || std::memcmp(magic, kMagic, 8) != 0 || !r.ReadU32(version) || version != kVersion ||
        !r.ReadU32(low) || !r.ReadU32(high)) {
        error = path + " is not a replay log";
        return false;
    }
    log.startMs = static_cast<long long>((static_cast<unsigned long long>(high) << 32) | low);
    while (r.Remaining() > 0) {
        std::uint8_t direction = 0;
        std::uint32_t ms = 0, n = 0;
        // The length is checked against what is left before any bytes are taken, so a cut file
        // can't cause a read past the end. An unknown direction is reported the same way.
        if (!r.ReadBytes(&direction, 1) || !r.ReadU32(ms) || !r.ReadU32(n) || !r.Has(n) ||
            (direction != REPLAY_FROM_CLIENT && direction != REPLAY_TO_CLIENT)) {
            error = path + " ends inside an entry";
            return false;
        }
        log.entries.push_back({direction, ms, std::string(reinterpret_cast<const char*>(r.Current()), n)});
        r.Skip(n);
    }
    return true;
}

bool DecodeReplay(const ReplayLog& log, const FilterSettings& filters, std::vector<ReplayMessage>& messages,
                  std::string& error) {
    messages.clear();
    // `outSlot` is shared by the client-side collector, which begins a wait in it, and the
    // receiver of the server's stream, which takes the reply.
    CReplySlot inSlot, outSlot;
    CFrameReceiver fromClient(inSlot, filters.maxPiece), toClient(outSlot, filters.maxPiece);
    Collector requests(REPLAY_FROM_CLIENT, filters, messages, &outSlot);
    Collector answers(REPLAY_TO_CLIENT, filters, messages, nullptr);
    CFrameReceiver* receivers[2] = {&fromClient, &toClient};
    Collector* collectors[2] = {&requests, &answers};
    std::string pending[2];
    bool started[2] = {false, false};
    const CFrameReceiver::Context context{0, 0};
    for (const ReplayEntry& e : log.entries) {
        const int side = e.direction == REPLAY_FROM_CLIENT ? 0 : 1;
        std::string bytes = e.bytes;
        if (!started[side]) {
            // A stream may open with the greeting (the client's, or the server's when it
            // speaks first); it is not a frame.
            pending[side] += bytes;
            const std::size_t g = GreetingLength(pending[side]);
            // Too few bytes to decide yet, so they are held until the next entry of this side.
            // Once there are enough and no greeting matches, g is 0 and all the held bytes are fed
            // as frames.
            if (g == 0 && pending[side].size() < 4 + std::strlen(kGreetingText) + 1) continue;
            bytes = pending[side].substr(g);
            pending[side].clear();
            started[side] = true;
        }
        collectors[side]->ms = e.ms;
        CFrameReceiver::Result result = receivers[side]->Feed(bytes.data(), bytes.size(), context, *collectors[side]);
        if (result != CFrameReceiver::Result::Ok || collectors[side]->failed) {
            error = std::string(side == 0 ? "from the client" : "to the client") + ": " +
                    (collectors[side]->failed ? "a message could not be unpacked" : receivers[side]->GetLastError());
            return false;
        }
    }
    return true;
}

}  // namespace lc
