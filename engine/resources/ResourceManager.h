// The engine's one store of resources: pictures, palettes, cursors, script texts and any other
// file it loads by name. A resource is registered once (a loose file or a pack entry) under one
// of the three hashes of its name (base name + kind text) and decoded on first use; a resource
// that cannot be loaded ends the process.
#pragma once

#include "engine/resources/ImageRes.h"
#include "engine/resources/ResourcePlatform.h"
#include "engine/resources/SoundSystem.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// Entry flags.
constexpr DWORD kEntryPacked = 0x04;   // the data lies in a pack
constexpr DWORD kEntryResident = 0x10; // loaded at registration, resident until unloaded

constexpr DWORD kFirstResourceId = 19840323;

struct ResEntry {
    DWORD id;     // the map key: the name hash that was free at registration
    DWORD hash2;  // the next name hash in rotation order
    DWORD hash3;  // the last one
    DWORD type;   // RSHash of the file's extension with its dot
    DWORD kind;   // RSHash of the kind text
    DWORD flags;
    std::string path; // the file, or the pack file of a packed entry
    DWORD offset;
    DWORD length; // 0 for a loose file: its size, stored at the first read
    void* data;   // ImageRes for pictures, a NUL-terminated byte buffer for other kinds; null
                  // until loaded and always null for scripts and palettes
};

// What the manager needs of the script host: the text of every script resource is handed to it
// to compile. -1 means the text did not compile.
class IScriptTextSink {
public:
    virtual ~IScriptTextSink() = default;
    virtual int LoadScriptText(const std::string& text) = 0;
};

class CResourceManager {
public:
    CResourceManager();
    virtual ~CResourceManager();
    CResourceManager(const CResourceManager&) = delete;
    CResourceManager& operator=(const CResourceManager&) = delete;

    // The process-wide manager, built on first use.
    static CResourceManager& GetInstance();

    int AddRef();
    // Drops one use; the last one empties the manager (it can be filled again).
    void ReleaseResources();

    // Returns the folder's length + 1.
    int SetResourceFolder(const std::string& folder);
    const std::string& GetResourceFolder() const { return m_folder; }
    // The resource folder + name, ASCII letters lower-cased.
    std::string MakeResourcePath(const std::string& name) const;

    // Registers a loose file under name (or its base name) + kind text; returns the id.
    DWORD RegisterFile(const std::string& path, const char* name, const std::string& kindText,
                       int preload, int relative);
    // Registers a pack's entries (of one type when filter is not 0); returns their number.
    int LoadPack(const std::string& path, DWORD typeFilter, int preload);

    // The entry's decoded object, loading it first; null when the id is not registered (and
    // for scripts and palettes, which go to their owners).
    void* GetResourceData(DWORD id);
    void* GetResourceDataByName(const std::string& name);
    ImageRes* GetImageByName(const std::string& name);
    DWORD FindImageId(const std::string& name) const;

    // Palettes.
    PaletteRes* LoadGlobalPalette(const std::string& file, int relative);
    PaletteRes* FindPalette(const std::string& name);

    // Cursors: the new handle, or 0 when the name is already loaded (the stored one stays).
    CursorHandle LoadCursorFile(const std::string& file, const std::string& name, int relative);
    CursorHandle GetCursor(const std::string& name) const;

    DWORD NewResourceId();

    IScriptTextSink* GetScriptHost() const { return m_scriptHost; }
    void SetScriptHost(IScriptTextSink* host) { m_scriptHost = host; }

    int GetResourceCount() const { return static_cast<int>(m_entries.size()); }
    int GetPaletteCount() const { return static_cast<int>(m_palettes.size()); }
    DWORD GetBlockMemoryTotal() const;
    // Owned blocks: freed by FreeBlock or by the full release.
    void AddOwnedBlock(BYTE* data, DWORD size, void (*freeFunction)(BYTE*));
    // A listed block is freed and its size returned; an unlisted one is deleted and 0 returned.
    DWORD FreeBlock(BYTE* block);

    // Called before the fatal message box, so that the engine's timer stops first.
    void SetFatalStopHook(std::function<void()> hook) { m_fatalStop = std::move(hook); }

    // Registration and lookups.
    void RegisterExtension(const std::string& extension, const std::string& kindText);
    DWORD GetCategory(DWORD type) const;
    DWORD RegisterName(const std::string& name, const std::string& path, DWORD flags, DWORD kind,
                       DWORD type, DWORD offset, DWORD length);
    // Returns the id, or 0 after a fatal failure.
    DWORD RegisterEntry(DWORD h1, DWORD h2, DWORD h3, const std::string& path, DWORD flags, DWORD kind,
                        DWORD type, DWORD offset, DWORD length);
    ResEntry* GetResourceById(DWORD id);
    ResEntry* FindResourceByName(const std::string& name);
    DWORD FindIdByName(const std::string& name) const;
    DWORD FindIdByHashes(DWORD h1, DWORD h2, DWORD h3) const;
    bool IsKeyUsed(DWORD id) const { return m_entries.count(id) != 0; }

    // Loading and unloading.
    int LoadEntry(ResEntry& entry);
    int LoadImageEntry(ResEntry& entry);
    DWORD LoadPpsImage(std::unique_ptr<BYTE[]> bytes, DWORD length, ImageRes& image);
    int LoadScriptEntry(ResEntry& entry);
    int LoadPaletteEntry(ResEntry& entry);
    // A new NUL-terminated buffer of the entry's data; a length of 0 is replaced by the file's
    // size. Null, with a log line, when the file is not open, the range passes its end or the
    // read is short.
    std::unique_ptr<BYTE[]> ReadResourceData(const std::string& path, DWORD flags, DWORD offset,
                                             DWORD& length);
    void UnloadEntry(ResEntry& entry);
    void UnloadById(DWORD id);
    void RemoveById(DWORD id);
    // Logs, shows the message box and ends the process (exit code 1).
    void FatalResourceError(const std::string& text);

    DWORD GetUseCount() const { return static_cast<DWORD>(m_useCount); }

    // The audio library (bass.dll in the program folder): 1 once it is loaded, initialised and
    // started; 0 without it. Unloading stops and frees it and forgets the samples.
    int LoadBass();
    void UnloadBass();
    IAudioLibrary* GetAudioLibrary() const { return m_audio.get(); }
    // The cached sample of the key; 0 when absent or when the library is not loaded.
    DWORD FindSample(const std::string& key) const;
    // Loads a sample from a file (".wav", ".mp3", ".ogg"), or a ".sound" file or resource, and
    // caches it under the path; 0 when nothing loaded (nothing is cached then).
    DWORD LoadSampleFile(const std::string& path);
    // Loads a sample from the program's resource of that id and type name, cached under the key.
    DWORD LoadSampleFromResource(DWORD id, const std::string& key, const std::string& typeName);
    int GetSampleCount() const { return static_cast<int>(m_samples.size()); }

private:
    void FreeAllBlocks();
    void ClearIds() { m_ids.clear(); }
    // A ".sound" resource of that base name, loaded from memory and unloaded again.
    DWORD LoadPackedSound(const std::string& baseName);
    // Stores a non-zero sample under the key (a key already present keeps its sample).
    DWORD KeepSample(const std::string& key, DWORD sample);

    struct OwnedBlock {
        BYTE* data;
        DWORD size;
        void (*freeFunction)(BYTE*);
    };

    std::map<DWORD, ResEntry> m_entries;
    std::map<DWORD, DWORD> m_categories;
    std::map<std::string, std::unique_ptr<IResourceFile>> m_packs;
    std::vector<OwnedBlock> m_blocks;
    std::map<std::string, PaletteRes> m_palettes;
    std::map<std::string, CursorHandle> m_cursors;
    std::vector<DWORD> m_ids;
    std::string m_folder;
    IScriptTextSink* m_scriptHost = nullptr;
    int m_useCount = 0;
    std::recursive_mutex m_lock;
    int m_lockHeld = 0;
    bool m_inFatal = false;
    std::function<void()> m_fatalStop;
    std::unique_ptr<IAudioLibrary> m_audio;
    DWORD m_audioFlags = 0;
    std::map<std::string, DWORD> m_samples;
};
