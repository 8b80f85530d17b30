// Bounds-checked little-endian access to records from outside.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// Builds 32-bit values from single bytes, so neither the host's byte order nor alignment matters:
// bytes 01 02 00 00 load as 513. A cursor class walks a record with these loads. Its reads and
// skips ask Has before they touch memory or move, and a refusal goes through Fail, which clears
// the flag that Has tests first.
inline std::uint32_t LoadLe32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

inline void StoreLe32(std::uint8_t* p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
    p[2] = static_cast<std::uint8_t>(v >> 16);
    p[3] = static_cast<std::uint8_t>(v >> 24);
}

// Reads fields front to back; every read checks what remains and fails without moving when
// the record is too short. Once a read failed, every later read fails too.
class LeReader {
public:
    // Null data counts as length 0, so a read of one byte or more fails instead of touching it.
    LeReader(const void* data, std::size_t length)
        : m_data(static_cast<const std::uint8_t*>(data)), m_length(data ? length : 0) {}

    bool ReadU32(std::uint32_t& value) {
        if (!Has(4)) return Fail();
        value = LoadLe32(m_data + m_pos);
        m_pos += 4;
        return true;
    }
    bool ReadI32(std::int32_t& value) {
        std::uint32_t u = 0;
        if (!ReadU32(u)) return false;
        value = static_cast<std::int32_t>(u);
        return true;
    }
    bool ReadBytes(void* out, std::size_t n) {
        if (!Has(n)) return Fail();
        if (n) std::memcpy(out, m_data + m_pos, n);
        m_pos += n;
        return true;
    }
    bool Skip(std::size_t n) {
        if (!Has(n)) return Fail();
        m_pos += n;
        return true;
    }

    // Written as a subtraction because m_pos + n could wrap for a huge n, while m_pos never
    // exceeds m_length. After a failure even n = 0 is refused.
    bool Has(std::size_t n) const { return m_ok && n <= m_length - m_pos; }
    bool Ok() const { return m_ok; }
    std::size_t Position() const { return m_pos; }
    std::size_t Remaining() const { return m_length - m_pos; }
    const std::uint8_t* Current() const { return m_data + m_pos; }

private:
    bool Fail() {
        m_ok = false;
        return false;
    }

    const std::uint8_t* m_data;
    std::size_t m_length;
    std::size_t m_pos = 0;
    bool m_ok = true;
};
