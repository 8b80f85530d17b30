/*
 * Turns bytes into padded Base64 and back. Both encoding methods share one template that packs
 * three bytes into 24 bits and writes them as four symbols. Decoding drops white space, checks the
 * length and padding, and reverses the packing through a lookup table that the first decode fills
 * in. A result of 0 means malformed text and leaves the output empty; encoding gives 1.
 */
#include "utility/net/proxy/Base64Coder.h"

#include <cstring>

namespace {

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

template <typename Out>
void Encode(const std::uint8_t* data, std::size_t n, Out& out) {
    out.clear();
    // Rounds up to whole groups of three: 4 bytes give (4 + 2) / 3 * 4 = 8 symbols.
    out.reserve((n + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= n; i += 3) {
        const std::uint32_t v = (data[i] << 16) | (data[i + 1] << 8) | data[i + 2];
        out.push_back(kAlphabet[(v >> 18) & 63]);
        out.push_back(kAlphabet[(v >> 12) & 63]);
        out.push_back(kAlphabet[(v >> 6) & 63]);
        out.push_back(kAlphabet[v & 63]);
    }
    // One byte left gives two symbols and "==", two give three symbols and "=". The single byte
    // 0x4D becomes 0x4D0000, whose top groups 19 and 16 are written "TQ==".
    if (i < n) {
        const bool two = i + 1 < n;
        const std::uint32_t v = (data[i] << 16) | (two ? data[i + 1] << 8 : 0);
        out.push_back(kAlphabet[(v >> 18) & 63]);
        out.push_back(kAlphabet[(v >> 12) & 63]);
        out.push_back(two ? kAlphabet[(v >> 6) & 63] : '=');
        out.push_back('=');
    }
}

}  // namespace

CBase64Coder::CBase64Coder() {
    std::memset(m_decode, -1, sizeof m_decode);
}

CBase64Coder::~CBase64Coder() {}

void CBase64Coder::BuildTable() {
    // Characters outside the alphabet keep -1, and so does '=', which makes padding in the middle
    // of the text an error.
    std::memset(m_decode, -1, sizeof m_decode);
    for (int i = 0; i < 64; ++i) {
        m_decode[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::int8_t>(i);
    }
    m_tableBuilt = true;
}

int CBase64Coder::EncodeText(const std::uint8_t* data, std::size_t n, std::string& out) {
    Encode(data, n, out);
    return 1;
}

int CBase64Coder::EncodeBytes(const std::uint8_t* data, std::size_t n, std::vector<std::uint8_t>& out) {
    Encode(data, n, out);
    return 1;
}

int CBase64Coder::DecodeText(const std::string& text, std::vector<std::uint8_t>& out) {
    return DecodeBytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size(), out);
}

int CBase64Coder::DecodeBytes(const std::uint8_t* data, std::size_t n, std::vector<std::uint8_t>& out) {
    if (!m_tableBuilt) {
        BuildTable();
    }
    out.clear();
    std::string chars;
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint8_t c = data[i];
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') {
            chars.push_back(static_cast<char>(c));
        }
    }
    std::size_t padding = 0;
    while (padding < 2 && padding < chars.size() && chars[chars.size() - 1 - padding] == '=') {
        ++padding;
    }
    // The length is checked after white space is gone, so line breaks do not matter. Empty text
    // passes and decodes to nothing.
    if (chars.size() % 4 != 0) {
        return 0;
    }
    const std::size_t symbols = chars.size() - padding;
    std::uint32_t group = 0;
    for (std::size_t i = 0; i < symbols; ++i) {
        const std::int8_t v = m_decode[static_cast<unsigned char>(chars[i])];
        if (v < 0) {
            out.clear();
            return 0;
        }
        group = (group << 6) | static_cast<std::uint32_t>(v);
        if (i % 4 == 3) {
            out.push_back(static_cast<std::uint8_t>(group >> 16));
            out.push_back(static_cast<std::uint8_t>(group >> 8));
            out.push_back(static_cast<std::uint8_t>(group));
            group = 0;
        }
    }
    if (padding > 0) {
        // Moves the last symbols up to where a full group would have them. "TQ==" leaves 0x4D0
        // after two symbols; shifted by 12 it is 0x4D0000, and its top byte 0x4D is the only one
        // written.
        group <<= 6 * padding;
        out.push_back(static_cast<std::uint8_t>(group >> 16));
        if (padding == 1) {
            out.push_back(static_cast<std::uint8_t>(group >> 8));
        }
    }
    return 1;
}
