// Fuzz target: the proxy's answers to every kind of handshake. The first byte picks the kind,
// the mode and whether credentials are configured; the rest is what the proxy sends, read as
// the handshake asks for it. A handshake never asks for more than it may take, never for bytes
// once it has ended, and never sends more than a request can hold.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "utility/net/proxy/ProxyHandshake.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::uint8_t pick = data[0];
    ProxyTarget target;
    target.mode = (pick & 0x10) ? kProxyModeBind : kProxyModeConnect;
    target.port = 8080;
    if (pick & 0x20) {
        target.host = "game.example";
    } else {
        target.address = 0x0100007F;
    }
    ProxyCredentials credentials;
    credentials.enabled = (pick & 0x40) != 0;
    credentials.user = "user";
    credentials.password = "secret";
    CProxyHandshake h;
    std::vector<std::uint8_t> out;
    const ProxyKind kind = static_cast<ProxyKind>(1 + (pick & 0x03));
    if (!h.Start(kind, target, credentials, out)) return 0;
    std::size_t pos = 1;
    while (pos < size) {
        if (h.GetState() == CProxyHandshake::kBound) h.ContinueAfterBound();
        const std::size_t want = h.BytesWanted();
        if (want == 0) break;
        const std::size_t n = want < size - pos ? want : size - pos;
        out.clear();
        h.Feed(data + pos, n, out);
        if (out.size() > 600) std::abort();
        pos += n;
    }
    const CProxyHandshake::State s = h.GetState();
    if ((s == CProxyHandshake::kDone || s == CProxyHandshake::kFailed || s == CProxyHandshake::kAccepted) &&
        h.BytesWanted() != 0) {
        std::abort();
    }
    return 0;
}
