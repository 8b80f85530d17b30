// Bounds-checked little-endian reads of resource files.
#pragma once

#include "platform/compat/compat.h"

#include <cstddef>
#include <cstring>

inline WORD LoadLe16(const BYTE* p) { return static_cast<WORD>(p[0] | (p[1] << 8)); }
inline DWORD LoadLe32(const BYTE* p) {
    return static_cast<DWORD>(p[0]) | (static_cast<DWORD>(p[1]) << 8) |
           (static_cast<DWORD>(p[2]) << 16) | (static_cast<DWORD>(p[3]) << 24);
}

// Reads fields front to back; a read past the end fails without moving, and once a read has
// failed every later one fails too.
class ByteReader {
public:
    ByteReader(const BYTE* data, std::size_t length) : m_data(data), m_length(data ? length : 0) {}

    bool ReadU8(BYTE& value) {
        if (!Has(1)) return Fail();
        value = m_data[m_pos++];
        return true;
    }
    bool ReadU16(WORD& value) {
        if (!Has(2)) return Fail();
        value = LoadLe16(m_data + m_pos);
        m_pos += 2;
        return true;
    }
    bool ReadU32(DWORD& value) {
        if (!Has(4)) return Fail();
        value = LoadLe32(m_data + m_pos);
        m_pos += 4;
        return true;
    }
    bool ReadBytes(void* out, std::size_t n) {
        if (!Has(n)) return Fail();
        if (n) std::memcpy(out, m_data + m_pos, n);
        m_pos += n;
        return true;
    }
    // Hands out the next n bytes in place.
    bool Take(std::size_t n, const BYTE*& out) {
        if (!Has(n)) return Fail();
        out = m_data + m_pos;
        m_pos += n;
        return true;
    }
    bool Skip(std::size_t n) {
        if (!Has(n)) return Fail();
        m_pos += n;
        return true;
    }

    bool Has(std::size_t n) const { return m_ok && n <= m_length - m_pos; }
    bool Ok() const { return m_ok; }
    std::size_t Position() const { return m_pos; }
    std::size_t Remaining() const { return m_length - m_pos; }

private:
    bool Fail() {
        m_ok = false;
        return false;
    }

    const BYTE* m_data;
    std::size_t m_length;
    std::size_t m_pos = 0;
    bool m_ok = true;
};
