/*
 * Plays effects along one of two routes and music along a third. While samples are enabled, an
 * effect is looked up in the resource manager's cache, loaded on a miss and played through the
 * audio library; otherwise its path or id goes straight to the system sound functions. Music is
 * driven by text commands built from the stored path, with the open, playing and loop flags
 * deciding which commands are sent. Mute is checked only on the effect routes.
 */
#include "engine/render/SoundManager.h"

#include "engine/resources/ResourceManager.h"
#include "engine/resources/SoundSystem.h"

#include <cstdio>

namespace {

constexpr int kMciReplyLength = 260;
constexpr int kMciStatusReplyLength = 255;

} // namespace

std::string SystemSoundKey(DWORD id, const std::string& typeName) {
    char key[64];
    std::snprintf(key, sizeof key, "系统音效%d", static_cast<int>(id));
    return key + typeName + ".sound";
}

CSoundManager::CSoundManager(CResourceManager* resources)
    : m_resources(resources ? resources : &CResourceManager::GetInstance()) {}

int CSoundManager::SetSoundFolder(const std::string& folder) {
    m_soundFolder = SoundSystem().MatchFolderCase(folder);
    return static_cast<int>(m_soundFolder.size()) + 1;
}

// A failed load leaves the flag as it was, so effects keep their current route.
void CSoundManager::EnableSamples() {
    if (m_resources->LoadBass()) m_samplesEnabled = 1;
}

void CSoundManager::DisableSamples() { m_samplesEnabled = 0; }

void CSoundManager::PlayFile(const std::string& path) {
    if (m_mute) return;
    if (m_samplesEnabled) {
        // A sample of 0 means nothing could be loaded; the effect is then silent, with no second
        // try through the system functions.
        if (DWORD sample = GetSample(path)) PlaySample(sample);
        return;
    }
    SoundSystem().PlaySoundFile(path, kSoundFileFlags);
}

// A null name counts as empty, which leaves the folder itself as the path.
void CSoundManager::PlaySoundFile(const char* name) { PlayFile(m_soundFolder + (name ? name : "")); }

void CSoundManager::PlaySoundResource(DWORD id, const char* typeName) {
    if (m_mute) return;
    if (m_samplesEnabled) {
        if (DWORD sample = GetSystemSoundSample(id, typeName ? typeName : "")) PlaySample(sample);
        return;
    }
    // Only the low 16 bits select the resource here, so 0x10000 + 29010 plays 29010; the sample
    // route above keeps the full id in its key.
    SoundSystem().PlaySoundResource(static_cast<WORD>(id & 0xFFFF), kSoundResourceFlags);
}

DWORD CSoundManager::GetSample(const std::string& key) {
    if (!m_samplesEnabled) return 0;
    if (DWORD sample = m_resources->FindSample(key)) return sample;
    return m_resources->LoadSampleFile(key);
}

DWORD CSoundManager::GetSystemSoundSample(DWORD id, const std::string& typeName) {
    if (!m_samplesEnabled) return 0;
    const std::string key = SystemSoundKey(id, typeName);
    if (DWORD sample = m_resources->FindSample(key)) return sample;
    return m_resources->LoadSampleFromResource(id, key, typeName);
}

void CSoundManager::PlaySample(DWORD sample) {
    IAudioLibrary* audio = m_resources->GetAudioLibrary();
    if (!audio || !sample) return;
    // The older set plays a sample directly and takes the volume with the call; the other set
    // first needs a channel made from the sample.
    if (audio->UsesOlderSet())
        audio->SamplePlayEx(sample, 0, -1, m_sampleVolume, -101, -1);
    else
        audio->ChannelPlay(audio->SampleGetChannel(sample, 0), 1);
}

void CSoundManager::SendMci(const std::string& command, int replyLength) {
    SoundSystem().SendMci(command, m_reply, replyLength);
}

namespace {

// The music path as a device name of a command: as it is, or quoted when it holds a blank, so
// that a folder with blanks (no short name) reaches MCI whole.
std::string DeviceName(const std::string& path) {
    return path.find(' ') == std::string::npos ? path : "\"" + path + "\"";
}

} // namespace

void CSoundManager::OpenMusicFile(const std::string& file) {
    // Must come before the path changes, because the close command names the music by m_musicPath.
    CloseMusic();
    m_musicPath = SoundSystem().ShortPathName(m_soundFolder + file);
    OpenMusic();
}

void CSoundManager::OpenMusic() {
    if (m_musicOpen) return;
    SendMci("open " + DeviceName(m_musicPath), kMciReplyLength);
    SendMci("status " + DeviceName(m_musicPath) + " length", kMciStatusReplyLength);
    m_musicOpen = 1;
}

void CSoundManager::PlayMusic() {
    if (!m_musicOpen) return;
    SendMci("play " + DeviceName(m_musicPath), kMciReplyLength);
    m_musicPlaying = 1;
    m_musicLoop = 1;
    m_pollCountdown = m_pollInterval;
}

void CSoundManager::CloseMusic() {
    if (!m_musicOpen) return;
    SendMci("close " + DeviceName(m_musicPath), kMciReplyLength);
    m_musicOpen = 0;
    m_musicPlaying = 0;
    m_musicLoop = 0;
}

void CSoundManager::RewindMusic() { SendMci("seek " + DeviceName(m_musicPath) + " to start", kMciReplyLength); }

void CSoundManager::PollMusicLoop() {
    if (!m_musicPlaying || !m_musicLoop) return;
    if (m_pollCountdown > 0) {
        --m_pollCountdown;
        return;
    }
    // Reloaded before asking, so with an interval of 100 the next 100 calls only count down and
    // the 101st asks again.
    m_pollCountdown = m_pollInterval;
    SendMci("status " + DeviceName(m_musicPath) + " mode", kMciReplyLength);
    if (m_reply == "stopped") {
        m_musicPlaying = 0;
        // Playing resumes from the current position, so stopped music has to go back to its start
        // first.
        RewindMusic();
        PlayMusic();
    }
}
