/*
 * Registers named resources, loads them on demand and owns what they loaded. A name with its kind
 * text is hashed three ways; one hash becomes the id in m_entries, and lookups find it again from
 * the same three. RegisterFile and LoadPack add entries, GetResourceById loads those not yet in
 * memory, and LoadEntry picks the loader by kind, with bytes coming from a loose file or an open
 * pack handle. Pictures with a global palette borrow its colours from m_palettes, so that palette
 * has to be loaded first. An entry that fails to load ends in FatalResourceError, which releases
 * resources and asks for the process to end.
 */
#include "engine/resources/ResourceManager.h"

#include "engine/base/BlockPool.h"
#include "engine/base/EngineFiles.h"
#include "engine/base/EngineLog.h"
#include "engine/base/EngineText.h"
#include "utility/base/NameHash.h"
#include "engine/resources/ImageDecode.h"
#include "engine/resources/PackFile.h"
#include "engine/resources/PpsDecoder.h"

#include <cstdio>
#include <cstring>

namespace {

// A kind is a category, a type an extension. ".quad" has no row in the table below, but
// GetCategory returns a type without a row as its own category, so packed entries of that type
// still reach LoadPaletteEntry.
const DWORD kKindImage = RSHash(".imge");
const DWORD kKindScript = RSHash(".script");
const DWORD kKindPalette = RSHash(".quad");
const DWORD kTypePps = RSHash(".pps");

struct ExtensionRow {
    const char* kind;
    const char* extensions[12];
};

// The kind strings are hashed as written and must match the constants above letter for letter.
// Unused slots are null, and the constructor skips them.
const ExtensionRow kExtensionTable[] = {
    {".imge", {".pps", ".png", ".jpg", ".gif", ".bmp", ".mng", ".ico", ".tga", ".tif", ".pcx", ".wbmp", ".wmf"}},
    {".sound", {".mp3", ".wav", ".ogg", ".mid"}},
    {".text", {".txt", ".doc"}},
    {".ini", {".ini", ".rqi"}},
    {".vedio", {".avi", ".rm", ".rmvb", ".mpeg"}},
    {".script", {".rqs", ".lua"}},
    {".flash", {".swf", ".flv"}},
    {".http", {".htm", ".asp", ".html", ".aspx", ".jsp", ".php", ".cgi"}},
};

} // namespace

CResourceManager::CResourceManager() : m_folder(GetProgramFolder()) {
    for (const ExtensionRow& row : kExtensionTable)
        for (const char* ext : row.extensions)
            if (ext) RegisterExtension(ext, row.kind);
}

CResourceManager::~CResourceManager() {
    UnloadBass();
    for (auto& item : m_entries) UnloadEntry(item.second);
    FreeAllBlocks();
}

CResourceManager& CResourceManager::GetInstance() {
    static CResourceManager manager;
    return manager;
}

int CResourceManager::AddRef() { return ++m_useCount; }

// Only the last user tears things down: with a count of 2 the first call leaves 1, and the next
// frees everything.
void CResourceManager::ReleaseResources() {
    if (m_useCount >= 2) {
        --m_useCount;
        return;
    }
    m_useCount = 0;
    ClearIds();
    // The entries hold raw pointers, so they are unloaded before the map is cleared. This also has
    // to precede m_palettes.clear(), since pictures with a global palette point into those
    // colours.
    for (auto& item : m_entries) UnloadEntry(item.second);
    m_packs.clear();
    m_entries.clear();
    m_palettes.clear();
    m_cursors.clear();
    FreeAllBlocks();
    UnloadBass();
}

int CResourceManager::SetResourceFolder(const std::string& folder) {
    m_folder = folder;
    return static_cast<int>(m_folder.size()) + 1;
}

// Plain concatenation, so the folder must bring its own trailing separator. The folder is
// lower-cased along with the name.
std::string CResourceManager::MakeResourcePath(const std::string& name) const {
    std::string path = m_folder + name;
    MakeLowerMbcs(&path[0]);
    return path;
}

void CResourceManager::RegisterExtension(const std::string& extension, const std::string& kindText) {
    m_categories.emplace(RSHash(extension.c_str()), RSHash(kindText.c_str()));
}

DWORD CResourceManager::GetCategory(DWORD type) const {
    auto it = m_categories.find(type);
    return it == m_categories.end() ? type : it->second;
}

// The kind text becomes part of the name: "button" with ".imge" is stored as "button.imge", the
// string FindImageId builds. Offset and length 0 make ReadResourceData take the whole file. Only
// relative == 1 puts the resource folder in front.
DWORD CResourceManager::RegisterFile(const std::string& path, const char* name, const std::string& kindText,
                                     int preload, int relative) {
    const DWORD type = RSHash(GetFileExtension(path.c_str()).c_str());
    std::string fullName = (name ? std::string(name) : GetFileBaseName(path.c_str())) + kindText;
    std::string fullPath = relative == 1 ? MakeResourcePath(path) : path;
    return RegisterName(fullName, fullPath, preload ? kEntryResident : 0, RSHash(kindText.c_str()), type, 0, 0);
}

DWORD CResourceManager::RegisterName(const std::string& name, const std::string& path, DWORD flags, DWORD kind,
                                     DWORD type, DWORD offset, DWORD length) {
    const char* n = name.c_str();
    return RegisterEntry(RSHash(n), JSHash(n), Hash31(n), path, flags, kind, type, offset, length);
}

DWORD CResourceManager::RegisterEntry(DWORD h1, DWORD h2, DWORD h3, const std::string& path, DWORD flags,
                                      DWORD kind, DWORD type, DWORD offset, DWORD length) {
    // The same name registered again, under whichever of its hashes it holds, is replaced; the
    // same packed entry again (a pack loaded once more) keeps its data, which pictures in use
    // point at, and its id.
    if (DWORD old = FindIdByHashes(h1, h2, h3)) {
        ResEntry& same = m_entries[old];
        if ((flags & kEntryPacked) && (same.flags & kEntryPacked) && same.path == path && same.offset == offset &&
            same.length == length && same.kind == kind && same.type == type) {
            same.flags = flags;
            if ((flags & kEntryResident) && !LoadEntry(same)) {
                FatalResourceError(path);
                return 0;
            }
            return old;
        }
        RemoveById(old);
    }

    // The id is the first of the three hashes not yet in use, and the other two follow in cyclic
    // order. If h1 is taken the entry becomes (h2, h3, h1), the second rotation FindIdByHashes
    // tries.
    DWORD id, second, third;
    if (!IsKeyUsed(h1)) {
        id = h1, second = h2, third = h3;
    } else if (!IsKeyUsed(h2)) {
        id = h2, second = h3, third = h1;
    } else if (!IsKeyUsed(h3)) {
        id = h3, second = h1, third = h2;
    } else {
        char text[512];
        std::snprintf(text, sizeof text, "资源名哈希冲突:%s resID=%u key1=%u key2=%u", path.c_str(),
                      static_cast<unsigned>(h1), static_cast<unsigned>(h2), static_cast<unsigned>(h3));
        WriteGameLog("%s", text);
        FatalResourceError(text);
        return 0;
    }

    ResEntry& entry = m_entries[id];
    entry = ResEntry{id, second, third, type, kind, flags, path, offset, length, nullptr};
    // FatalResourceError can empty m_entries through ReleaseResources, so entry must not be
    // touched after it.
    if ((flags & kEntryResident) && !LoadEntry(entry)) {
        FatalResourceError(path);
        return 0;
    }
    return id;
}

// All three hashes must match, because one value may be the h1 of one name and the h2 of another.
// 0 means not found.
DWORD CResourceManager::FindIdByHashes(DWORD h1, DWORD h2, DWORD h3) const {
    const DWORD rotations[3][3] = {{h1, h2, h3}, {h2, h3, h1}, {h3, h1, h2}};
    for (const auto& r : rotations) {
        auto it = m_entries.find(r[0]);
        if (it != m_entries.end() && it->second.hash2 == r[1] && it->second.hash3 == r[2]) return r[0];
    }
    return 0;
}

DWORD CResourceManager::FindIdByName(const std::string& name) const {
    const char* n = name.c_str();
    return FindIdByHashes(RSHash(n), JSHash(n), Hash31(n));
}

// Resident entries skip the load, having been loaded at registration. UnloadEntry clears that
// flag, so an unloaded entry is read again here on its next request.
ResEntry* CResourceManager::GetResourceById(DWORD id) {
    auto it = m_entries.find(id);
    if (it == m_entries.end()) return nullptr;
    ResEntry& entry = it->second;
    if (!(entry.flags & kEntryResident) && !LoadEntry(entry)) {
        FatalResourceError(entry.path);
        return nullptr;
    }
    return &entry;
}

ResEntry* CResourceManager::FindResourceByName(const std::string& name) {
    // Held over both lookup and load. The mutex is recursive, so a nested call on the same thread
    // does not block itself.
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    ++m_lockHeld;
    DWORD id = FindIdByName(name);
    ResEntry* entry = id ? GetResourceById(id) : nullptr;
    m_lockHeld = 0;
    return entry;
}

// Null does not always mean failure: script and palette entries leave entry->data null after a
// successful load.
void* CResourceManager::GetResourceData(DWORD id) {
    ResEntry* entry = GetResourceById(id);
    return entry ? entry->data : nullptr;
}

void* CResourceManager::GetResourceDataByName(const std::string& name) {
    ResEntry* entry = FindResourceByName(name);
    return entry ? entry->data : nullptr;
}

ImageRes* CResourceManager::GetImageByName(const std::string& name) {
    ResEntry* entry = FindResourceByName(name + ".imge");
    return entry && entry->kind == kKindImage ? static_cast<ImageRes*>(entry->data) : nullptr;
}

DWORD CResourceManager::FindImageId(const std::string& name) const { return FindIdByName(name + ".imge"); }

int CResourceManager::LoadEntry(ResEntry& entry) {
    if (entry.data) return 1;
    if (entry.kind == kKindImage) return LoadImageEntry(entry);
    if (entry.kind == kKindScript) return LoadScriptEntry(entry);
    if (entry.kind == kKindPalette) return LoadPaletteEntry(entry);
    // Other kinds keep their bytes as read. The local length is written back only on success, so a
    // failed read leaves the entry's length alone.
    DWORD length = entry.length;
    std::unique_ptr<BYTE[]> bytes = ReadResourceData(entry.path, entry.flags, entry.offset, length);
    if (!bytes) return 0;
    entry.length = length;
    entry.data = bytes.release();
    return 1;
}

// length is both request and result. Null means failure only, as even an empty resource yields a
// one-byte buffer.
std::unique_ptr<BYTE[]> CResourceManager::ReadResourceData(const std::string& path, DWORD flags, DWORD offset,
                                                           DWORD& length) {
    std::unique_ptr<IResourceFile> loose;
    IResourceFile* file = nullptr;
    if (flags & kEntryPacked) {
        auto it = m_packs.find(path);
        if (it != m_packs.end()) file = it->second.get();
    } else {
        loose = ResourceFiles().Open(path);
        file = loose.get();
    }
    if (!file) {
        WriteGameLog("文件%s 打开失败!", path.c_str());
        return nullptr;
    }
    const std::uint64_t size = file->Size();
    DWORD n = length;
    // Length 0 means the whole file for a loose resource but an empty entry for a packed one. The
    // size limit is tested before the 64-bit size is narrowed.
    if (n == 0 && !(flags & kEntryPacked)) {
        if (size > kMaxResourceFileSize) {
            WriteGameLog("file %s is too large", path.c_str());
            return nullptr;
        }
        n = static_cast<DWORD>(size);
    }
    // Added in 64 bits, so a large offset plus length cannot wrap to a value below size.
    if (n > kMaxResourceFileSize || static_cast<std::uint64_t>(offset) + n > size) {
        WriteGameLog("resource at %u+%u passes the end of %s", static_cast<unsigned>(offset),
                     static_cast<unsigned>(n), path.c_str());
        return nullptr;
    }
    // The extra zero byte terminates the data for use as a C string; length does not count it.
    std::unique_ptr<BYTE[]> buffer(new BYTE[static_cast<std::size_t>(n) + 1]);
    buffer[n] = 0;
    if (n > 0 && !file->ReadAt(offset, buffer.get(), n)) {
        WriteGameLog("resource at %u+%u of %s reads short", static_cast<unsigned>(offset),
                     static_cast<unsigned>(n), path.c_str());
        return nullptr;
    }
    length = n;
    return buffer;
}

int CResourceManager::LoadImageEntry(ResEntry& entry) {
    std::unique_ptr<ImageRes> image(new ImageRes{});
    image->id = entry.id;
    image->key = kDefaultKeyColour;
    image->flags = kImageTransparent;
    int ok = 0;
    if (entry.type == kTypePps) {
        DWORD length = entry.length;
        std::unique_ptr<BYTE[]> bytes = ReadResourceData(entry.path, entry.flags, entry.offset, length);
        if (bytes) entry.length = length;
        ok = LoadPpsImage(std::move(bytes), length, *image) != 0;
    } else if (!(entry.flags & kEntryPacked)) {
        std::string ext = GetFileExtension(entry.path.c_str());
        ok = DecodeImagePath(entry.path, ext, *image);
        if (!ok) WriteGameLog("图片%s加载失败!", entry.path.c_str());
    } else {
        DWORD length = entry.length;
        std::unique_ptr<BYTE[]> bytes = ReadResourceData(entry.path, entry.flags, entry.offset, length);
        // entry.type is only a hash, so the extension text the decoder takes is looked up from it.
        ok = bytes && DecodeImageFile(bytes.get(), length, FindImageExtension(entry.type), *image);
        if (!ok)
            WriteGameLog("资源包图片%d,%d,%d加载失败!", static_cast<int>(entry.id), static_cast<int>(entry.hash2),
                         static_cast<int>(entry.hash3));
    }
    if (!ok) return 0;
    entry.data = image.release();
    return 1;
}

DWORD CResourceManager::LoadPpsImage(std::unique_ptr<BYTE[]> bytes, DWORD length, ImageRes& image) {
    if (!bytes) return 0;
    std::string paletteName, error;
    DWORD size = DecodePps(bytes.get(), length, image, &paletteName, &error);
    if (size == 0) {
        WriteGameLog("pps: %s", error.c_str());
        return 0;
    }
    if (image.flags & kImageGlobalPalette) {
        PaletteRes* palette = FindPalette(paletteName);
        const char* failure = nullptr;
        // The palette must cover every entry the picture counts: a picture with 200 entries works
        // with a palette of 256 but not with one of 100.
        if (!palette)
            failure = "pps:结构加载错误,全局调色板%s未在内存中!";
        else if (palette->count < image.paletteCount)
            failure = "pps:结构加载错误,全局调色板%s长度不匹配!";
        if (failure) {
            WriteGameLog(failure, paletteName.c_str());
            // DecodePps has already filled the image, so its buffers are given back before the
            // failure is reported.
            FreeImageContents(image);
            return 0;
        }
        // Borrowed, not copied: the colours belong to m_palettes and must outlive the picture.
        image.palette = &palette->colours[0][0];
    }
    return size;
}

int CResourceManager::LoadScriptEntry(ResEntry& entry) {
    if (!m_scriptHost) return 0;
    DWORD length = entry.length;
    std::unique_ptr<BYTE[]> bytes = ReadResourceData(entry.path, entry.flags, entry.offset, length);
    if (!bytes) return 0;
    entry.length = length;
    // The explicit length keeps zero bytes inside the script from cutting it. Since entry.data
    // stays null, each GetResourceById on a non-resident script hands the text to the host again.
    std::string text(reinterpret_cast<const char*>(bytes.get()), length);
    return m_scriptHost->LoadScriptText(text) == -1 ? 0 : 1;
}

int CResourceManager::LoadPaletteEntry(ResEntry& entry) {
    DWORD length = entry.length;
    std::unique_ptr<BYTE[]> bytes = ReadResourceData(entry.path, entry.flags, entry.offset, length);
    if (!bytes) return 0;
    entry.length = length;
    PaletteRes palette{};
    palette.LoadQuadBlock(bytes.get(), length);
    // An existing palette of the same name is kept, so pictures that point at its colours stay
    // valid.
    m_palettes.emplace(palette.name, palette);
    return 1;
}

PaletteRes* CResourceManager::LoadGlobalPalette(const std::string& file, int relative) {
    PaletteRes palette{};
    palette.LoadQuad((relative == 1 ? MakeResourcePath(file) : file).c_str());
    // If the name is already present, this returns the earlier palette and not the one just read.
    return &m_palettes.emplace(palette.name, palette).first->second;
}

PaletteRes* CResourceManager::FindPalette(const std::string& name) {
    auto it = m_palettes.find(name);
    return it == m_palettes.end() ? nullptr : &it->second;
}

CursorHandle CResourceManager::LoadCursorFile(const std::string& file, const std::string& name, int relative) {
    // A name already in use gives null without loading; GetCursor returns the handle stored under
    // it.
    if (m_cursors.count(name)) return nullptr;
    CursorHandle cursor = CursorLoader().LoadCursorFile(relative == 1 ? MakeResourcePath(file) : file);
    m_cursors[name] = cursor;
    return cursor;
}

CursorHandle CResourceManager::GetCursor(const std::string& name) const {
    auto it = m_cursors.find(name);
    return it == m_cursors.end() ? nullptr : it->second;
}

int CResourceManager::LoadPack(const std::string& path, DWORD typeFilter, int preload) {
    const DWORD flags = preload ? (kEntryPacked | kEntryResident) : kEntryPacked;
    // pack serves to read the index, while a second handle stays in m_packs for later data reads.
    // Loading the same path again reuses that handle.
    CPackFile pack(path);
    std::unique_ptr<IResourceFile> handle;
    if (pack.IsOpen() && !m_packs.count(path)) handle = ResourceFiles().Open(path);
    if (!pack.IsOpen() || (!m_packs.count(path) && !handle)) {
        char text[512];
        std::snprintf(text, sizeof text, "%s加载失败!", path.c_str());
        WriteGameLog("%s", text);
        ResourceAlerts().ShowMessage(text);
        return 0;
    }
    if (handle) m_packs.emplace(path, std::move(handle));
    // Entries are checked against the size of the handle kept for reading.
    const std::uint64_t size = m_packs[path]->Size();

    int count = 0;
    for (DWORD i = 0; i < pack.GetEntryBound(); ++i) {
        const PackIndexEntry& e = pack.GetEntry(i);
        if (typeFilter != 0 && e.type != typeFilter) continue;
        // An entry past the end is logged and skipped without failing the pack, for example offset
        // 900 with length 200 in a pack of 1000 bytes.
        if (static_cast<std::uint64_t>(e.offset) + e.length > size) {
            WriteGameLog("%s: entry %u passes the end of the pack", path.c_str(), static_cast<unsigned>(i));
            continue;
        }
        // 0 means a hash conflict or a failed resident load. Both have gone through
        // FatalResourceError, so the loop stops and reports the entries registered so far.
        if (!RegisterEntry(e.nameHash1, e.nameHash2, e.nameHash3, path, flags, GetCategory(e.type), e.type,
                           e.offset, e.length))
            return count;
        ++count;
    }
    return count;
}

// Image data is an ImageRes and other data a BYTE array, so the kind decides how the void pointer
// is deleted. Nulling it makes a second call harmless.
void CResourceManager::UnloadEntry(ResEntry& entry) {
    if (entry.data) {
        if (entry.kind == kKindImage) {
            ImageRes* image = static_cast<ImageRes*>(entry.data);
            FreeImageContents(*image);
            delete image;
        } else {
            delete[] static_cast<BYTE*>(entry.data);
        }
    }
    entry.data = nullptr;
    entry.flags &= ~static_cast<DWORD>(kEntryResident);
}

// The entry stays registered and loads again when requested, but pointers handed out earlier
// become invalid. RemoveById forgets the entry as well.
void CResourceManager::UnloadById(DWORD id) {
    auto it = m_entries.find(id);
    if (it != m_entries.end()) UnloadEntry(it->second);
}

void CResourceManager::RemoveById(DWORD id) {
    auto it = m_entries.find(id);
    if (it == m_entries.end()) return;
    UnloadEntry(it->second);
    m_entries.erase(it);
}

void CResourceManager::FatalResourceError(const std::string& text) {
    // A second failure while the box is up (its modal loop runs the engine's timer) adds nothing.
    if (m_inFatal) {
        WriteGameLog("资源载入错误:%s未找到", text.c_str());
        return;
    }
    m_inFatal = true;
    if (m_fatalStop) m_fatalStop();
    WriteGameLog("资源载入错误:%s未找到", text.c_str());
    char message[600];
    // text can be the path inside an entry, as GetResourceById passes it, so it is formatted
    // before ReleaseResources erases the entries.
    std::snprintf(message, sizeof message, "资源:%s未能正确的载入,请重新下载游戏!", text.c_str());
    ResourceAlerts().ShowMessage(message);
    ReleaseResources();
    ResourceAlerts().EndProcess(1);
    m_inFatal = false;
}

DWORD CResourceManager::NewResourceId() {
    DWORD id = m_ids.empty() ? kFirstResourceId : m_ids.back() + 1;
    m_ids.push_back(id);
    return id;
}

DWORD CResourceManager::GetBlockMemoryTotal() const {
    DWORD total = 0;
    for (const OwnedBlock& b : m_blocks) total += b.size;
    return total;
}

// Takes ownership. A null freeFunction means the block is freed with delete[], so it must come
// from new BYTE[].
void CResourceManager::AddOwnedBlock(BYTE* data, DWORD size, void (*freeFunction)(BYTE*)) {
    m_blocks.push_back(OwnedBlock{data, size, freeFunction});
}

DWORD CResourceManager::FreeBlock(BYTE* block) {
    for (auto it = m_blocks.begin(); it != m_blocks.end(); ++it) {
        if (it->data != block) continue;
        // Copied because erase invalidates the iterator while the block still has to be freed and
        // its size returned.
        OwnedBlock b = *it;
        m_blocks.erase(it);
        if (b.freeFunction)
            b.freeFunction(b.data);
        else
            delete[] b.data;
        return b.size;
    }
    // A block that was never added is treated as coming from new BYTE[], and 0 is returned because
    // its size is not known.
    delete[] block;
    return 0;
}

void CResourceManager::FreeAllBlocks() {
    for (const OwnedBlock& b : m_blocks) {
        if (b.freeFunction)
            b.freeFunction(b.data);
        else
            delete[] b.data;
    }
    // Emptying the list keeps a later call, such as the destructor's after ReleaseResources, from
    // freeing the blocks again.
    m_blocks.clear();
}
