/*
 * Checks array growth, the block chain with its counters, and the release of owned buffers. The
 * tests compare exact sizes, so a change to the chunk header or to the growth rule shows up here.
 */
#include "engine/base/BlockPool.h"

#include <cstdlib>

#include <gtest/gtest.h>

namespace {

TEST(BlockPool, GrowArray) {
    int count = 4;
    int* a = static_cast<int*>(std::calloc(4, sizeof(int)));
    for (int i = 0; i < 4; ++i) a[i] = i + 1;
    a = static_cast<int*>(GrowArray(a, sizeof(int), count, 0));
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(count, 8);
    const int expected[] = {1, 2, 3, 4, 0, 0, 0, 0};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(a[i], expected[i]);
    a = static_cast<int*>(GrowArray(a, sizeof(int), count, 3));
    EXPECT_EQ(count, 11);
    std::free(a);

    // An empty array doubles to 0 elements and is raised to 1, so even a null array yields a real
    // allocation.
    int zero = 0;
    void* b = GrowArray(nullptr, 8, zero, 0);
    EXPECT_NE(b, nullptr);
    EXPECT_EQ(zero, 1);
    std::free(b);

    // Twice 0x40000000 is 2147483648, one more than INT_MAX. The refusal comes before any copying,
    // so the one-byte buffer is never read and still belongs to the test.
    int big = 0x40000000;
    void* keep = std::malloc(1);
    EXPECT_EQ(GrowArray(keep, 4, big, 0), nullptr);  // count x 2 overflows int
    EXPECT_EQ(big, 0x40000000);
    std::free(keep);
}

TEST(BlockPool, BlockPoolLayout) {
    CBlockPool pool(16, 32);
    // 32 items of 16 + 8 bytes each make 768; the first free chunk is 8 bytes smaller because its
    // header lies inside the block.
    EXPECT_EQ(pool.BlockSize(), 768);
    EXPECT_EQ(pool.BlockCount(), 1);
    ASSERT_NE(pool.FirstBlock(), nullptr);
    EXPECT_EQ(pool.FirstBlock()->size, 768);
    EXPECT_EQ(pool.FirstBlock()->firstFree->size, 760);
    EXPECT_EQ(pool.FirstBlock()->firstFree->used, 0);
    CBlockPool::Block* second = pool.NewBlock(100);
    CBlockPool::Block* third = pool.NewBlock(-1);
    EXPECT_EQ(pool.FirstBlock()->next, second);
    EXPECT_EQ(second->next, third);
    EXPECT_EQ(pool.ByteCount(), 768 + 100 + 768);
    EXPECT_EQ(pool.BlockCount(), 3);
    // Freeing the second block takes the third with it, leaving the 768 bytes of the first.
    pool.FreeBlocks(second);
    EXPECT_EQ(pool.FirstBlock()->next, nullptr);
    EXPECT_EQ(pool.BlockCount(), 1);
    EXPECT_EQ(pool.ByteCount(), 768);
    pool.Destroy();
    EXPECT_EQ(pool.FirstBlock(), nullptr);
    EXPECT_EQ(pool.BlockCount(), 0);
}

int g_freed = 0;
void CountingFree(void* p) {
    ++g_freed;
    std::free(p);
}

TEST(BlockPool, ReleaseOwnedBlockFreesOnce) {
    OwnedBlock block{std::malloc(10), 10, CountingFree};
    ReleaseOwnedBlock(block);
    // The first call cleared the data pointer, so this one must not reach CountingFree again.
    ReleaseOwnedBlock(block);
    EXPECT_EQ(g_freed, 1);
    EXPECT_EQ(block.size, 0);
    OwnedBlock plain{new char[4], 4, nullptr};
    ReleaseOwnedBlock(plain);
    EXPECT_EQ(plain.data, nullptr);
}

}  // namespace
