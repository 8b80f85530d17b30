/*
 * Grows zero-filled arrays, keeps a singly linked chain of zeroed blocks, and releases buffers
 * that carry their own free function. NewBlock appends to the chain and raises the counters;
 * FreeBlocks cuts the chain at a block and frees everything from there on. Destroy and the
 * destructor both go through FreeBlocks, so a chain emptied early leaves the destructor nothing to
 * do.
 */
#include "engine/base/BlockPool.h"

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>

void* GrowArray(void* array, std::size_t elementSize, int& count, int add) {
    if (elementSize == 0 || count < 0 || add < 0) return nullptr;
    // Widened to 64 bits so that doubling or adding cannot overflow before the range test below. A
    // count of 4 with add 0 gives 8; a count of 0 gives 0, which is then raised to 1.
    long long newCount = add == 0 ? static_cast<long long>(count) * 2 : static_cast<long long>(count) + add;
    if (newCount < 1) newCount = 1;
    if (newCount > INT_MAX || static_cast<unsigned long long>(newCount) > SIZE_MAX / elementSize) {
        return nullptr;
    }
    void* grown = std::calloc(static_cast<std::size_t>(newCount), elementSize);
    if (!grown) return nullptr;
    // The old array is freed only after the copy, so every failure return above leaves the
    // caller's pointer valid.
    if (array && count > 0) std::memcpy(grown, array, static_cast<std::size_t>(count) * elementSize);
    std::free(array);
    count = static_cast<int>(newCount);
    return grown;
}

CBlockPool::CBlockPool(int itemSize, int itemsPerBlock) : m_blockSize(itemsPerBlock * (itemSize + 8)) {
    NewBlock(-1);
}

CBlockPool::~CBlockPool() { Destroy(); }

CBlockPool::Block* CBlockPool::NewBlock(int size) {
    if (size < 0) size = m_blockSize;
    // A block must at least hold the header of its first free chunk.
    if (size < static_cast<int>(sizeof(ChunkHeader))) return nullptr;
    void* raw = std::calloc(1, sizeof(Block) + static_cast<std::size_t>(size));
    if (!raw) return nullptr;
    Block* block = static_cast<Block*>(raw);
    block->size = size;
    block->firstFree = reinterpret_cast<ChunkHeader*>(block->Data());
    block->firstFree->size = size - static_cast<int>(sizeof(ChunkHeader));
    block->firstFree->used = 0;
    block->next = nullptr;
    if (!m_first) {
        m_first = block;
    } else {
        Block* last = m_first;
        while (last->next) last = last->next;
        last->next = block;
    }
    m_bytes += size;
    m_totalBytes += size;
    ++m_blockCount;
    return block;
}

void CBlockPool::FreeBlocks(Block* block) {
    if (!block) return;
    // Unlink it from the chain first so the pool never keeps a freed block.
    if (m_first == block) {
        m_first = nullptr;
    } else {
        for (Block* b = m_first; b; b = b->next) {
            if (b->next == block) {
                b->next = nullptr;
                break;
            }
        }
    }
    while (block) {
        Block* next = block->next;
        // m_totalBytes is not lowered, so it keeps the sum of all block sizes ever added.
        m_bytes -= block->size;
        --m_blockCount;
        std::free(block);
        block = next;
    }
}

void CBlockPool::Destroy() { FreeBlocks(m_first); }

void ReleaseOwnedBlock(OwnedBlock& block) {
    if (block.data) {
        if (block.freeFunction) {
            block.freeFunction(block.data);
        } else {
            delete[] static_cast<char*>(block.data);
        }
    }
    block.data = nullptr;
    block.size = 0;
}
