/*
 * Turns scores, dice rolls, timestamps and int arrays into small numbers for the table logic, and
 * packs level names into fixed-size entries and reads them back. A score goes through
 * kLevelThresholds to an index, which then selects from kLevelValues, so the two arrays must stay
 * aligned. The only state kept between calls is the shared generator.
 */
#include "framework/logic/TableHelpers.h"

#include <cstring>

#include "utility/base/Numbers.h"

namespace lc {

const int kLevelThresholds[kLevelCount] = {0,    10,   30,   60,    100,   200,   400,   640,   920,   1240,
                                           2140, 4640, 7390, 10390, 13640, 20640, 35640, 51640, 68640, 86640};
const int kLevelValues[kLevelCount] = {1, 2, 3, 4, 5, 10, 12, 14, 16, 18, 50, 55, 60, 65, 70, 150, 160, 170, 180, 190};

CTableRandom& SharedTableRandom() {
    static CTableRandom rng;
    return rng;
}

// For n up to 1 nothing is drawn, so the generator's sequence does not advance.
int RandomIndex(CTableRandom& rng, int n) { return n <= 1 ? 0 : rng.Next() % n; }

int RandomIndex(int n) { return RandomIndex(SharedTableRandom(), n); }

int RollTwoDice(CTableRandom& rng, int& first, int& second) {
    first = rng.Next() % 6 + 1;
    second = rng.Next() % 6 + 1;
    return 1;
}

int GetElapsedSeconds(std::uint32_t now, std::uint32_t stamp, int& seconds, int& minutes, int cap) {
    if (stamp == 0) {
        seconds = minutes = 0;
        return 0;
    }
    // Unsigned subtraction survives a wrap of the millisecond counter: now 5000 and stamp
    // 0xFFFFFF00 give 5256 ms, so 5 seconds.
    const std::uint32_t s = (now - stamp) / 1000u;
    seconds = s > static_cast<std::uint32_t>(cap < 0 ? 0 : cap) ? 0 : static_cast<int>(s);
    minutes = seconds / 60;
    return 1;
}

int GetLevelFromScore(long long score, int unit) {
    if (score <= 0) return 0;
    int level = 0;
    // Thresholds ascend, so for a positive unit the last one reached wins. Score 100 with unit 10
    // passes 0 and 100 but not 300, giving level 1.
    for (int l = 0; l < kLevelCount; ++l) {
        if (score >= static_cast<long long>(unit) * kLevelThresholds[l]) level = l;
    }
    return level;
}

int LevelValueOfMin(const int* values, int n, int unit) {
    if (n <= 0) return 0;
    int m = values[0];
    for (int i = 1; i < n; ++i) m = values[i] < m ? values[i] : m;
    return kLevelValues[GetLevelFromScore(m, unit)];
}

int DoublingFactor(const int* values, int a, int n) {
    long long m = 100;
    if (n > 0) {
        m = values[0];
        for (int i = 1; i < n; ++i) m = values[i] < m ? values[i] : m;
        if (m < 100) m = 100;
    }
    // A smallest value of 400 gives power 4, and a of 25 gives 25 / 10 + 1 = 3, so the result is
    // 12.
    const long long power = static_cast<long long>(PowerOfTwo(FloorLog2(static_cast<unsigned long long>(m / 100))));
    return ClampToInt(power * (a / 10 + 1));
}

int AllHaveBits(const int* values, int n, int bits) {
    // An empty array gives 1 here but 0 in AnyHasBits.
    for (int i = 0; i < n; ++i) {
        if ((values[i] & bits) != bits) return 0;
    }
    return 1;
}

int AnyHasBits(const int* values, int n, int bits) {
    for (int i = 0; i < n; ++i) {
        if ((values[i] & bits) == bits) return 1;
    }
    return 0;
}

void SetIntsToMinusOne(int* values, int n) {
    for (int i = 0; i < n; ++i) values[i] = -1;
}

int SumInts(const int* values, int n) {
    long long sum = 0;
    for (int i = 0; i < n; ++i) sum += values[i];
    return ClampToInt(sum);
}

LevelNameEntry MakeLevelNameEntry(const std::string& text) {
    LevelNameEntry e;
    std::memset(&e, 0, sizeof e);
    // At most 31 bytes fill offsets 4 to 34, so byte 35 stays zero from the memset.
    std::memcpy(e.bytes + 4, text.data(), text.size() < 31 ? text.size() : 31);
    return e;
}

int LookupEntryText(const LevelNameMap& map, int key, char* text, std::size_t size) {
    auto it = map.find(key);
    // The size test also keeps size - 1 below from wrapping around.
    if (it == map.end() || size == 0) return 0;
    const char* src = reinterpret_cast<const char*>(it->second.bytes + 4);
    std::size_t len = 0;
    while (len < 31 && src[len]) ++len;
    std::size_t cut = 0;
    while (cut < len) {
        const std::size_t step = (static_cast<unsigned char>(src[cut]) >= 0x81 && cut + 1 < len) ? 2 : 1;
        if (cut + step > size - 1) break;
        cut += step;
    }
    std::memcpy(text, src, cut);
    text[cut] = 0;
    return 1;
}

}  // namespace lc
