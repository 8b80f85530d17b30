// Under Wine: the sound manager finds our audio library beside the program, resolves its
// function set and either plays through it or, without an audio device, falls back cleanly.
#include "engine/render/SoundManager.h"

#include "engine/base/EngineFiles.h"
#include "engine/resources/ResourceManager.h"
#include "engine/resources/SoundSystem.h"

#include <gtest/gtest.h>

namespace {

TEST(SoundSystemUnderWine, TheAudioLibraryBesideTheProgramLoadsOrFallsBack) {
    ASSERT_TRUE(SystemSoundSystem().ProgramFileExists("bass.dll"));
    std::unique_ptr<IAudioLibrary> library = SystemSoundSystem().LoadAudioLibrary(GetProgramFolder() + "bass.dll");
    ASSERT_NE(library, nullptr);
    EXPECT_FALSE(library->UsesOlderSet());
    library.reset();

    CResourceManager resources;
    CSoundManager sound(&resources);
    sound.EnableSamples();
    if (sound.SamplesEnabled()) {
        ASSERT_NE(resources.GetAudioLibrary(), nullptr);
        EXPECT_EQ(sound.GetSample(GetProgramFolder() + "missing.wav"), 0u);
    } else {
        EXPECT_EQ(resources.GetAudioLibrary(), nullptr);
    }
    // Either way an effect that does not exist plays nothing and returns.
    sound.PlayFile(GetProgramFolder() + "missing.wav");
    resources.UnloadBass();
    EXPECT_EQ(resources.GetSampleCount(), 0);
}

} // namespace
