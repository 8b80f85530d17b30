/*
 * Checks that the indexed merger leaves the same list, entry for entry, as the plain scan.
 * Hand-written cases run both merges against an expected list. Random scenes feed one stream of
 * records to both and compare the lists at the end of the scene, while a copy of the plain list
 * tells which outcome a record had. The generator and the test draw from one random engine, so a
 * failing seed brings back the starting list, the batches and the records together.
 */
#include "engine/render/DirtyRectMerge.h"

#include "engine/render/RectOps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <random>
#include <string>

namespace {

using dirty::CDirtyRectMerger;
using dirty::MergePlain;

std::string Show(const std::vector<RECT>& list) {
    std::string s;
    for (const RECT& r : list)
        s += "{" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
             std::to_string(r.bottom) + "}";
    return s;
}

// The first entry where two lists differ, or "same".
std::string Difference(const std::vector<RECT>& a, const std::vector<RECT>& b) {
    // The sizes are compared first, since the loop below indexes b up to the size of a.
    if (a.size() != b.size()) return "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size());
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!rect::Equal(a[i], b[i]))
            return "entry " + std::to_string(i) + ": " + Show({a[i]}) + " and " + Show({b[i]});
    return "same";
}

// Both merges, the fast one indexing from its first record, against the expected list.
TEST(DirtyRectMerge, RuleCases) {
    // In the first case the record shares left 0 and right 10 with both entries; the first takes
    // it and becomes {0, 0, 10, 50}. The second entry now lies inside the first but stays, because
    // a merged entry is not merged again with the rest of the list.
    struct Case {
        const char* what;
        std::vector<RECT> list, records, expected;
    } cases[] = {
        {"the first match in list order wins",
         {{0, 0, 10, 10}, {0, 20, 10, 30}},
         {{0, 40, 10, 50}},
         {{0, 0, 10, 50}, {0, 20, 10, 30}}},
        {"a containing record replaces the first entry it contains",
         {{50, 50, 60, 60}, {5, 5, 8, 8}, {2, 2, 4, 4}},
         {{0, 0, 10, 10}},
         {{50, 50, 60, 60}, {0, 0, 10, 10}, {2, 2, 4, 4}}},
        {"shared rows union across a gap", {{0, 0, 5, 5}}, {{100, 0, 105, 5}}, {{0, 0, 105, 5}}},
        {"an empty record is dropped by a non-empty entry it does not touch",
         {{100, 100, 110, 110}},
         {{0, 0, 0, 0}, {5, 5, 1, 9}},
         {{100, 100, 110, 110}}},
        {"empty records never merge with empty entries",
         {},
         {{3, 3, 3, 9}, {0, 0, 0, 0}},
         {{3, 3, 3, 9}, {0, 0, 0, 0}}},
        {"a non-empty record replaces the first empty entry",
         {{7, 7, 1, 1}, {0, 0, 4, 4}, {0, 0, 0, 0}},
         {{200, 200, 210, 210}, {0, 0, 4, 4}},
         {{200, 200, 210, 210}, {0, 0, 4, 4}, {0, 0, 0, 0}}},
        {"extreme rectangles",
         {{INT_MIN, 0, INT_MAX, 1}},
         {{INT_MIN, 5, INT_MAX, 6}, {0, INT_MIN, 1, INT_MAX}, {-5, -5, 5, 5}},
         {{INT_MIN, 0, INT_MAX, 6}, {0, INT_MIN, 1, INT_MAX}, {-5, -5, 5, 5}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<RECT> plain = c.list, fast = c.list;
        CDirtyRectMerger merger(fast, 0);
        for (const RECT& r : c.records) {
            MergePlain(plain, r);
            merger.Add(r);
        }
        EXPECT_EQ(Show(plain), Show(c.expected));
        EXPECT_EQ(Show(fast), Show(c.expected));
    }
}

// Records of a scene: each drawn by one of several kinds, chosen by the scene's own weights.
class SceneRecords {
public:
    explicit SceneRecords(std::uint32_t seed) : m_rng(seed) {
        // A product of two draws from 0 to 3 is zero in 7 cases of 16, so many scenes lack some
        // kinds.
        for (int& w : m_weights) w = int(m_rng() % 4) * int(m_rng() % 4);
        // At least one weight is now above zero, which Next needs because it takes a remainder by
        // their sum.
        m_weights[m_rng() % kKinds] += 1;
    }
    RECT Next() {
        int total = 0;
        for (int w : m_weights) total += w;
        // With weights 2, 0, 3 a pick of 2 passes kind 0 and becomes 0, passes kind 1 unchanged
        // and stops at kind 2. A kind of weight zero is never chosen, and the walk stays inside
        // the array because pick starts below the total.
        int pick = int(m_rng() % std::uint32_t(total));
        int kind = 0;
        while (pick >= m_weights[kind]) pick -= m_weights[kind++];
        const RECT r = Make(kind);
        m_recent.push_back(r);
        if (m_recent.size() > 64) m_recent.erase(m_recent.begin());
        return r;
    }
    std::mt19937& Rng() { return m_rng; }

private:
    static constexpr int kKinds = 7;
    int Pick(int n) { return int(m_rng() % std::uint32_t(n)); }
    LONG Extreme() {
        const LONG v[] = {INT_MIN, INT_MIN + 1, -(1 << 26), -65, -64, -1, 0, 1, 63, 64, 1 << 26, INT_MAX - 1, INT_MAX};
        return v[Pick(int(sizeof v / sizeof v[0]))];
    }
    RECT Make(int kind) {
        switch (kind) {
        case 0: {  // a coarse lattice: duplicates, shared columns and rows, nesting
            const LONG l = Pick(12) * 16, t = Pick(12) * 16;
            return {l, t, l + 16 * (1 + Pick(3)), t + 16 * (1 + Pick(3))};
        }
        case 1: {  // sprites over a screen
            const LONG l = Pick(832) - 32, t = Pick(632) - 32, s = 1 + Pick(64);
            return {l, t, l + s, t + s};
        }
        case 2: {  // inside or around a recent record
            if (m_recent.empty()) return Make(0);
            const RECT r = m_recent[Pick(int(m_recent.size()))];
            // One d serves all four sides: 1 shrinks the record, -1 grows it and 0 repeats it.
            // With d 1 and distances 3, 0, 8 and 2, {10, 10, 50, 50} becomes {13, 10, 42, 48}.
            const int d = Pick(3) - 1;
            auto move = [&](LONG v, int sign) {
                // A recent record may reach INT_MIN or INT_MAX, so the sum is formed in 64 bits
                // and then clamped.
                const std::int64_t m = std::int64_t(v) + sign * d * Pick(9);
                return LONG(std::max<std::int64_t>(INT_MIN, std::min<std::int64_t>(INT_MAX, m)));
            };
            return {move(r.left, 1), move(r.top, 1), move(r.right, -1), move(r.bottom, -1)};
        }
        case 3: {  // a recent record's columns or rows with other extents
            if (m_recent.empty()) return Make(1);
            RECT r = m_recent[Pick(int(m_recent.size()))];
            const RECT o = Make(1);
            // Keeping both edges of one axis is what leads to the union branch of the rule.
            if (Pick(2))
                r.top = o.top, r.bottom = o.bottom;
            else
                r.left = o.left, r.right = o.right;
            return r;
        }
        case 4: {  // empty: zero, flat or inverted
            const LONG l = Pick(400), t = Pick(400);
            switch (Pick(4)) {
            case 0:
                return {0, 0, 0, 0};
            case 1:
                return {l, t, l, t + Pick(50)};
            case 2:
                return {l, t, l + Pick(50), t - Pick(50)};
            default:
                return {l, t, l - Pick(50), t - Pick(50)};
            }
        }
        case 5:  // extreme coordinates
            return {Extreme(), Extreme(), Extreme(), Extreme()};
        default: {  // large: over more cells than the index takes
            const LONG l = Pick(900) - 300, t = Pick(900) - 300;
            return {l, t, l + 300 + Pick(3000), t + 300 + Pick(3000)};
        }
        }
    }

    std::mt19937 m_rng;
    int m_weights[kKinds];
    std::vector<RECT> m_recent;
};

// Seeded scenes of short and long lists, some starting from a list that already holds entries
// (empty ones too) and each merged in up to five batches into one list, as the renderer's layers
// do; the fast merge equals the plain scan rectangle for rectangle.
TEST(DirtyRectMerge, FastMergeEqualsThePlainScanOnRandomScenes) {
    int appended = 0, replaced = 0, dropped = 0, unioned = 0;
    for (std::uint32_t seed = 1; seed <= 240; ++seed) {
        SceneRecords scene(seed);
        std::mt19937& rng = scene.Rng();
        std::vector<RECT> plain;
        // Starting entries go in unmerged, so the list may hold duplicates and overlaps that the
        // merger did not put there.
        for (int n = int(rng() % 3) * int(rng() % 20); n > 0; --n) plain.push_back(scene.Next());
        std::vector<RECT> fast = plain;
        std::vector<RECT> shadow = plain;  // the plain list before each record
        const int count = seed % 3 == 0 ? 500 + int(rng() % 2500) : 1 + int(rng() % 60);
        const int batches = 1 + int(rng() % 5);
        for (int b = 0; b < batches; ++b) {
            // Even batches index from a length of 0 to 7, odd ones from the default. Each new
            // merger has to work from the list that the batches before it left.
            const std::size_t indexFrom = b % 2 ? CDirtyRectMerger::kIndexFrom : rng() % 8;
            CDirtyRectMerger merger(fast, indexFrom);
            for (int i = 0; i < count / batches; ++i) {
                const RECT r = scene.Next();
                const std::size_t at = MergePlain(plain, r);
                merger.Add(r);
                if (at == shadow.size()) {
                    ++appended;
                    shadow.push_back(r);
                    continue;
                }
                // The unchanged entry is tested first, so a record equal to its entry counts as
                // dropped and not as replaced.
                if (rect::Equal(plain[at], shadow[at]))
                    ++dropped;
                else if (rect::Equal(plain[at], r))
                    ++replaced;
                else
                    ++unioned;
                // A record changes at most one entry, so copying that one keeps shadow in step.
                shadow[at] = plain[at];
            }
        }
        ASSERT_EQ(Difference(fast, plain), "same") << "seed " << seed;
    }
    // The scenes reach every outcome of the rule.
    EXPECT_GT(appended, 1000);
    // Without these floors a change to the generator could leave a branch untried while the
    // comparison still passed.
    EXPECT_GT(replaced, 1000);
    EXPECT_GT(dropped, 1000);
    EXPECT_GT(unioned, 1000);
}

}  // namespace
