#include "engine/render/SoundManager.h"

#include "engine/resources/ResourceManager.h"
#include "engine/resources/SoundSystem.h"
#include "engine/resources/TestResourcePlatform.h"
#include "engine/resources/testing/FakeSoundSystem.h"
#include "tests/fixtures/PackWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

class SoundManagerTest : public ::testing::Test {
protected:
    SoundManagerTest() { SetSoundSystem(&system); }
    ~SoundManagerTest() override { SetSoundSystem(nullptr); }

    void Enable() {
        sound.EnableSamples();
        ASSERT_EQ(sound.SamplesEnabled(), 1);
        system.Take();
    }

    ResourcePlatformScope platform;
    FakeSystem system;
    CResourceManager resources;
    CSoundManager sound{&resources};
};

TEST_F(SoundManagerTest, WithoutSamplesEffectsGoThroughTheSystemSoundFunctions) {
    EXPECT_EQ(sound.SetSoundFolder("C:\\g\\sound\\common\\"), 19);
    sound.PlaySoundFile("click.wav");
    sound.PlayFile("D:\\x\\y.wav");
    sound.PlaySoundResource(0x10000 + 29010, "sound");
    EXPECT_EQ(system.Take(), (Calls{"sndPlaySound C:\\g\\sound\\common\\click.wav 131089", "sndPlaySound D:\\x\\y.wav 131089",
                                    "PlaySound 29010 262165"}));
}

// Each way the library can be missing leaves samples disabled, and effects on the system's
// functions; a library that cannot initialise is let go again.
TEST_F(SoundManagerTest, LibraryMissingUnloadableOrFailingToInitialiseFallsBack) {
    struct Case {
        const char* what;
        bool has, loads;
        BOOL init;
        Calls expected;
    };
    const std::string dll = GetProgramFolder() + "bass.dll";
    const Case cases[] = {
        {"no file", false, true, TRUE, {"exists bass.dll"}},
        {"not loadable", true, false, TRUE, {"exists bass.dll", "load " + dll}},
        {"no device", true, true, FALSE, {"exists bass.dll", "load " + dll, "Init -1 44100 0 window", "unloaded"}},
    };
    for (const Case& c : cases) {
        system.hasLibrary = c.has;
        system.loadable = c.loads;
        system.initResult = c.init;
        sound.EnableSamples();
        EXPECT_EQ(sound.SamplesEnabled(), 0) << c.what;
        EXPECT_EQ(resources.GetAudioLibrary(), nullptr) << c.what;
        EXPECT_EQ(system.Take(), c.expected) << c.what;
        sound.PlaySoundFile("a.wav");
        EXPECT_EQ(system.Take(), Calls{"sndPlaySound a.wav 131089"}) << c.what;
    }
}

TEST_F(SoundManagerTest, TheSameEffectTwiceLoadsOneSampleAndPlaysItTwice) {
    system.files["C:\\s\\click.wav"] = 7;
    Enable();
    sound.SetSoundFolder("C:\\s\\");
    sound.PlaySoundFile("click.wav");
    sound.PlaySoundFile("click.wav");
    EXPECT_EQ(system.Take(), (Calls{"LoadFile C:\\s\\click.wav 0 3 131072", "GetChannel 7 0", "ChannelPlay 1007 1",
                                    "GetChannel 7 0", "ChannelPlay 1007 1"}));
    EXPECT_EQ(resources.GetSampleCount(), 1);
    EXPECT_EQ(resources.FindSample("C:\\s\\click.wav"), 7u);
}

TEST_F(SoundManagerTest, TheOlderSetPlaysWithTheSampleVolume) {
    system.older = true;
    system.files["x.ogg"] = 5;
    Enable();
    sound.PlayFile("x.ogg");
    EXPECT_EQ(system.Take(), (Calls{"LoadFile x.ogg 0 3 131072", "PlayEx 5 0 -1 50 -101 -1"}));
}

// Which files load a sample, under which key, and what is tried for each extension.
TEST_F(SoundManagerTest, SampleKeysAndLoadingByExtension) {
    system.files = {{"a.wav", 1}, {"b.mp3", 2}, {"c.ogg", 3}, {"d.sound", 4}};
    Enable();
    struct Case {
        const char* path;
        DWORD sample;
        Calls calls;
    };
    const Case cases[] = {
        {"a.wav", 1, {"LoadFile a.wav 0 3 131072"}},
        {"b.mp3", 2, {"LoadFile b.mp3 0 3 131072"}},
        {"c.ogg", 3, {"LoadFile c.ogg 0 3 131072"}},
        {"d.sound", 4, {"LoadFile d.sound 0 3 131072"}},
        {"e.WAV", 0, {"LoadFile e.WAV 0 3 131072"}},  // the extension is compared in lower case
        {"f.mid", 0, {}},                             // no sample for other extensions
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sound.GetSample(c.path), c.sample) << c.path;
        EXPECT_EQ(system.Take(), c.calls) << c.path;
    }
    // A sample that did not load is not cached: the next play tries again.
    EXPECT_EQ(sound.GetSample("e.WAV"), 0u);
    EXPECT_EQ(system.Take(), Calls{"LoadFile e.WAV 0 3 131072"});
    EXPECT_EQ(resources.GetSampleCount(), 4);
    // Disabled samples give none, cached or not.
    sound.DisableSamples();
    EXPECT_EQ(sound.GetSample("a.wav"), 0u);
    EXPECT_EQ(sound.GetSystemSoundSample(29010, "sound"), 0u);
}

TEST_F(SoundManagerTest, ProgramResourceSoundsAreCachedUnderTheirOwnKey) {
    system.resources["29011 sound"] = {'h', 'o', 'v'};
    system.memories["hov"] = 9;
    Enable();
    sound.PlaySoundResource(29011, "sound");
    sound.PlaySoundResource(29011, "sound");
    EXPECT_EQ(system.Take(), (Calls{"LoadMemory hov 3 131072", "GetChannel 9 0", "ChannelPlay 1009 1",
                                    "GetChannel 9 0", "ChannelPlay 1009 1"}));
    EXPECT_EQ(SystemSoundKey(29011, "sound"), "系统音效29011sound.sound");
    EXPECT_EQ(resources.FindSample("系统音效29011sound.sound"), 9u);
    // A missing resource loads nothing and plays nothing.
    sound.PlaySoundResource(29012, "sound");
    EXPECT_EQ(system.Take(), Calls{});
}

TEST_F(SoundManagerTest, SoundResourcesPlayFromMemoryAndTheirBytesAreFreedAgain) {
    PackWriter pack;
    pack.Add("ding.sound", ".wav", {'d', 'i', 'n', 'g'});
    platform.files.Put("sounds.rqr", pack.Build());
    ASSERT_EQ(resources.LoadPack("sounds.rqr", 0, 0), 1);
    // A loose resource as well, whose reads can be counted.
    platform.files.Put("dong.wav", {'d', 'o', 'n', 'g'});
    ASSERT_NE(resources.RegisterFile("dong.wav", "dong", ".sound", 0, 0), 0u);
    system.memories = {{"ding", 11}, {"dong", 12}};
    Enable();
    // A ".sound" file that does not exist, then the resource of its base name.
    EXPECT_EQ(sound.GetSample("C:\\nowhere\\ding.sound"), 11u);
    // A name without extension goes to the resource only.
    EXPECT_EQ(sound.GetSample("dong"), 12u);
    EXPECT_EQ(system.Take(), (Calls{"LoadFile C:\\nowhere\\ding.sound 0 3 131072", "LoadMemory ding 3 131072",
                                    "LoadMemory dong 3 131072"}));
    EXPECT_EQ(platform.files.Opens("dong.wav"), 1);
    // The bytes were freed after the load: another key reads the file again.
    EXPECT_EQ(sound.GetSample("x\\dong"), 12u);
    EXPECT_EQ(platform.files.Opens("dong.wav"), 2);
    EXPECT_EQ(resources.GetSampleCount(), 3);
}

TEST_F(SoundManagerTest, MuteSilencesEffectsButNotMusic) {
    system.files["a.wav"] = 1;
    Enable();
    sound.SetMute(1);
    sound.PlayFile("a.wav");
    sound.PlaySoundFile("a.wav");
    sound.PlaySoundResource(29010, "sound");
    EXPECT_EQ(system.Take(), Calls{});
    sound.OpenMusicFile("m.mid");
    sound.PlayMusic();
    EXPECT_EQ(system.Take(), (Calls{"mci open m.mid /260", "mci status m.mid length /255", "mci play m.mid /260"}));
}

TEST_F(SoundManagerTest, MusicCommandStrings) {
    sound.SetSoundFolder("C:\\Program Files\\g\\sound\\common\\");
    system.shortPaths["C:\\Program Files\\g\\sound\\common\\default.mid"] = "C:\\PROGRA~1\\g\\sound\\common\\default.mid";
    const std::string p = "C:\\PROGRA~1\\g\\sound\\common\\default.mid";
    sound.PlayMusic();  // nothing is open yet
    sound.OpenMusicFile("default.mid");
    sound.OpenMusic();  // already open: nothing
    sound.PlayMusic();
    sound.RewindMusic();
    sound.OpenMusicFile("default.mid");  // closes the open music first
    sound.CloseMusic();
    sound.CloseMusic();
    EXPECT_EQ(system.Take(), (Calls{"mci open " + p + " /260", "mci status " + p + " length /255",
                                    "mci play " + p + " /260", "mci seek " + p + " to start /260",
                                    "mci close " + p + " /260", "mci open " + p + " /260",
                                    "mci status " + p + " length /255", "mci close " + p + " /260"}));
    EXPECT_EQ(sound.IsMusicOpen(), 0);
    // Without a short name the path keeps its blank, and is quoted so that it stays one name.
    sound.OpenMusicFile("other.mid");
    EXPECT_EQ(system.Take()[0], "mci open \"C:\\Program Files\\g\\sound\\common\\other.mid\" /260");
}

TEST_F(SoundManagerTest, ThePollRestartsStoppedMusicEveryIntervalPlusOneCalls) {
    system.replies["status m.mid mode"] = "stopped";
    sound.PollMusicLoop();  // not playing: nothing
    sound.OpenMusicFile("m.mid");
    sound.PlayMusic();
    system.Take();
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < 100; ++i) sound.PollMusicLoop();
        EXPECT_EQ(system.Take(), Calls{}) << round;
        sound.PollMusicLoop();
        EXPECT_EQ(system.Take(), (Calls{"mci status m.mid mode /260", "mci seek m.mid to start /260", "mci play m.mid /260"}))
            << round;
        EXPECT_EQ(sound.IsMusicPlaying(), 1);
    }
    // Music that still plays is left alone; closed music is not polled.
    system.replies["status m.mid mode"] = "playing";
    for (int i = 0; i < 101; ++i) sound.PollMusicLoop();
    EXPECT_EQ(system.Take(), Calls{"mci status m.mid mode /260"});
    sound.CloseMusic();
    system.Take();
    for (int i = 0; i < 300; ++i) sound.PollMusicLoop();
    EXPECT_EQ(system.Take(), Calls{});
}

TEST_F(SoundManagerTest, PollIntervalsZeroAndOne) {
    for (int interval : {0, 1}) {
        sound.SetPollInterval(interval);
        sound.OpenMusicFile("m.mid");
        sound.PlayMusic();
        system.Take();
        int asked = 0;
        for (int i = 0; i < 6; ++i) {
            sound.PollMusicLoop();
            asked += static_cast<int>(system.Take().size());
        }
        EXPECT_EQ(asked, 6 / (interval + 1)) << interval;
        sound.CloseMusic();
    }
}

TEST_F(SoundManagerTest, TheFullReleaseUnloadsTheLibraryAndForgetsItsSamples) {
    system.files["a.wav"] = 1;
    resources.AddRef();
    Enable();
    sound.GetSample("a.wav");
    system.Take();
    resources.ReleaseResources();
    EXPECT_EQ(system.Take(), (Calls{"Stop", "Free", "unloaded"}));
    EXPECT_EQ(resources.GetSampleCount(), 0);
    EXPECT_EQ(resources.FindSample("a.wav"), 0u);
    EXPECT_EQ(resources.GetAudioLibrary(), nullptr);
}

#ifndef _WIN32
// Off Windows the file system tells case apart: each name of the sound folder is matched to its
// spelling on disk (Windows file systems ignore case, and the folder is kept as given there).
TEST(SoundFolder, NamesAreMatchedToTheDiskIgnoringCase) {
    namespace fs = std::filesystem;
    const fs::path root = fs::path(::testing::TempDir()) / "sound_folder_case";
    fs::remove_all(root);
    fs::create_directories(root / "sound" / "common");
    fs::create_directories(root / "sound" / "Mixed");
    const std::string base = root.string();
    CResourceManager resources;
    CSoundManager sound{&resources};
    const struct {
        std::string given, kept;
    } cases[] = {
        {base + "\\sound\\Common\\", base + "\\sound\\common\\"},
        {base + "/SOUND/common/", base + "/sound/common/"},
        {base + "\\sound\\mixed\\", base + "\\sound\\Mixed\\"},
        {base + "\\sound\\common\\", base + "\\sound\\common\\"},
        {base + "\\Sound\\Missing\\", base + "\\sound\\Missing\\"},  // not on disk: as given
        {base + "\\Sound\\音效\\", base + "\\sound\\音效\\"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sound.SetSoundFolder(c.given), static_cast<int>(c.given.size()) + 1);
        EXPECT_EQ(sound.GetSoundFolder(), c.kept) << c.given;
    }
    fs::remove_all(root);
}
#endif

} // namespace
