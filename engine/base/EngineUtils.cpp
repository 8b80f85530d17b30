/*
 * Carries helpers for the engine core: dated log lines, paths and file reading, random draws, text
 * handling, hashes and raw memory. A log call formats into a fixed buffer, takes the local time
 * and hands the finished line to the platform layer, which also supplies the program folder, file
 * contents and clock. The text and hash functions keep no data between calls, while random draws
 * share one current generator and CBlockPool keeps its own chain of blocks.
 */
#include "engine/base/EngineUtils.h"

#include "engine/base/EnginePlatform.h"

#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// ---- Log ------------------------------------------------------------------------------------

std::string FormatGameLogLine(int year, int month, int day, int hour, int minute, int second,
                              const char* text) {
    char head[64];
    std::snprintf(head, sizeof head, "%02d/%02d/%02d     %02d:%02d:%02d      ", year, month, day,
                  hour, minute, second);
    std::string line(head);
    line += text;
    line += "\r\n";
    return line;
}

std::string GameLogFileName(int year, int month, int day) {
    char name[64];
    std::snprintf(name, sizeof name, "Game%d%02d%02d.log", year, month, day);
    return name;
}

void WriteGameLog(const char* format, ...) {
    char text[1024];
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (n < 0) return;
    // vsnprintf returns the length the full text needs; 1024 or more means it was cut, and 1023
    // bytes are kept.
    std::size_t len = static_cast<std::size_t>(n) < sizeof text ? static_cast<std::size_t>(n)
                                                                : sizeof text - 1;
    text[GbkPrefixLength(text, len, sizeof text - 1)] = '\0';

    EngineLocalTime t = GetEngineLocalTime();
    AppendEngineLogLine(FormatGameLogLine(t.year, t.month, t.day, t.hour, t.minute, t.second, text));
}

// ---- Files and paths ------------------------------------------------------------------------

std::string MakeProgramPath(const char* name) { return GetProgramFolder() + (name ? name : ""); }

std::unique_ptr<char[]> ReadWholeFile(const char* path, std::size_t* length) {
    if (!path || !*path) return nullptr;
    return ReadFileWithLength(path, length);
}

std::unique_ptr<char[]> ReadFileText(const char* path) {
    if (!path) return nullptr;
    return ReadFileWithLength(path, nullptr);
}

namespace {

// Offset of the file name in a path with either separator.
std::size_t FileNameStart(const char* path) {
    const char* start = path;
    for (const char* p = path; *p; ++p) {
        if (*p == '\\' || *p == '/') start = p + 1;
    }
    return static_cast<std::size_t>(start - path);
}

}  // namespace

std::string GetFileExtension(const char* path) {
    if (!path) return std::string();
    // Searching only the file name keeps a dot in a folder name from counting: "a.b/c" has no
    // extension.
    const char* name = path + FileNameStart(path);
    const char* dot = std::strrchr(name, '.');
    if (!dot) return std::string();
    std::string ext(dot);
    for (char& c : ext) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return ext;
}

std::string GetFileBaseName(const char* path) {
    if (!path) return std::string();
    const char* name = path + FileNameStart(path);
    const char* dot = std::strrchr(name, '.');
    // Only the last dot splits: "a.b.txt" gives "a.b", and ".cfg" gives an empty name.
    return dot ? std::string(name, dot) : std::string(name);
}

void MakeLowerMbcs(char* text) {
    if (!text) return;
    for (unsigned char* p = reinterpret_cast<unsigned char*>(text); *p; ++p) {
        // A byte with the high bit set is taken as the first of two, so the second is skipped even
        // when it looks like a capital letter.
        if (*p & 0x80) {
            if (!p[1]) return;
            ++p;
        } else if (*p >= 'A' && *p <= 'Z') {
            *p = static_cast<unsigned char>(*p - 'A' + 'a');
        }
    }
}

// Replaces the array by a larger zero-filled copy and updates count. The array must be null or
// come from malloc or calloc, and its elements must be copyable as plain bytes. On failure the
// result is null and both the old array and count are left as they were, so the caller must keep
// its old pointer until it has checked the result.
void* GrowArray(void* array, std::size_t elementSize, int& count, int add) {
    if (elementSize == 0 || count < 0 || add < 0) return nullptr;
    // An add of 0 doubles: count 8 becomes 16, while an add of 3 makes it 11. The sum is 64-bit so
    // that it cannot overflow before the limit check.
    long long newCount = add == 0 ? static_cast<long long>(count) * 2 : static_cast<long long>(count) + add;
    if (newCount < 1) newCount = 1;
    if (newCount > INT_MAX || static_cast<unsigned long long>(newCount) > SIZE_MAX / elementSize) {
        return nullptr;
    }
    void* grown = std::calloc(static_cast<std::size_t>(newCount), elementSize);
    if (!grown) return nullptr;
    if (array && count > 0) std::memcpy(grown, array, static_cast<std::size_t>(count) * elementSize);
    std::free(array);
    count = static_cast<int>(newCount);
    return grown;
}

// ---- Random ---------------------------------------------------------------------------------

std::uint32_t CSeededRandom::Next() {
    // The product wraps modulo 2^64, which is part of the generator; the shift by 33 then leaves
    // 31 bits.
    m_state = m_state * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<std::uint32_t>(m_state >> 33);
}

namespace {

CEngineRandom* g_random = nullptr;

CEngineRandom& DefaultRandom() {
    static CSeededRandom random(GetEngineTickCount());
    return random;
}

}  // namespace

CEngineRandom& EngineRandom() { return g_random ? *g_random : DefaultRandom(); }

void SetEngineRandom(CEngineRandom* random) { g_random = random; }

int RandomChance(int range, int threshold) {
    // This test comes first, so range 1 with threshold 0 gives 0 although the next line would give
    // 1.
    if (range <= 0 || threshold >= range - 1) return 0;
    if (threshold <= 0) return 1;
    return static_cast<int>(EngineRandom().Next() % static_cast<std::uint32_t>(range)) >= threshold;
}

// ---- Texts ----------------------------------------------------------------------------------

int TextToInt(const char* text) {
    if (!text) return 0;
    errno = 0;
    long v = std::strtol(text, nullptr, 10);
    // strtol already saturates at the limits of long; these checks are needed where long is wider
    // than int.
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

std::string ExtractQuoted(const std::string& text) {
    std::size_t first = text.find('"');
    std::size_t last = text.rfind('"');
    if (first == std::string::npos || first == last) return text;
    return text.substr(first + 1, last - first - 1);
}

int SplitCommaList(const std::string& text, std::vector<std::string>& list) {
    if (text.empty()) return static_cast<int>(list.size());
    std::size_t start = 0;
    for (std::size_t comma; (comma = text.find(',', start)) != std::string::npos; start = comma + 1) {
        list.push_back(text.substr(start, comma - start));
    }
    if (start < text.size()) list.push_back(text.substr(start));
    return static_cast<int>(list.size());
}

std::size_t GbkPrefixLength(const char* text, std::size_t length, std::size_t limit) {
    if (length <= limit) limit = length;
    std::size_t i = 0;
    while (i < limit) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        std::size_t step = (c >= 0x81 && c <= 0xFE && i + 1 < length) ? 2 : 1;
        if (i + step > limit) break;
        i += step;
    }
    return i;
}

// ---- Hashes ---------------------------------------------------------------------------------

DWORD RSHash(const char* text) {
    std::uint32_t h = 0;
    std::uint32_t b = 63689;
    for (const char* p = text; p && *p; ++p) {
        // The cast through int8_t fixes the sign whatever the platform's char is: byte 0xC1 adds
        // 0xFFFFFFC1.
        h = h * b + static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<std::int8_t>(*p)));
        b *= 378551u;
    }
    return h & 0x7FFFFFFFu;
}

DWORD JSHash(const char* text) {
    // A null or empty text returns this start value, whereas the other two hashes return 0.
    std::uint32_t h = 1315423911u;
    for (const char* p = text; p && *p; ++p) {
        h ^= (h << 5) + static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<std::int8_t>(*p))) +
             (h >> 2);
    }
    return h & 0x7FFFFFFFu;
}

DWORD Hash31(const char* text) {
    std::uint32_t h = 0;
    // Bytes count as unsigned here and all 32 bits are kept: "ab" gives 97 * 31 + 98 = 3105.
    for (const char* p = text; p && *p; ++p) h = h * 31u + static_cast<unsigned char>(*p);
    return h;
}

// ---- Memory ---------------------------------------------------------------------------------

CBlockPool::CBlockPool(int itemSize, int itemsPerBlock) : m_blockSize(itemsPerBlock * (itemSize + 8)) {
    // A size of -1 selects m_blockSize: 32 items of 16 bytes give 32 * 24 = 768.
    NewBlock(-1);
}

CBlockPool::~CBlockPool() { Destroy(); }

CBlockPool::Block* CBlockPool::NewBlock(int size) {
    if (size < 0) size = m_blockSize;
    if (size < static_cast<int>(sizeof(ChunkHeader))) return nullptr;
    // One allocation holds the block header and its data, so a single free releases both.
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
    // Both sums leave out the block header; FreeBlocks lowers m_bytes but not m_totalBytes.
    m_bytes += size;
    m_totalBytes += size;
    ++m_blockCount;
    return block;
}

// Frees the given block and every block after it, so it must belong to this pool's chain.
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
        m_bytes -= block->size;
        --m_blockCount;
        std::free(block);
        block = next;
    }
}

// m_first is null afterwards, so the destructor may follow an explicit call.
void CBlockPool::Destroy() { FreeBlocks(m_first); }

void ReleaseOwnedBlock(OwnedBlock& block) {
    if (block.data) {
        if (block.freeFunction) {
            block.freeFunction(block.data);
        } else {
            // Without a free function the data must have come from new char[].
            delete[] static_cast<char*>(block.data);
        }
    }
    // Clearing the pointer makes a second release do nothing.
    block.data = nullptr;
    block.size = 0;
}
