// The growable byte buffer of the network code. Capacity comes in steps of 1024 bytes and
// never shrinks. Bytes dropped from the front only move a read offset; the data is moved
// down at most once per growth or when room at the back runs out, so many small reads stay
// linear in the bytes.
#pragma once

#include <cstddef>

#include "platform/compat/compat.h"

class CByteBuffer {
public:
    CByteBuffer() = default;
    CByteBuffer(const CByteBuffer&) = delete;
    CByteBuffer& operator=(const CByteBuffer&) = delete;
    virtual ~CByteBuffer();

    // Length 0; at least 1024 bytes reserved.
    void Clear();
    std::size_t GetLength() const { return m_end - m_begin; }
    std::size_t GetCapacity() const { return m_capacity; }
    // Pointer to the byte at the offset into the data (null without storage).
    BYTE* GetData(std::size_t offset = 0) { return m_storage ? m_storage + m_begin + offset : nullptr; }
    const BYTE* GetData(std::size_t offset = 0) const {
        return m_storage ? m_storage + m_begin + offset : nullptr;
    }

    std::size_t Append(const void* bytes, std::size_t n);
    // Appends n bytes for the caller to write and returns where they start (null for n 0).
    BYTE* AppendSpace(std::size_t n);
    std::size_t Prepend(const void* bytes, std::size_t n);
    // Copies min(n, length) bytes from the front and drops them.
    std::size_t Read(void* destination, std::size_t n);
    // Drops min(n, length) bytes from the front.
    std::size_t Skip(std::size_t n);
    // Grows the capacity to n rounded up to 1024 when n exceeds it; returns the new capacity
    // or 0 when nothing changed or memory ran out.
    std::size_t Reserve(std::size_t n);
    // Grows when n exceeds the length and n rounded up exceeds the capacity.
    std::size_t EnsureCapacity(std::size_t n);
    // Keeps the first n bytes of the data (all when n is not less than the length).
    void Truncate(std::size_t n) {
        if (n < GetLength()) m_end = m_begin + n;
    }
    // Replaces the data by the bytes.
    void Assign(const void* bytes, std::size_t n);
    void Swap(CByteBuffer& other);

private:
    bool MakeRoom(std::size_t n);

    BYTE* m_storage = nullptr;
    std::size_t m_begin = 0;
    std::size_t m_end = 0;
    std::size_t m_capacity = 0;
};
