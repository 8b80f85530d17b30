// Throughput of the message layers against raw zlib + AES on the same bytes, the receive
// state machine on many small frames, and a request round trip to the loopback server
// against a raw TCP echo.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <sys/socket.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "utility/net/testing/TestCodes.h"
#include "utility/base/Settings.h"
#include "utility/net/AesCipher.h"
#include "utility/net/FrameReceiver.h"
#include "utility/net/PacketFilter.h"
#include "utility/net/ReplySlot.h"
#include "utility/net/WireFormat.h"

namespace {

const BYTE kKey[16] = {0x10, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC, 0xFE, 0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};
// Turns both layers on, so the message benchmarks do the deflate and AES work that the raw
// benchmarks repeat without the framing.
const FilterSettings kBoth{kKey, 128, FILTER_CIPHER, FILTER_COMPRESS, kMaxPieceBytes};

// The generator starts from a fixed value, so a given size yields the same bytes on every run and
// results can be compared. Every seventh byte comes from the generator and the others from a
// 13-letter cycle: index 0 is a generated byte, 1 is 'b', 13 is 'a' and 14 is generated again.
std::string Payload(std::size_t n) {
    std::string s(n, '\0');
    std::uint32_t x = 12345;
    for (std::size_t i = 0; i < n; ++i) {
        x = x * 1103515245 + 12345;
        s[i] = static_cast<char>(i % 7 == 0 ? (x >> 16) : 'a' + i % 13);  // compressible, not trivially
    }
    return s;
}

// The caller owns the body set here and must release it with FreePacketBody, as Encode, Flat and
// BM_EncodeMessage do.
PacketRecord Record(const std::string& body) {
    PacketRecord r{};
    r.code = 229500;
    SetPacketBody(&r, body.data(), body.size());
    return r;
}

// Runs the whole sending path: the record becomes encoded chunks, and AppendFrames wraps those in
// frames with checksums. The record's body can be freed between the two steps because the framing
// reads only the chunks. The serial counter starts at 0 on every call, so separately encoded
// messages do not continue each other's count.
std::string Encode(const std::string& body, DWORD sequence, DWORD kind = PIECE_START) {
    PacketRecord r = Record(body);
    CByteBuffer chunks, frames;
    EncodeMessage(r, kBoth, chunks);
    FreePacketBody(&r);
    std::atomic<DWORD> serial{0};
    PieceHeader h{};
    h.kind = kind;
    h.sequence = sequence;
    AppendFrames(chunks, h, serial, true, frames);
    return std::string(reinterpret_cast<const char*>(frames.GetData()), frames.GetLength());
}

void BM_EncodeMessage(benchmark::State& state) {
    const std::string body = Payload(static_cast<std::size_t>(state.range(0)));
    // The record is built once, outside the loop. The buffers are created inside it, so their
    // allocation is part of the measured time.
    PacketRecord r = Record(body);
    std::atomic<DWORD> serial{0};
    for (auto _ : state) {
        CByteBuffer chunks, frames;
        EncodeMessage(r, kBoth, chunks);
        PieceHeader h{};
        h.kind = PIECE_START;
        h.sequence = 1;
        AppendFrames(chunks, h, serial, true, frames);
        benchmark::DoNotOptimize(frames.GetData());
    }
    FreePacketBody(&r);
    // Counts body bytes, not encoded ones, so the rate can be set beside BM_RawLayersEncode for
    // the same argument.
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

// The flattened record: the bytes the layers work on.
std::vector<BYTE> Flat(const std::string& body) {
    PacketRecord r = Record(body);
    CByteBuffer flat;
    FlattenPacketRecord(r, flat);
    FreePacketBody(&r);
    return std::vector<BYTE>(flat.GetData(), flat.GetData() + flat.GetLength());
}

// zlib alone, called as the compression layer calls it (default level, a sync flush after
// each 32 KB of input), so that it makes the same stream. The output must hold DeflateBound
// bytes; returns the compressed length. The raw benchmarks leave their blocks uninitialised,
// as the layers do.
const std::size_t kDeflateStep = 32768;

// Each sync flush adds a few bytes that compressBound does not count, so 8 are allowed per step,
// and one step more for a partial one. For 65536 bytes that is 8 * (2 + 1) = 24 extra.
std::size_t DeflateBound(std::size_t n) {
    return compressBound(n) + 8 * (n / kDeflateStep + 1);
}

// The length is the room given at the start less the room left over. No call uses Z_FINISH, so the
// stream ends with a sync flush and has no trailer. Empty input skips the loop and gives 0 bytes.
std::size_t RawDeflate(const std::vector<BYTE>& in, BYTE* out) {
    z_stream z{};
    deflateInit(&z, Z_DEFAULT_COMPRESSION);
    z.next_out = out;
    z.avail_out = static_cast<uInt>(DeflateBound(in.size()));
    for (std::size_t pos = 0; pos < in.size(); pos += kDeflateStep) {
        // zlib declares next_in without const but only reads from it, so casting const away does
        // not let the input change.
        z.next_in = const_cast<BYTE*>(in.data() + pos);
        z.avail_in = static_cast<uInt>(std::min(kDeflateStep, in.size() - pos));
        deflate(&z, Z_SYNC_FLUSH);
    }
    const std::size_t n = DeflateBound(in.size()) - z.avail_out;
    deflateEnd(&z);
    return n;
}

std::vector<BYTE> RawDeflate(const std::vector<BYTE>& in) {
    // The vector is first sized for the worst case and then cut to the real length. This overload
    // zero-fills its buffer, so it is used for preparation and not inside a timed loop.
    std::vector<BYTE> out(DeflateBound(in.size()));
    out.resize(RawDeflate(in, out.data()));
    return out;
}

// The raw layers must do the same zlib work on the same bytes as the message's layers.
bool SameStreamAsTheLayer(const std::vector<BYTE>& flat, const std::vector<BYTE>& packed) {
    CByteBuffer layer;
    CCompressFilter().Process(flat.data(), flat.size(), layer, FILTER_COMPRESS | FILTER_ENCODE);
    // The lengths are compared first, so std::equal never reads past the end of the layer's
    // buffer.
    return layer.GetLength() == packed.size() && std::equal(packed.begin(), packed.end(), layer.GetData());
}

// The same bytes through deflate and AES-ECB alone. The key is expanded once, as the cipher
// filter keeps the schedule of its key.
void BM_RawLayersEncode(benchmark::State& state) {
    const std::vector<BYTE> flat = Flat(Payload(static_cast<std::size_t>(state.range(0))));
    // Skipping with an error before the loop makes it run no iterations, so no time is reported
    // for a comparison that is not like for like.
    if (!SameStreamAsTheLayer(flat, RawDeflate(flat))) state.SkipWithError("raw deflate differs from the layer");
    CAesCipher aes;
    aes.SetKey(kKey, 128);
    for (auto _ : state) {
        std::unique_ptr<BYTE[]> packed(new BYTE[DeflateBound(flat.size())]);
        const std::size_t n = RawDeflate(flat, packed.get());
        std::size_t c = 0;
        // The call without an output buffer only obtains the length in c, which sizes the
        // allocation for the real call that follows.
        aes.EncryptEcb(packed.get(), n, nullptr, &c);
        std::unique_ptr<BYTE[]> out(new BYTE[c]);
        aes.EncryptEcb(packed.get(), n, out.get(), &c);
        benchmark::DoNotOptimize(out.get());
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

// AES-128 ECB encryption alone, on 16 KB blocks.
void BM_AesEncryptEcb(benchmark::State& state) {
    const std::size_t n = 16384;
    // The output has one block more than the input, as room for an extra block.
    std::vector<BYTE> in(n), out(n + 16);
    for (std::size_t i = 0; i < n; ++i) in[i] = static_cast<BYTE>(i * 31 + 7);
    CAesCipher aes;
    aes.SetKey(kKey, 128);
    for (auto _ : state) {
        // The length is passed by pointer and may be changed by the call, so it is set again
        // before each one.
        std::size_t c = out.size();
        aes.EncryptEcb(in.data(), n, out.data(), &c);
        benchmark::DoNotOptimize(out.data());
        // Makes the compiler treat the written output as observed, so that it cannot drop the
        // stores.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<long>(n));
}

// Unpacks and frees whole messages, so the decode benchmarks include deciphering, inflating and
// rebuilding the record. Only messages that unpack are counted.
class Sink : public CFrameReceiver::Handler {
public:
    void OnMessageAssembled(const BYTE* bytes, std::size_t length) override {
        MessageOrigin* o = nullptr;
        PacketRecord* r = nullptr;
        if (UnpackMessage(bytes, length, &o, &r, kBoth)) {
            ++messages;
            FreeMessage(o, r);
        }
    }
    // Replies are left alone here. The round trip follows them through the reply slot that its
    // receiver was given.
    void OnReplyAssembled(DWORD, const BYTE*, std::size_t) override {}
    long messages = 0;
};

void BM_DecodeMessage(benchmark::State& state) {
    const std::string frames = Encode(Payload(static_cast<std::size_t>(state.range(0))), 1);
    // One receiver per connection, as the client socket keeps it.
    CReplySlot slot;
    CFrameReceiver receiver(slot);
    Sink sink;
    for (auto _ : state) {
        // The buffer holds every frame of the message, so one Feed call completes it and the same
        // bytes can be fed again on the next pass.
        receiver.Feed(frames.data(), frames.size(), CFrameReceiver::Context{1, 1}, sink);
        benchmark::DoNotOptimize(sink.messages);
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_RawLayersDecode(benchmark::State& state) {
    const std::vector<BYTE> flat = Flat(Payload(static_cast<std::size_t>(state.range(0))));
    const std::vector<BYTE> packed = RawDeflate(flat);
    if (!SameStreamAsTheLayer(flat, packed)) state.SkipWithError("raw deflate differs from the layer");
    CAesCipher aes;
    aes.SetKey(kKey, 128);
    // The enciphered input is prepared before the loop, so only deciphering and inflating are
    // timed.
    std::size_t c = 0;
    aes.EncryptEcb(packed.data(), packed.size(), nullptr, &c);
    std::vector<BYTE> enc(c);
    aes.EncryptEcb(packed.data(), packed.size(), enc.data(), &c);
    for (auto _ : state) {
        std::unique_ptr<BYTE[]> plain(new BYTE[c]);
        std::size_t plainLength = 0;
        aes.DecryptEcb(enc.data(), c, plain.get(), &plainLength);
        z_stream z{};
        inflateInit(&z);
        std::unique_ptr<BYTE[]> out(new BYTE[flat.size()]);
        z.next_in = plain.get();
        // The input length is that of the deflate stream, not plainLength, so anything the cipher
        // added after the stream stays out of inflate.
        z.avail_in = static_cast<uInt>(packed.size());
        z.next_out = out.get();
        // The output has exactly the flattened size, which is known here because the benchmark
        // made the data itself.
        z.avail_out = static_cast<uInt>(flat.size());
        inflate(&z, Z_SYNC_FLUSH);
        inflateEnd(&z);
        benchmark::DoNotOptimize(out.get());
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

// Small frames in one buffer: the time per byte stays flat as the count grows.
void BM_ReceiveSmallFrames(benchmark::State& state) {
    std::string stream;
    // The messages get the sequence numbers 1 to the argument and are joined into one stream
    // before timing starts.
    for (DWORD i = 1; i <= static_cast<DWORD>(state.range(0)); ++i) stream += Encode("note", i);
    for (auto _ : state) {
        // Slot, receiver and sink are new on each pass, so no pass begins with state from the one
        // before.
        CReplySlot slot;
        CFrameReceiver receiver(slot);
        Sink sink;
        receiver.Feed(stream.data(), stream.size(), CFrameReceiver::Context{1, 1}, sink);
        benchmark::DoNotOptimize(sink.messages);
    }
    // The rate counts whole frames, headers included, because with a body of four bytes the
    // framing is most of the work.
    state.SetBytesProcessed(state.iterations() * static_cast<long>(stream.size()));
}

// Returns a connected socket that the caller must close, or -1. If socket itself fails, connect
// fails on the bad descriptor and the result is the same.
int ConnectLoopback(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0) {
        close(fd);
        return -1;
    }
    int yes = 1;
    // Without this, Nagle's algorithm could hold back small requests and the round trip would
    // measure that wait.
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof(yes));
    return fd;
}

// send may take only part of the data, so the loop goes on from the first unsent byte.
// MSG_NOSIGNAL turns a closed connection into an error result instead of a SIGPIPE that would end
// the process.
bool SendAll(int fd, const std::string& s) {
    std::size_t sent = 0;
    while (sent < s.size()) {
        const ssize_t n = send(fd, s.data() + sent, s.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

// A request and its reply through the loopback server (started here from the build tree).
void BM_RoundTripLoopbackServer(benchmark::State& state) {
    // The process id in the name keeps benchmarks that run at the same time apart. A leftover file
    // is removed first, so a port read later is one written after this point.
    const std::string portFile = "/tmp/lc_net_bench_" + std::to_string(getpid()) + ".port";
    std::remove(portFile.c_str());
    const pid_t child = fork();
    if (child == 0) {
        setenv("LC_PORT_FILE", portFile.c_str(), 1);
        // Sends the server's standard output away, so that it does not mix with the benchmark's
        // report.
        if (std::freopen("/dev/null", "w", stdout) == nullptr) _exit(126);
        execl(LC_SERVER_PATH, LC_SERVER_PATH, "--port", "0", static_cast<char*>(nullptr));
        // Reached only if execl fails. _exit skips the exit handlers and stdio buffers that the
        // child copied from its parent, which would otherwise run and be flushed twice.
        _exit(127);
    }
    int port = 0;
    // Waits up to 100 times 50 ms, or 5 seconds, and stops at the first port read. A file that
    // exists but holds no number yet leaves port at 0 and is tried again.
    for (int i = 0; i < 100 && port == 0; ++i) {
        usleep(50000);
        if (std::FILE* f = std::fopen(portFile.c_str(), "r")) {
            if (std::fscanf(f, "%d", &port) != 1) port = 0;
            std::fclose(f);
        }
    }
    KeySettings keys;
    std::string error;
    const int fd = port ? ConnectLoopback(port) : -1;
    if (fd < 0 || !LoadKeySettings(LC_SOURCE_DIR "/res/mlkp.ini", keys, error)) {
        state.SkipWithError("the loopback server did not start (build tools/server first)");
    } else {
        // Uses the server's own key with the cipher alone, unlike kBoth, since both ends must
        // agree on the settings.
        const FilterSettings settings{keys.serverKey.data(), 128, FILTER_CIPHER, 0, kMaxPieceBytes};
        CByteBuffer greeting;
        // The greeting goes out once, before the first frame and outside the timed loop.
        BuildGreeting(kGreetingText, greeting);
        SendAll(fd, std::string(reinterpret_cast<const char*>(greeting.GetData()), greeting.GetLength()));
        // The serial counter and the sequence live as long as the connection, so both continue
        // from one request to the next.
        std::atomic<DWORD> serial{0};
        CReplySlot slot;
        CFrameReceiver receiver(slot);
        Sink sink;
        char block[4096];
        DWORD sequence = 0;
        for (auto _ : state) {
            PacketRecord r{};
            r.code = TEST_ECHO;
            CByteBuffer chunks, frames;
            EncodeMessage(r, settings, chunks);
            PieceHeader h{};
            h.kind = PIECE_START;
            h.sequence = ++sequence;
            h.replyWanted = 1;
            AppendFrames(chunks, h, serial, true, frames);
            // The slot must be awaiting this sequence before the receiver is fed the reply, or the
            // reply would find nothing waiting for it.
            slot.Begin(sequence);
            SendAll(fd, std::string(reinterpret_cast<const char*>(frames.GetData()), frames.GetLength()));
            DWORD awaited = sequence, received = 0;
            while (awaited != 0) {
                const ssize_t n = recv(fd, block, sizeof(block), 0);
                if (n <= 0) break;
                receiver.Feed(block, static_cast<std::size_t>(n), CFrameReceiver::Context{1, 1}, sink);
                // One recv may bring only part of the reply. GetState refreshes both values after
                // each Feed, and the loop reads again while no piece has been counted.
                slot.GetState(awaited, received);
                if (received > 0) break;  // the reply's pieces are in (one piece here)
            }
        }
        close(fd);
    }
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
    std::remove(portFile.c_str());
}

// The same number of bytes each way through a plain echo over loopback TCP.
void BM_RoundTripRawEcho(benchmark::State& state) {
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof(a);
    bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof(a));
    listen(listener, 1);
    // The address was bound with port 0, so the system chose a free port; getsockname reads it
    // back for the client. Listening has already begun, so the connection can complete before the
    // thread calls accept.
    getsockname(listener, reinterpret_cast<sockaddr*>(&a), &size);
    std::thread echo([listener] {
        const int fd = accept(listener, nullptr, nullptr);
        int yes = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof(yes));
        char block[4096];
        ssize_t n;
        while ((n = recv(fd, block, sizeof(block), 0)) > 0) send(fd, block, static_cast<std::size_t>(n), MSG_NOSIGNAL);
        close(fd);
    });
    const int fd = ConnectLoopback(ntohs(a.sin_port));
    // 144 is the 84-byte encoding of a 28-byte message plus 60 bytes of frame header.
    const std::string request(144, 'r');
    char block[4096];
    for (auto _ : state) {
        SendAll(fd, request);
        std::size_t got = 0;
        // TCP keeps no message boundaries, so the echo may come back in parts, and the pass ends
        // once all 144 bytes are in.
        while (got < request.size()) {
            const ssize_t n = recv(fd, block, sizeof(block), 0);
            if (n <= 0) break;
            got += static_cast<std::size_t>(n);
        }
    }
    // The socket must be closed before the join: the echo thread leaves its loop only when recv
    // reports the end of the connection.
    close(fd);
    echo.join();
    close(listener);
}

}  // namespace

// The message and raw benchmarks share these four sizes, so each layer result has a raw
// counterpart.
BENCHMARK(BM_EncodeMessage)->Arg(28)->Arg(1024)->Arg(4096)->Arg(65536);
BENCHMARK(BM_RawLayersEncode)->Arg(28)->Arg(1024)->Arg(4096)->Arg(65536);
BENCHMARK(BM_DecodeMessage)->Arg(28)->Arg(1024)->Arg(4096)->Arg(65536);
BENCHMARK(BM_RawLayersDecode)->Arg(28)->Arg(1024)->Arg(4096)->Arg(65536);
BENCHMARK(BM_AesEncryptEcb);
BENCHMARK(BM_ReceiveSmallFrames)->Arg(1000)->Arg(10000)->Arg(100000);
// Most of a round trip is spent waiting for the other side, which this thread's CPU time would
// leave out, so real time is used for both.
BENCHMARK(BM_RoundTripLoopbackServer)->MinTime(0.2)->UseRealTime();
BENCHMARK(BM_RoundTripRawEcho)->MinTime(0.2)->UseRealTime();

int main(int argc, char** argv) {
    // One large allocation freed before the runs, so that the allocator's threshold for
    // mapping blocks is settled and does not favour whichever benchmark runs later.
    { std::vector<BYTE> warm(1u << 20); benchmark::DoNotOptimize(warm.data()); }
    {
        z_stream z{};
        deflateInit(&z, Z_DEFAULT_COMPRESSION);
        deflateEnd(&z);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
