// What the sound manager and the resource manager's sample side need of the system: the audio
// library in the program folder, the multimedia sound functions, MCI command strings and the
// program's own resources. The system implementation is the default; tests install their own.
#pragma once

#include "platform/compat/compat.h"

#include <memory>
#include <string>
#include <vector>

// The audio library (bass.dll) with the entry points of one of its two function sets.
class IAudioLibrary {
public:
    virtual ~IAudioLibrary() = default;
    // True when the library exports "BASS_SamplePlayEx" and the older set is in use.
    virtual bool UsesOlderSet() const = 0;
    // BASS_Init; the newer set also passes a null class id.
    virtual BOOL Init(int device, DWORD frequency, DWORD flags, void* window) = 0;
    virtual BOOL Start() = 0;
    // BASS_SampleLoad from a file (memory FALSE, source an ANSI path, length 0) or from memory;
    // the offset is 0 (32 bits in the older set, 64 in the newer). 0 when no sample was made.
    virtual DWORD SampleLoad(BOOL memory, const void* source, DWORD length, DWORD maxPlaybacks, DWORD flags) = 0;
    // The older set's play call.
    virtual DWORD SamplePlayEx(DWORD sample, DWORD start, int frequency, int volume, int pan, int loop) = 0;
    // The newer set's.
    virtual DWORD SampleGetChannel(DWORD sample, BOOL onlyNew) = 0;
    virtual BOOL ChannelPlay(DWORD channel, BOOL restart) = 0;
    virtual BOOL Stop() = 0;
    virtual BOOL Free() = 0;
};

class ISoundSystem {
public:
    virtual ~ISoundSystem() = default;
    // FileExists of the engine utilities: a file of that name in the program folder.
    virtual bool ProgramFileExists(const std::string& name) = 0;
    // Loads the library by its full path and resolves its function set; null when it cannot be
    // loaded. The object frees the library when it is destroyed.
    virtual std::unique_ptr<IAudioLibrary> LoadAudioLibrary(const std::string& path) = 0;
    // The calling thread's main window (an HWND), null when there is none.
    virtual void* MainWindow() = 0;
    // sndPlaySoundA of a file.
    virtual void PlaySoundFile(const std::string& path, DWORD flags) = 0;
    // PlaySoundA of a resource of the program's own module.
    virtual void PlaySoundResource(WORD id, DWORD flags) = 0;
    // The bytes of the program's resource of that id and type name; false when it has none.
    virtual bool ReadProgramResource(WORD id, const std::string& typeName, std::vector<BYTE>& bytes) = 0;
    // mciSendStringA with a reply buffer of replyLength characters (the reply is cut to it).
    virtual void SendMci(const std::string& command, std::string& reply, int replyLength) = 0;
    // GetShortPathNameA into 260 characters; the path as it was when that fails.
    virtual std::string ShortPathName(const std::string& path) = 0;
    // The folder with each of its names spelt as on disk, matched ignoring ASCII case, so that
    // "sound\common\" and "sound\Common\" are one folder on every file system; names not found
    // stay as given. Windows file systems ignore case already: the folder as given.
    virtual std::string MatchFolderCase(const std::string& folder) { return folder; }
};

// The current implementation; null restores the system's. The caller keeps ownership.
ISoundSystem& SoundSystem();
void SetSoundSystem(ISoundSystem* system);
ISoundSystem& SystemSoundSystem();
