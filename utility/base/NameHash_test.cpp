/*
 * Pins the three name hashes to fixed values, so a change to their arithmetic shows up here.
 */
#include "utility/base/NameHash.h"

#include <cstdint>

#include <gtest/gtest.h>

namespace {

struct HashCase {
    const char* text;
    DWORD rs, js, h31;
};

TEST(NameHash, HashesMatchWorkedValues) {
    // The last text has only bytes above 0x7F, where signed and unsigned reading differ.
    const HashCase cases[] = {
        {"", 0u, 1315423911u, 0u},
        {"abc", 822160044u, 446371745u, 96354u},
        {".imge", 1397249876u, 1032105973u, 45718064u},
        {"a.imge", 198031799u, 1800177187u, 2822745711u},
        {"\xCB\xCE\xCC\xE5", 56821470u, 1086347852u, 6252092u},
    };
    for (const HashCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(RSHash(c.text), c.rs);
        EXPECT_EQ(JSHash(c.text), c.js);
        EXPECT_EQ(Hash31(c.text), c.h31);
    }
    // The same 32 bits read as signed: 2822745711 - 4294967296.
    EXPECT_EQ(static_cast<std::int32_t>(Hash31("a.imge")), -1472221585);
}

}  // namespace
