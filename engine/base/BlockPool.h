// Engine memory: the block pool, owned blocks and growing calloc'd arrays.
#pragma once

#include "platform/compat/compat.h"

#include <cstddef>
#include <cstdint>

// Grows a calloc'd array to count + add elements (count x 2 when add is 0, at least 1); the new
// block is zero-filled beyond the old elements and the old block is freed. On overflow or
// allocation failure the old array is kept, the count unchanged, and nullptr is returned.
void* GrowArray(void* array, std::size_t elementSize, int& count, int add);

// A chain of zeroed blocks. Each block carries {size, first free chunk, next block} and starts
// as one free chunk with its own header {size - 8, 0}.
class CBlockPool {
public:
    struct ChunkHeader {
        std::int32_t size;
        std::int32_t used;
    };
    struct Block {
        std::int32_t size;
        ChunkHeader* firstFree;
        Block* next;
        BYTE* Data() { return reinterpret_cast<BYTE*>(this + 1); }
    };

    CBlockPool(int itemSize, int itemsPerBlock);
    ~CBlockPool();
    CBlockPool(const CBlockPool&) = delete;
    CBlockPool& operator=(const CBlockPool&) = delete;

    // A new zeroed block of `size` bytes (-1: the pool's block size), chained after the last.
    Block* NewBlock(int size = -1);
    // Frees the block and every block chained after it.
    void FreeBlocks(Block* block);
    // Frees the whole chain.
    void Destroy();

    std::int64_t ByteCount() const { return m_bytes; }
    std::int64_t TotalBytes() const { return m_totalBytes; }
    int BlockSize() const { return m_blockSize; }
    int BlockCount() const { return m_blockCount; }
    Block* FirstBlock() const { return m_first; }

private:
    std::int64_t m_bytes = 0;
    std::int64_t m_totalBytes = 0;
    int m_blockSize;
    int m_blockCount = 0;
    Block* m_first = nullptr;
};

// A block owned by a list: its data, size and the function that frees it.
struct OwnedBlock {
    void* data = nullptr;
    int size = 0;
    void (*freeFunction)(void*) = nullptr;
};
// Frees the data through its free function (delete[] of a char block when there is none), then
// clears data and size so a second release does nothing.
void ReleaseOwnedBlock(OwnedBlock& block);
