// Small number helpers.
#pragma once

// The number of halvings until v is 1 or less (0 for v up to 1).
inline int FloorLog2(unsigned long long v) {
    int n = 0;
    while (v > 1) {
        v >>= 1;
        ++n;
    }
    return n;
}

// 2 to the n (1 for n up to 0; n is at most 63).
inline unsigned long long PowerOfTwo(int n) {
    return n <= 0 ? 1ULL : 1ULL << (n > 63 ? 63 : n);
}
