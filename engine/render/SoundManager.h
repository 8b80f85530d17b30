// The engine's sound manager: effects by name in a sound folder, by full path and from the
// program's resources, as samples of the audio library when it lies in the program folder and
// through the multimedia sound functions otherwise; music through MCI command strings, restarted
// by a poll when it has stopped. A member of the entity system; user-interface thread only.
#pragma once

#include "engine/base/EngineServices.h"

#include <string>

class CResourceManager;

// sndPlaySoundA flags of effect files: a file name, asynchronous, not stopping a playing sound.
constexpr DWORD kSoundFileFlags = 0x20011;
// PlaySoundA flags of resource sounds: a resource, asynchronous, not stopping a playing sound.
constexpr DWORD kSoundResourceFlags = 0x40015;

class CSoundManager : public ISoundManager {
public:
    // The manager takes its samples from the resource manager (by default the process-wide one).
    explicit CSoundManager(CResourceManager* resources = nullptr);

    // Copies the folder (the prefix of effect names, with its trailing backslash); returns its
    // length + 1.
    int SetSoundFolder(const std::string& folder);
    const std::string& GetSoundFolder() const { return m_soundFolder; }
    void SetMute(int mute) { m_mute = mute; }
    int IsMuted() const { return m_mute; }
    // Loads the audio library; samples are enabled when it loaded.
    void EnableSamples();
    void DisableSamples() override;
    int SamplesEnabled() const { return m_samplesEnabled; }

    void PlayFile(const std::string& path);
    void PlaySoundFile(const char* name) override;
    void PlaySoundResource(DWORD id, const char* typeName) override;
    // The cached sample of the key, else loaded from the file; 0 when samples are disabled.
    DWORD GetSample(const std::string& key);
    // The cached sample of a program resource, else loaded; 0 when samples are disabled.
    DWORD GetSystemSoundSample(DWORD id, const std::string& typeName);
    // Plays the sample with the function set in use.
    void PlaySample(DWORD sample);

    // Closes any open music and opens the file named relative to the sound folder.
    void OpenMusicFile(const std::string& file);
    void OpenMusic();
    void PlayMusic();
    void CloseMusic() override;
    void RewindMusic();
    // Every call while the music plays in a loop counts down; every (interval + 1)-th asks the
    // music's mode and restarts it when it has stopped.
    void PollMusicLoop() override;

    int IsMusicOpen() const { return m_musicOpen; }
    int IsMusicPlaying() const { return m_musicPlaying; }
    const std::string& GetMusicPath() const { return m_musicPath; }
    void SetPollInterval(int interval) { m_pollInterval = interval; }

private:
    void SendMci(const std::string& command, int replyLength);

    CResourceManager* m_resources;
    std::string m_reply;
    int m_musicOpen = 0;
    int m_musicPlaying = 0;
    int m_musicLoop = 0;
    int m_sampleVolume = 50;
    int m_pollInterval = 100;
    int m_pollCountdown = 0;
    int m_mute = 0;
    std::string m_musicPath;
    std::string m_soundFolder;
    int m_samplesEnabled = 0;
};

// The key of a program sound resource in the sample cache: "系统音效%d%s%s" with the id, the type
// name and ".sound".
std::string SystemSoundKey(DWORD id, const std::string& typeName);
