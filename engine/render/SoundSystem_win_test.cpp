// Under Wine: the sound manager finds our audio library beside the program, resolves its
// function set and plays through it on the output device the Wine tests have; without a device
// (the SoundSystemWithoutDevice tests, run with none) it falls back cleanly.
#include "engine/render/SoundManager.h"

#include "engine/base/EngineFiles.h"
#include "engine/resources/ResourceManager.h"
#include "engine/resources/SoundSystem.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// A temporary 16-bit mono PCM WAV file of a tenth of a second, removed at the end.
class TempWave {
public:
    TempWave() {
        char folder[MAX_PATH];
        if (!GetTempPathA(MAX_PATH, folder)) return;
        const std::string name = folder + std::string("lc_sound_") + std::to_string(GetCurrentProcessId()) + ".wav";
        const std::uint32_t frames = 2205, data = frames * 2;
        std::vector<std::uint8_t> w = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ',
                                       16, 0, 0, 0, 1, 0, 1, 0, 0x22, 0x56, 0, 0, 0x44, 0xAC, 0, 0, 2, 0, 16, 0,
                                       'd', 'a', 't', 'a'};
        for (int i = 0; i < 4; ++i) w.push_back(static_cast<std::uint8_t>(data >> (8 * i)));
        for (std::uint32_t i = 0; i < frames; ++i) {
            w.push_back(static_cast<std::uint8_t>(i * 37));
            w.push_back(static_cast<std::uint8_t>(i % 64));
        }
        const std::uint32_t riff = static_cast<std::uint32_t>(w.size() - 8);
        for (int i = 0; i < 4; ++i) w[4 + i] = static_cast<std::uint8_t>(riff >> (8 * i));
        HANDLE f = CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        if (f == INVALID_HANDLE_VALUE) return;
        DWORD written = 0;
        const bool ok = WriteFile(f, w.data(), static_cast<DWORD>(w.size()), &written, nullptr) && written == w.size();
        CloseHandle(f);
        if (ok) m_path = name;
    }
    ~TempWave() {
        if (!m_path.empty()) DeleteFileA(m_path.c_str());
    }
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

TEST(SoundSystemUnderWine, TheAudioLibraryBesideTheProgramPlaysSamples) {
    ASSERT_TRUE(SystemSoundSystem().ProgramFileExists("bass.dll"));
    std::unique_ptr<IAudioLibrary> library = SystemSoundSystem().LoadAudioLibrary(GetProgramFolder() + "bass.dll");
    ASSERT_NE(library, nullptr);
    EXPECT_FALSE(library->UsesOlderSet());
    library.reset();

    const TempWave wave;
    ASSERT_FALSE(wave.Path().empty());
    CResourceManager resources;
    CSoundManager sound(&resources);
    sound.EnableSamples();
    ASSERT_TRUE(sound.SamplesEnabled()) << "the audio library did not initialise on the output device";
    ASSERT_NE(resources.GetAudioLibrary(), nullptr);
    EXPECT_EQ(sound.GetSample(GetProgramFolder() + "missing.wav"), 0u);
    sound.PlayFile(GetProgramFolder() + "missing.wav");

    // The effect loads into the library once and plays from the cache after that.
    const int before = resources.GetSampleCount();
    sound.PlayFile(wave.Path());
    EXPECT_EQ(resources.GetSampleCount(), before + 1);
    const DWORD sample = sound.GetSample(wave.Path());
    EXPECT_NE(sample, 0u);
    sound.PlayFile(wave.Path());
    EXPECT_EQ(sound.GetSample(wave.Path()), sample);
    EXPECT_EQ(resources.GetSampleCount(), before + 1);

    resources.UnloadBass();
    EXPECT_EQ(resources.GetSampleCount(), 0);
    EXPECT_EQ(resources.GetAudioLibrary(), nullptr);
}

TEST(SoundSystemWithoutDevice, TheSoundManagerFallsBack) {
    const TempWave wave;
    CResourceManager resources;
    CSoundManager sound(&resources);
    sound.EnableSamples();
    EXPECT_FALSE(sound.SamplesEnabled());
    EXPECT_EQ(resources.GetAudioLibrary(), nullptr);
    EXPECT_EQ(sound.GetSample(wave.Path()), 0u);
    // Effects go to the system's sound functions, which have no device either, and return.
    sound.PlayFile(wave.Path());
    sound.PlayFile(GetProgramFolder() + "missing.wav");
    EXPECT_EQ(resources.GetSampleCount(), 0);
}

} // namespace
