// Engine utilities: the engine log, paths and files, the three resource-name hashes, text
// helpers, the shared random generator and the block pool.
#pragma once

#include "platform/compat/compat.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// ---- Log and errors -------------------------------------------------------------------------

// Formats the text (printf rules, at most 1023 bytes, cut on a GBK boundary) and appends the
// line "yyyy/mm/dd     hh:mm:ss      text\r\n" to the daily log file ("GameYYYYMMDD.log" in the
// program folder once the log is opened with the prefix "Game"), under the daily log's lock.
// The format must be a literal; outside text goes in as an argument.
void WriteGameLog(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

// Builds the engine log line for a given local time (exposed for tests).
std::string FormatGameLogLine(int year, int month, int day, int hour, int minute, int second,
                              const char* text);
// The daily log file name for a date, "Game%d%02d%02d.log".
std::string GameLogFileName(int year, int month, int day);

// Shows the system's message for the last error of the calling thread:
// "<operation> 由于以下错误而失败: <message>" in an error box captioned "错误".
void ShowSystemError(const char* operation);

// Whether the application's main window is visible (true until one is set, and off Windows).
bool IsMainWindowVisible();
// The main window that IsMainWindowVisible asks about (an HWND on Windows).
void SetEngineMainWindow(void* window);

// ---- Files and paths ------------------------------------------------------------------------

// The program folder with its trailing separator, computed once.
const std::string& GetProgramFolder();
// Program folder + name.
std::string MakeProgramPath(const char* name);

// Reads a whole file into a new NUL-terminated buffer; nullptr for an empty path or a file that
// cannot be opened (then the engine log receives "文件%s 打开失败!"). The caller's path is not
// changed; both separators are accepted.
std::unique_ptr<char[]> ReadWholeFile(const char* path, std::size_t* length);
// The same without the empty-path test and without the length.
std::unique_ptr<char[]> ReadFileText(const char* path);

// The extension with its dot, ASCII lower-cased; empty when the file name has no dot.
std::string GetFileExtension(const char* path);
// The file name without folder and extension.
std::string GetFileBaseName(const char* path);
// 1 when a file of that name exists in the program folder, else 0.
int FileExists(const char* name);

// Lower-cases ASCII A-Z in place and leaves both bytes of a double-byte character untouched;
// stops at the terminating NUL even right after a lead byte.
void MakeLowerMbcs(char* text);

// Grows a calloc'd array to count + add elements (count x 2 when add is 0, at least 1); the new
// block is zero-filled beyond the old elements and the old block is freed. On overflow or
// allocation failure the old array is kept, the count unchanged, and nullptr is returned.
void* GrowArray(void* array, std::size_t elementSize, int& count, int add);

// ---- Numbers and texts ----------------------------------------------------------------------

// The engine's one random source. Every random use in the engine draws from it; tests inject a
// seeded one.
class CEngineRandom {
public:
    virtual ~CEngineRandom() = default;
    // A value in [0, 0x7FFFFFFF].
    virtual std::uint32_t Next() = 0;
};

// The current generator (a default one seeded once from the clock until another is set).
CEngineRandom& EngineRandom();
// Sets the generator; nullptr restores the default one. The caller keeps ownership.
void SetEngineRandom(CEngineRandom* random);

// A seedable generator (a 32-bit linear congruential generator with the high bits taken).
class CSeededRandom : public CEngineRandom {
public:
    explicit CSeededRandom(std::uint32_t seed) : m_state(seed) {}
    std::uint32_t Next() override;
    void Seed(std::uint32_t seed) { m_state = seed; }

private:
    std::uint64_t m_state;
};

// 0 when range <= 0 or threshold >= range - 1; 1 when threshold <= 0; otherwise a draw
// r % range >= threshold.
int RandomChance(int range, int threshold);

// Decimal value of the text (atoi rules, clamped to the int range).
int TextToInt(const char* text);
// The characters strictly between the first and the last double quote, or the whole text when it
// holds fewer than two.
std::string ExtractQuoted(const std::string& text);
// Appends the comma-separated parts (see the engine's tag parser); returns the list's size.
int SplitCommaList(const std::string& text, std::vector<std::string>& list);

// ---- String hashes (the three names of every resource) ---------------------------------------

// h = h * b + c, b from 63689 times 378551 after each byte; bytes signed; 31 bits.
DWORD RSHash(const char* text);
// h = 1315423911; h ^= (h << 5) + c + (h >> 2); bytes signed; 31 bits.
DWORD JSHash(const char* text);
// h = h * 31 + c; bytes unsigned; all 32 bits.
DWORD Hash31(const char* text);

// ---- Memory ---------------------------------------------------------------------------------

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

// The longest prefix of text[0..length) of at most `limit` bytes that ends on a GBK character
// boundary (a lead byte 0x81-0xFE takes the byte after it along).
std::size_t GbkPrefixLength(const char* text, std::size_t length, std::size_t limit);
