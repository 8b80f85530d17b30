// The resource manager's sample side: the audio library and the cache of its samples by key.
#include "engine/resources/ResourceManager.h"

#include "engine/base/EngineFiles.h"
#include "engine/base/EngineLog.h"
#include "engine/resources/SoundSystem.h"

namespace {

constexpr DWORD kAudioLoaded = 1;
constexpr DWORD kAudioOlderSet = 2;
// Samples play up to three at once, the longest playing one taken over beyond that.
constexpr DWORD kSampleMaxPlaybacks = 3;
constexpr DWORD kSampleFlags = 0x20000;

} // namespace

int CResourceManager::LoadBass() {
    if (m_audio) return 1;
    ISoundSystem& system = SoundSystem();
    if (!system.ProgramFileExists("bass.dll")) return 0;
    std::unique_ptr<IAudioLibrary> audio = system.LoadAudioLibrary(GetProgramFolder() + "bass.dll");
    if (!audio) return 0;
    if (audio->UsesOlderSet()) m_audioFlags |= kAudioOlderSet;
    // A library that cannot open an output (no audio device) is let go again, so that effects
    // fall back to the system's sound functions instead of playing nowhere.
    if (!audio->Init(-1, 44100, 0, system.MainWindow())) {
        WriteGameLog("音频库初始化失败");
        m_audioFlags = 0;
        return 0;
    }
    audio->Start();
    m_audio = std::move(audio);
    m_audioFlags |= kAudioLoaded;
    return 1;
}

void CResourceManager::UnloadBass() {
    if (!m_audio) return;
    m_audio->Stop();
    m_audio->Free();
    m_audio.reset();
    m_samples.clear();  // the library's own clean-up freed them
    m_audioFlags &= ~kAudioLoaded;
}

DWORD CResourceManager::FindSample(const std::string& key) const {
    if (!(m_audioFlags & kAudioLoaded)) return 0;
    auto it = m_samples.find(key);
    return it == m_samples.end() ? 0 : it->second;
}

DWORD CResourceManager::KeepSample(const std::string& key, DWORD sample) {
    if (!sample) return 0;
    return m_samples.emplace(key, sample).first->second;
}

DWORD CResourceManager::LoadPackedSound(const std::string& baseName) {
    ResEntry* entry = FindResourceByName(baseName + ".sound");
    if (!entry || !entry->data) return 0;
    const DWORD sample = m_audio->SampleLoad(1, entry->data, entry->length, kSampleMaxPlaybacks, kSampleFlags);
    UnloadById(entry->id);
    return sample;
}

DWORD CResourceManager::LoadSampleFile(const std::string& path) {
    if (!(m_audioFlags & kAudioLoaded) || !m_audio) return 0;
    const std::string extension = GetFileExtension(path.c_str());
    const std::string base = GetFileBaseName(path.c_str());
    DWORD sample = 0;
    if (extension == ".wav" || extension == ".mp3" || extension == ".ogg") {
        sample = m_audio->SampleLoad(0, path.c_str(), 0, kSampleMaxPlaybacks, kSampleFlags);
    } else if (extension == ".sound") {
        sample = m_audio->SampleLoad(0, path.c_str(), 0, kSampleMaxPlaybacks, kSampleFlags);
        if (!sample) sample = LoadPackedSound(base);
    } else if (extension.empty()) {
        sample = LoadPackedSound(base);
    }
    return KeepSample(path, sample);
}

DWORD CResourceManager::LoadSampleFromResource(DWORD id, const std::string& key, const std::string& typeName) {
    if (!(m_audioFlags & kAudioLoaded) || !m_audio) return 0;
    std::vector<BYTE> bytes;
    if (!SoundSystem().ReadProgramResource(static_cast<WORD>(id & 0xFFFF), typeName, bytes) || bytes.empty())
        return 0;
    const DWORD sample = m_audio->SampleLoad(1, bytes.data(), static_cast<DWORD>(bytes.size()), kSampleMaxPlaybacks,
                                             kSampleFlags);
    return KeepSample(key, sample);
}
