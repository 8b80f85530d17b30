/*
 * Keeps the data between m_begin and m_end of one malloc block. Reading moves m_begin, appending
 * moves m_end, and MakeRoom decides whether to shift the data or grow through Reserve. Append,
 * AppendSpace and Prepend throw std::bad_alloc when no room can be made, whereas Reserve returns
 * 0. Pointers from GetData or AppendSpace hold only until a call moves or grows the data.
 */
#include "utility/base/ByteBuffer.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

namespace {

std::size_t RoundUp(std::size_t n) {
    return (n + 1023) / 1024 * 1024;
}

}  // namespace

CByteBuffer::~CByteBuffer() {
    std::free(m_storage);
}

void CByteBuffer::Clear() {
    m_begin = m_end = 0;
    if (m_capacity < 1024) Reserve(1024);
}

std::size_t CByteBuffer::Reserve(std::size_t n) {
    if (n <= m_capacity) return 0;
    // Near the top of size_t the rounding wraps to a small number, which the next line catches.
    const std::size_t capacity = RoundUp(n);
    if (capacity < n) return 0;
    BYTE* storage = static_cast<BYTE*>(std::malloc(capacity));
    if (!storage) return 0;
    const std::size_t length = GetLength();
    if (length) std::memcpy(storage, m_storage + m_begin, length);
    std::free(m_storage);
    m_storage = storage;
    m_begin = 0;
    m_end = length;
    m_capacity = capacity;
    return capacity;
}

std::size_t CByteBuffer::EnsureCapacity(std::size_t n) {
    if (n <= GetLength() || RoundUp(n) <= m_capacity) return 0;
    return Reserve(n);
}

// Makes room for n more bytes behind the data: moves the data down when that is enough and
// the dead front is at least as large as the data, else grows geometrically.
bool CByteBuffer::MakeRoom(std::size_t n) {
    const std::size_t length = GetLength();
    if (n > static_cast<std::size_t>(-1) / 2 - length) return false;
    if (m_capacity - m_end >= n) return true;
    const std::size_t needed = length + n;
    // With capacity 1024, data from 800 to 1000 and n 100, only 24 bytes are free behind, so the
    // 200 bytes move to the front. Requiring a dead front as large as the data keeps the cost of
    // moves in proportion to the bytes already read.
    if (needed <= m_capacity && m_begin >= length) {
        std::memmove(m_storage, m_storage + m_begin, length);
        m_begin = 0;
        m_end = length;
        return true;
    }
    const std::size_t doubled = 2 * m_capacity;
    return Reserve(needed > doubled ? needed : doubled) != 0 || m_capacity - m_end >= n;
}

std::size_t CByteBuffer::Append(const void* bytes, std::size_t n) {
    if (n == 0) return 0;
    if (!MakeRoom(n)) throw std::bad_alloc();
    std::memcpy(m_storage + m_end, bytes, n);
    m_end += n;
    return n;
}

BYTE* CByteBuffer::AppendSpace(std::size_t n) {
    if (n == 0) return nullptr;
    if (!MakeRoom(n)) throw std::bad_alloc();
    BYTE* space = m_storage + m_end;
    m_end += n;
    return space;
}

std::size_t CByteBuffer::Prepend(const void* bytes, std::size_t n) {
    if (n == 0) return 0;
    if (m_begin < n) {
        const std::size_t length = GetLength();
        if (!MakeRoom(n)) throw std::bad_alloc();
        // Opens a gap of n in front: 10 bytes at offset 2 with n 4 move to offset 4, and m_begin
        // then drops to 0. The ranges may overlap, hence memmove.
        std::memmove(m_storage + n, m_storage + m_begin, length);
        m_begin = n;
        m_end = n + length;
    }
    m_begin -= n;
    std::memcpy(m_storage + m_begin, bytes, n);
    return n;
}

std::size_t CByteBuffer::Read(void* destination, std::size_t n) {
    const std::size_t count = n < GetLength() ? n : GetLength();
    if (count) std::memcpy(destination, m_storage + m_begin, count);
    return Skip(count);
}

std::size_t CByteBuffer::Skip(std::size_t n) {
    const std::size_t count = n < GetLength() ? n : GetLength();
    m_begin += count;
    // An emptied buffer starts again at 0, which gives the whole capacity back to appends without
    // a move.
    if (m_begin == m_end) m_begin = m_end = 0;
    return count;
}

void CByteBuffer::Assign(const void* bytes, std::size_t n) {
    m_begin = m_end = 0;
    Append(bytes, n);
}

void CByteBuffer::Swap(CByteBuffer& other) {
    std::swap(m_storage, other.m_storage);
    std::swap(m_begin, other.m_begin);
    std::swap(m_end, other.m_end);
    std::swap(m_capacity, other.m_capacity);
}
