// The system's sound functions: the audio library loaded from the program folder with one of its
// two function sets, winmm's sndPlaySoundA, PlaySoundA and MCI strings, and program resources.
#include "engine/resources/SoundSystem.h"

#include "engine/base/EngineFiles.h"
#include "engine/base/EngineLog.h"

#include <windows.h>
#include <mmsystem.h>

#include <cstdint>

namespace {

// The two entry point sets; every call is stdcall.
struct OlderSet {
    // These prototypes must match the library's exactly: a 32-bit stdcall function removes its own
    // arguments from the stack, so a wrong count or width would leave the stack unbalanced after
    // the call.
    BOOL(WINAPI* init)(int, DWORD, DWORD, HWND);
    BOOL(WINAPI* start)();
    DWORD(WINAPI* sampleLoad)(BOOL, const void*, DWORD, DWORD, DWORD, DWORD);
    DWORD(WINAPI* samplePlayEx)(DWORD, DWORD, int, int, int, int);
    BOOL(WINAPI* stop)();
    BOOL(WINAPI* free)();
};

struct NewerSet {
    BOOL(WINAPI* init)(int, DWORD, DWORD, HWND, const void*);
    BOOL(WINAPI* start)();
    // In a 32-bit build this 64-bit offset takes two stack slots where the older set's takes one,
    // so the two sampleLoad pointers are not interchangeable although calls to them look alike.
    DWORD(WINAPI* sampleLoad)(BOOL, const void*, std::uint64_t, DWORD, DWORD, DWORD);
    DWORD(WINAPI* sampleGetChannel)(DWORD, BOOL);
    BOOL(WINAPI* channelPlay)(DWORD, BOOL);
    BOOL(WINAPI* stop)();
    BOOL(WINAPI* free)();
};

// The pointer type F is deduced from the field passed in, so the cast follows the struct's
// declaration. The field is written even when the name is missing, and is then null.
template <class F>
bool Resolve(HMODULE module, const char* name, F& out) {
    out = reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
    return out != nullptr;
}

// The names the newer set resolves besides the ones it calls; the library must offer them all.
const char* const kNewerSetOthers[] = {
    "BASS_GetVersion", "BASS_StreamCreateFile", "BASS_StreamFree", "BASS_ChannelGetInfo", "BASS_ChannelFlags",
    "BASS_ChannelSetAttribute", "BASS_ChannelGetAttribute", "BASS_ChannelIsSliding", "BASS_ChannelGetData",
    "BASS_ChannelPause", "BASS_ChannelStop", "BASS_ChannelIsActive", "BASS_ChannelGetLength",
    "BASS_ChannelGetPosition", "BASS_ChannelSetPosition", "BASS_ChannelSeconds2Bytes", "BASS_ChannelBytes2Seconds",
    "BASS_SampleFree"};

// Owns the module handle and forwards each call to the set that ResolveSets chose. The calls may
// be used only after ResolveSets has returned true, because until then the pointers can be null.
class CBassLibrary : public IAudioLibrary {
public:
    explicit CBassLibrary(HMODULE module) : m_module(module) {}
    // Unloading leaves the resolved pointers dangling, so no call may follow. BASS_Free is not
    // called here; that is left to the user of the object, through Free.
    ~CBassLibrary() override { FreeLibrary(m_module); }

    // Chooses the set by one export and fills only that set's struct. The && chains stop at the
    // first missing name, leaving the later pointers null, so an object for which this returns
    // false has to be discarded.
    bool ResolveSets() {
        FARPROC older = GetProcAddress(m_module, "BASS_SamplePlayEx");
        m_older = older != nullptr;
        if (m_older)
            return Resolve(m_module, "BASS_Init", m_o.init) && Resolve(m_module, "BASS_Start", m_o.start) &&
                   Resolve(m_module, "BASS_SampleLoad", m_o.sampleLoad) &&
                   Resolve(m_module, "BASS_SamplePlayEx", m_o.samplePlayEx) &&
                   Resolve(m_module, "BASS_Stop", m_o.stop) && Resolve(m_module, "BASS_Free", m_o.free) &&
                   GetProcAddress(m_module, "BASS_SampleFree");
        // These names are only checked for presence; their addresses are not kept. One missing
        // name rejects the library before any pointer of the newer set is filled.
        for (const char* name : kNewerSetOthers)
            if (!GetProcAddress(m_module, name)) return false;
        return Resolve(m_module, "BASS_Init", m_n.init) && Resolve(m_module, "BASS_Start", m_n.start) &&
               Resolve(m_module, "BASS_SampleLoad", m_n.sampleLoad) &&
               Resolve(m_module, "BASS_SampleGetChannel", m_n.sampleGetChannel) &&
               Resolve(m_module, "BASS_ChannelPlay", m_n.channelPlay) && Resolve(m_module, "BASS_Stop", m_n.stop) &&
               Resolve(m_module, "BASS_Free", m_n.free);
    }

    bool UsesOlderSet() const override { return m_older; }
    BOOL Init(int device, DWORD frequency, DWORD flags, void* window) override {
        HWND w = static_cast<HWND>(window);
        return m_older ? m_o.init(device, frequency, flags, w) : m_n.init(device, frequency, flags, w, nullptr);
    }
    BOOL Start() override { return m_older ? m_o.start() : m_n.start(); }
    DWORD SampleLoad(BOOL memory, const void* source, DWORD length, DWORD maxPlaybacks, DWORD flags) override {
        // The literal 0 is the offset, placed between source and length. It converts to 32 or 64
        // bits according to the pointer called, which is why each set needs its own call
        // expression.
        return m_older ? m_o.sampleLoad(memory, source, 0, length, maxPlaybacks, flags)
                       : m_n.sampleLoad(memory, source, 0, length, maxPlaybacks, flags);
    }
    DWORD SamplePlayEx(DWORD sample, DWORD start, int frequency, int volume, int pan, int loop) override {
        // With the newer set loaded this pointer is null, so the call answers 0 instead of going
        // through it. SampleGetChannel and ChannelPlay do the same in the opposite case.
        return m_older ? m_o.samplePlayEx(sample, start, frequency, volume, pan, loop) : 0;
    }
    DWORD SampleGetChannel(DWORD sample, BOOL onlyNew) override {
        return m_older ? 0 : m_n.sampleGetChannel(sample, onlyNew);
    }
    BOOL ChannelPlay(DWORD channel, BOOL restart) override { return m_older ? FALSE : m_n.channelPlay(channel, restart); }
    BOOL Stop() override { return m_older ? m_o.stop() : m_n.stop(); }
    BOOL Free() override { return m_older ? m_o.free() : m_n.free(); }

private:
    HMODULE m_module;
    bool m_older = false;
    // Both structs start zeroed, and the one that is not chosen stays so for the object's
    // lifetime.
    OlderSet m_o = {};
    NewerSet m_n = {};
};

// The thread's first visible top-level window stands for its main window.
BOOL CALLBACK FirstVisibleWindow(HWND window, LPARAM out) {
    // TRUE continues the enumeration and FALSE ends it, so a later window cannot replace the first
    // match. With no visible window the output is never written.
    if (!IsWindowVisible(window)) return TRUE;
    *reinterpret_cast<HWND*>(out) = window;
    return FALSE;
}

class CWindowsSoundSystem : public ISoundSystem {
public:
    bool ProgramFileExists(const std::string& name) override { return FileExists(name.c_str()) != 0; }

    std::unique_ptr<IAudioLibrary> LoadAudioLibrary(const std::string& path) override {
        // By its full path, so that no other folder of the search order can supply it.
        HMODULE module = LoadLibraryExA(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
        if (!module) return nullptr;
        // The library object takes over the module at once, so the early return below also unloads
        // it, through the destructor.
        auto library = std::make_unique<CBassLibrary>(module);
        if (!library->ResolveSets()) {
            WriteGameLog("音频库%s 缺少入口", path.c_str());
            return nullptr;
        }
        return library;
    }

    void* MainWindow() override {
        HWND found = nullptr;
        // The result is not checked, since EnumThreadWindows also returns FALSE when the callback
        // stops it on success. The found handle alone tells the outcome.
        EnumThreadWindows(GetCurrentThreadId(), FirstVisibleWindow, reinterpret_cast<LPARAM>(&found));
        return found;
    }

    void PlaySoundFile(const std::string& path, DWORD flags) override { sndPlaySoundA(path.c_str(), flags); }

    void PlaySoundResource(WORD id, DWORD flags) override {
        // The flags go through as given, so the caller must include SND_RESOURCE for PlaySoundA to
        // take the first argument as a resource id and not as a name.
        PlaySoundA(MAKEINTRESOURCEA(id), GetModuleHandleA(nullptr), flags);
    }

    bool ReadProgramResource(WORD id, const std::string& typeName, std::vector<BYTE>& bytes) override {
        HMODULE module = GetModuleHandleA(nullptr);
        HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(id), typeName.c_str());
        if (!found) return false;
        HGLOBAL loaded = LoadResource(module, found);
        const void* data = loaded ? LockResource(loaded) : nullptr;
        const DWORD size = SizeofResource(module, found);
        // A resource of zero size counts as absent. On every false return the caller's vector
        // keeps its former contents.
        if (!data || !size) return false;
        const BYTE* start = static_cast<const BYTE*>(data);
        // The locked memory belongs to the loaded module and needs no release; copying gives the
        // caller bytes of its own.
        bytes.assign(start, start + size);
        return true;
    }

    void SendMci(const std::string& command, std::string& reply, int replyLength) override {
        // At least one character is allocated, so that data() and back() are valid for a length of
        // zero or less; the reply is then empty.
        std::vector<char> buffer(static_cast<std::size_t>(replyLength > 0 ? replyLength : 1), 0);
        mciSendStringA(command.c_str(), buffer.data(), static_cast<UINT>(buffer.size()), nullptr);
        // The last character is reserved for the terminator: a replyLength of 128 yields at most
        // 127 characters of text.
        buffer.back() = 0;
        reply = buffer.data();
    }

    std::string ShortPathName(const std::string& path) override {
        char shortPath[260];
        const DWORD n = GetShortPathNameA(path.c_str(), shortPath, sizeof shortPath);
        // GetShortPathNameA returns 0 on failure, the length without the terminator on success,
        // and the size it needs when the buffer is too small. Only a value from 1 to 259 therefore
        // means that shortPath holds a result.
        return n > 0 && n < sizeof shortPath ? std::string(shortPath, n) : path;
    }
};

} // namespace

ISoundSystem& SystemSoundSystem() {
    static CWindowsSoundSystem system;
    return system;
}
