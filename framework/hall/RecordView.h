// Field access by offset in the fixed records exchanged with the hall and the server.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/compat/compat.h"
#include "platform/compat/LeReader.h"

// A record from outside: a field is read only when it lies wholly inside the record.
class RecordView {
public:
    RecordView(const void* data, std::size_t length)
        : m_data(static_cast<const BYTE*>(data)), m_length(data ? length : 0) {}

    std::size_t Length() const { return m_length; }
    bool Has(std::size_t offset, std::size_t size) const {
        return offset <= m_length && size <= m_length - offset;
    }

    bool Int(std::size_t offset, std::int32_t& value) const {
        if (!Has(offset, 4)) return false;
        value = static_cast<std::int32_t>(LoadLe32(m_data + offset));
        return true;
    }
    // The int at offset, or fallback when the record ends before it.
    std::int32_t IntOr(std::size_t offset, std::int32_t fallback) const {
        std::int32_t v = fallback;
        return Int(offset, v) ? v : fallback;
    }
    bool Bytes(std::size_t offset, void* out, std::size_t size) const {
        if (!Has(offset, size)) return false;
        if (size) std::memcpy(out, m_data + offset, size);
        return true;
    }
    // The part [offset, offset + size) as a view of its own (empty when it does not fit).
    RecordView Sub(std::size_t offset, std::size_t size) const {
        return Has(offset, size) ? RecordView(m_data + offset, size) : RecordView(nullptr, 0);
    }
    const BYTE* Data() const { return m_data; }

private:
    const BYTE* m_data;
    std::size_t m_length;
};

// Fixed records that we fill ourselves (their size is known to the caller).
inline std::int32_t GetInt(const BYTE* record, std::size_t offset) {
    return static_cast<std::int32_t>(LoadLe32(record + offset));
}
inline void PutInt(BYTE* record, std::size_t offset, std::int32_t value) {
    StoreLe32(record + offset, static_cast<std::uint32_t>(value));
}

// The text of a fixed field: up to its first NUL, never past the field.
inline std::string FieldText(const char* field, std::size_t size) {
    const void* nul = std::memchr(field, 0, size);
    return std::string(field, nul ? static_cast<const char*>(nul) - field : size);
}

// Stores text in a fixed field, cut on a character boundary so that a NUL always fits.
void SetFieldText(char* field, std::size_t size, const char* text);
