#include "engine/base/IdMap.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// Random inserts and erases against std::map, over ids that share pages and ids far apart, so
// pages are made, emptied and freed again.
TEST(IdMapTest, AgreesWithAnOrderedMap) {
    CIdMap<int> map;
    std::map<DWORD, int*> reference;
    static int values[4096];
    std::uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    for (int round = 0; round < 20000; ++round) {
        DWORD id = (next() % 64) * 16 + 15 + (next() % 3) * 700000;  // clustered ids on a few pages
        int* value = &values[next() % 4096];
        if (next() % 3) {
            map.Insert(id, value);
            reference[id] = value;
        } else {
            auto it = reference.find(id);
            int* expected = it == reference.end() ? nullptr : it->second;
            ASSERT_EQ(map.Erase(id), expected);
            if (it != reference.end()) reference.erase(it);
        }
        ASSERT_EQ(map.Size(), reference.size());
        if (round % 97 == 0) {
            for (const auto& kv : reference) ASSERT_EQ(map.Find(kv.first), kv.second);
        }
    }
    EXPECT_EQ(map.Find(0), nullptr);
    EXPECT_EQ(map.Values().size(), reference.size());
}

}  // namespace
