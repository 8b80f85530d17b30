/*
 * Loads the index of a pack into memory and later reads single entries from the file. The
 * constructor checks the sizes before it allocates and stores its results only once all reads have
 * succeeded, so a failure leaves an empty path, which IsOpen reports as 0. The cursor methods and
 * the reads share m_bound, which never exceeds the number of index entries.
 */
#include "engine/resources/PackFile.h"

#include "engine/resources/ResourcePlatform.h"
#include "platform/compat/LeReader.h"

#include <algorithm>
#include <cstring>

CPackFile::CPackFile(const std::string& path) : m_header{} {
    std::string p = path;
    std::replace(p.begin(), p.end(), '/', '\\');
    std::unique_ptr<IResourceFile> file = ResourceFiles().Open(p);
    if (!file) return;
    const std::uint64_t size = file->Size();
    BYTE head[kPackHeaderSize];
    // The size test comes first, so that the subtraction of the header size below cannot wrap.
    if (size < kPackHeaderSize || !file->ReadAt(0, head, sizeof head)) return;
    PackHeader header{};
    std::memcpy(header.reserved1, head, 100);
    header.entryBound = LoadLe32(head + 100);
    header.entryCount = LoadLe32(head + 104);
    std::memcpy(header.reserved2, head + 108, 68);
    // Computed in 64 bits: 0xFFFFFFFF entries of 32 bytes make 137438953440, which 32 bits would
    // cut. The check against the file size then precedes the allocation.
    const std::uint64_t indexBytes = static_cast<std::uint64_t>(header.entryCount) * kPackIndexEntrySize;
    if (indexBytes > size - kPackHeaderSize) return;
    std::vector<BYTE> raw(static_cast<std::size_t>(indexBytes));
    // A pack without entries is valid and skips the read.
    if (!raw.empty() && !file->ReadAt(kPackHeaderSize, raw.data(), raw.size())) return;
    std::vector<PackIndexEntry> index(header.entryCount);
    for (DWORD i = 0; i < header.entryCount; ++i) {
        const BYTE* e = raw.data() + static_cast<std::size_t>(i) * kPackIndexEntrySize;
        PackIndexEntry& entry = index[i];
        entry.nameHash1 = LoadLe32(e);
        entry.nameHash2 = LoadLe32(e + 4);
        entry.nameHash3 = LoadLe32(e + 8);
        entry.offset = LoadLe32(e + 12);
        entry.length = LoadLe32(e + 16);
        entry.type = LoadLe32(e + 20);
        entry.reserved[0] = LoadLe32(e + 24);
        entry.reserved[1] = LoadLe32(e + 28);
    }
    m_index.swap(index);
    m_header = header;
    // Any position below m_bound is therefore a valid index into m_index.
    m_bound = std::min(header.entryBound, header.entryCount);
    m_fileSize = size;
    m_path = p;
}

CPackFile::~CPackFile() = default;

// The path and file size stay, so IsOpen still gives 1 for a loaded pack, while the zero bound
// makes each read fail.
void CPackFile::Clear() {
    m_index.clear();
    m_header = PackHeader{};
    m_bound = 0;
    m_cursor = 0;
}

DWORD CPackFile::GetCurrentType() const { return m_cursor < m_bound ? m_index[m_cursor].type : 0; }

// The search starts after the cursor, so the entry already under it is never returned; when
// nothing matches, the cursor does not move.
int CPackFile::NextEntry(DWORD filter) {
    for (DWORD next = m_cursor + 1; next < m_bound; ++next) {
        if (filter == 0 || m_index[next].type == filter) {
            m_cursor = next;
            return 1;
        }
    }
    return 0;
}

void CPackFile::GetCurrentEntry(PackIndexEntry& out) const {
    out = m_cursor < m_bound ? m_index[m_cursor] : PackIndexEntry{};
}

int CPackFile::ReadEntry(DWORD index, BYTE* buffer, DWORD capacity) {
    if (!IsOpen() || index >= m_bound) return 0;
    const PackIndexEntry& e = m_index[index];
    // The capacity is tested before the file is opened, so a buffer that is too small is left
    // untouched.
    if (capacity < e.length || !EntryInFile(e)) return 0;
    std::unique_ptr<IResourceFile> file = ResourceFiles().Open(m_path);
    return file && file->ReadAt(e.offset, buffer, e.length) ? 1 : 0;
}

std::unique_ptr<BYTE[]> CPackFile::ReadEntryAlloc(DWORD index) {
    if (!IsOpen() || index >= m_bound || !EntryInFile(m_index[index])) return nullptr;
    // An entry of length 0 still gets one byte, whose value is not set; null is kept for failure.
    std::unique_ptr<BYTE[]> buffer(new BYTE[m_index[index].length ? m_index[index].length : 1]);
    if (!ReadEntry(index, buffer.get(), m_index[index].length)) return nullptr;
    return buffer;
}
