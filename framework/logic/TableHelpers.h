// Free helpers of the table logic: random numbers, dice, elapsed time, levels, bit tests and
// int arrays.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "framework/logic/TableRandom.h"

namespace lc {

constexpr int kLevelCount = 20;
extern const int kLevelThresholds[kLevelCount];
extern const int kLevelValues[kLevelCount];

// 0 to n - 1 from the generator; 0 for n up to 1.
int RandomIndex(CTableRandom& rng, int n);
int RandomIndex(int n);
// Two dice of 1 to 6; returns 1.
int RollTwoDice(CTableRandom& rng, int& first, int& second);

// Stamp 0: both 0, returns 0. Else the whole seconds since the stamp (0 when above the cap)
// and the minutes in them; returns 1.
int GetElapsedSeconds(std::uint32_t now, std::uint32_t stamp, int& seconds, int& minutes, int cap);

int GetLevelFromScore(long long score, int unit);
// The level value of the smallest of n values (0 when n is 0).
int LevelValueOfMin(const int* values, int n, int unit);
// 2 to the floor(log2(m / 100)) times (a / 10 + 1), m the smallest value and at least 100;
// clamped to the int range.
int DoublingFactor(const int* values, int a, int n);
int AllHaveBits(const int* values, int n, int bits);
int AnyHasBits(const int* values, int n, int bits);
void SetIntsToMinusOne(int* values, int n);
int SumInts(const int* values, int n);

// A level name as the hall keeps it: a 36-byte value whose text starts at byte 4.
struct LevelNameEntry {
    std::uint8_t bytes[36];
};
typedef std::map<int, LevelNameEntry> LevelNameMap;
LevelNameEntry MakeLevelNameEntry(const std::string& text);
// Copies the text (at most size - 1 bytes, cut on a GBK character boundary) into text; 0 and
// nothing copied when the key is missing.
int LookupEntryText(const LevelNameMap& map, int key, char* text, std::size_t size);

// Clamps a 64-bit result into the 32-bit fields of the records.
inline int ClampToInt(long long v) {
    return v > 0x7FFFFFFFLL ? 0x7FFFFFFF : (v < -0x7FFFFFFFLL - 1 ? static_cast<int>(-0x7FFFFFFFLL - 1) : static_cast<int>(v));
}

}  // namespace lc
