// Builds records for the tests byte by byte, at the offsets the hall and the server use.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// A zero-filled byte buffer whose setters return the buffer itself, so a record can be written as
// one chain of calls. A write past the end first grows the buffer, and gaps stay zero. The two
// helpers after the class start at full record size, so fields they do not set read as zero.
class Bytes {
public:
    explicit Bytes(std::size_t size = 0) : m_bytes(size, 0) {}

    Bytes& Int(std::size_t offset, std::int32_t v) {
        Grow(offset + 4);
        // Writes the lowest byte first on any host: 0x0102 at offset 8 gives 02, 01, 00, 00 in
        // bytes 8 to 11.
        for (int i = 0; i < 4; ++i) m_bytes[offset + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * i));
        return *this;
    }
    Bytes& Text(std::size_t offset, const std::string& text) {
        // No terminating zero is added; the text ends only where a zero byte follows it.
        Grow(offset + text.size());
        std::memcpy(m_bytes.data() + offset, text.data(), text.size());
        return *this;
    }
    Bytes& Append(const Bytes& other) {
        m_bytes.insert(m_bytes.end(), other.m_bytes.begin(), other.m_bytes.end());
        return *this;
    }
    std::int32_t IntAt(std::size_t offset) const {
        std::uint32_t v = 0;
        // at() throws when the value would reach past the end, so reading never grows the buffer.
        for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(m_bytes.at(offset + i)) << (8 * i);
        return static_cast<std::int32_t>(v);
    }
    void Resize(std::size_t size) { m_bytes.resize(size, 0); }
    std::size_t size() const { return m_bytes.size(); }
    const std::uint8_t* data() const { return m_bytes.data(); }
    std::uint8_t* data() { return m_bytes.data(); }
    const std::vector<std::uint8_t>& vec() const { return m_bytes; }

private:
    void Grow(std::size_t size) {
        if (m_bytes.size() < size) m_bytes.resize(size, 0);
    }
    std::vector<std::uint8_t> m_bytes;
};

// A 320-byte player record with the fields the tests vary.
inline Bytes PlayerBytes(std::int32_t userId, std::int32_t chair, const std::string& name = "p",
                         std::int32_t status = 0, std::int32_t lookerOn = 0) {
    Bytes b(320);
    b.Int(0, userId).Int(8, status).Text(20, name).Int(144, chair).Int(148, lookerOn);
    return b;
}

// A 136-byte user info.
inline Bytes UserInfoBytes(std::int32_t userId, std::int32_t chair, const std::string& name = "u") {
    Bytes b(136);
    // The name has 100 bytes up to the end at 136, so 99 characters still leave a terminating
    // zero.
    b.Int(0, userId).Int(16, chair).Text(36, name);
    return b;
}
