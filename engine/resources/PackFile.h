// The resource pack: a 176-byte header, an index of 32-byte entries naming each resource by the
// three hashes of its name, and the resources' bytes at the offsets the index gives.
#pragma once

#include "platform/compat/compat.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

constexpr std::size_t kPackHeaderSize = 176;
constexpr std::size_t kPackIndexEntrySize = 32;

struct PackHeader {
    BYTE reserved1[100];
    DWORD entryBound; // entries the cursor visits and that can be read by index
    DWORD entryCount; // index entries that follow the header
    BYTE reserved2[68];
};
static_assert(sizeof(PackHeader) == kPackHeaderSize, "pack header layout");

struct PackIndexEntry {
    DWORD nameHash1; // RSHash of the name (base name + kind text)
    DWORD nameHash2; // JSHash
    DWORD nameHash3; // Hash31
    DWORD offset;    // from the start of the pack
    DWORD length;
    DWORD type;      // RSHash of the file's extension with its dot
    DWORD reserved[2];
};
static_assert(sizeof(PackIndexEntry) == kPackIndexEntrySize, "pack index entry layout");

// Reads a pack's header and index; the file is closed again after the constructor.
class CPackFile {
public:
    // Reads the pack at the path ("/" made "\"). A file that cannot be opened, is shorter than
    // its header or its index leaves the reader empty (IsOpen gives 0). An entry bound above the
    // entry count is taken as the count.
    explicit CPackFile(const std::string& path);
    virtual ~CPackFile();

    // 1 after reading entry `index` into the buffer; 0 when the index is not below the bound,
    // the capacity is below the entry's length or the data cannot be read whole.
    virtual int ReadEntry(DWORD index, BYTE* buffer, DWORD capacity);
    // A new buffer holding the entry's data (its length from GetEntry); null on any failure.
    virtual std::unique_ptr<BYTE[]> ReadEntryAlloc(DWORD index);
    virtual int IsOpen() const { return m_path.empty() ? 0 : 1; }

    void Rewind() { m_cursor = 0; }
    // Type of the entry at the cursor; 0 at or past the bound.
    DWORD GetCurrentType() const;
    // Moves to the next entry (of that type when filter is not 0); 1 when one was found.
    int NextEntry(DWORD filter);
    void GetCurrentEntry(PackIndexEntry& out) const;
    // Frees the index and zeroes the header.
    void Clear();

    DWORD GetEntryBound() const { return m_bound; }
    const PackIndexEntry& GetEntry(DWORD index) const { return m_index[index]; }
    std::uint64_t GetFileSize() const { return m_fileSize; }
    const std::string& GetPath() const { return m_path; }
    // Whether the entry's data lies inside the file.
    bool EntryInFile(const PackIndexEntry& entry) const {
        return static_cast<std::uint64_t>(entry.offset) + entry.length <= m_fileSize;
    }

private:
    std::vector<PackIndexEntry> m_index;
    PackHeader m_header;
    std::string m_path;
    DWORD m_cursor = 0;
    DWORD m_bound = 0;
    std::uint64_t m_fileSize = 0;
};
