#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// The entry points the sound manager resolves by name.
const char* const kExports[] = {
    "BASS_GetVersion", "BASS_Init", "BASS_SampleGetChannel", "BASS_StreamCreateFile", "BASS_StreamFree",
    "BASS_ChannelGetInfo", "BASS_ChannelFlags", "BASS_ChannelSetAttribute", "BASS_ChannelGetAttribute",
    "BASS_ChannelIsSliding", "BASS_ChannelGetData", "BASS_ChannelPlay", "BASS_ChannelPause", "BASS_ChannelStop",
    "BASS_ChannelIsActive", "BASS_ChannelGetLength", "BASS_ChannelGetPosition", "BASS_ChannelSetPosition",
    "BASS_ChannelSeconds2Bytes", "BASS_ChannelBytes2Seconds", "BASS_Start", "BASS_SampleLoad", "BASS_SampleFree",
    "BASS_Stop", "BASS_Free"};

using InitFn = BOOL(WINAPI*)(int, DWORD, DWORD, HWND, const void*);
using BoolFn = BOOL(WINAPI*)();
using VersionFn = DWORD(WINAPI*)();
using LoadFn = DWORD(WINAPI*)(BOOL, const void*, std::uint64_t, DWORD, DWORD, DWORD);
using GetChannelFn = DWORD(WINAPI*)(DWORD, BOOL);
using PlayFn = BOOL(WINAPI*)(DWORD, BOOL);
using ActiveFn = DWORD(WINAPI*)(DWORD);

std::vector<std::uint8_t> TinyWave() {
    std::vector<std::uint8_t> w = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16, 0, 0, 0,
                                   1, 0, 1, 0, 0x22, 0x56, 0, 0, 0x44, 0xAC, 0, 0, 2, 0, 16, 0, 'd', 'a', 't', 'a'};
    const std::uint32_t samples = 22050;  // one second
    for (int i = 0; i < 4; ++i) w.push_back(static_cast<std::uint8_t>((samples * 2) >> (8 * i)));
    for (std::uint32_t i = 0; i < samples; ++i) {
        const std::int16_t v = static_cast<std::int16_t>((i % 50) * 400 - 10000);
        w.push_back(static_cast<std::uint8_t>(v));
        w.push_back(static_cast<std::uint8_t>(v >> 8));
    }
    const std::uint32_t riff = static_cast<std::uint32_t>(w.size() - 8);
    for (int i = 0; i < 4; ++i) w[4 + i] = static_cast<std::uint8_t>(riff >> (8 * i));
    return w;
}

class AudioLibrary : public ::testing::Test {
protected:
    void SetUp() override {
        module = LoadLibraryA(LC_AUDIO_DLL);
        ASSERT_NE(module, nullptr) << GetLastError();
    }
    void TearDown() override {
        if (module) FreeLibrary(module);
    }
    template <class F>
    F Get(const char* name) {
        return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
    }
    HMODULE module = nullptr;
};

TEST_F(AudioLibrary, ExportsTheNewerSetByName) {
    for (const char* name : kExports) EXPECT_NE(GetProcAddress(module, name), nullptr) << name;
    // Without the older set's play call the sound manager takes the newer set.
    EXPECT_EQ(GetProcAddress(module, "BASS_SamplePlayEx"), nullptr);
    EXPECT_EQ(Get<VersionFn>("BASS_GetVersion")(), 0x02040000u);
}

// With an output device the samples play; without one (as under a virtual display) the
// initialisation fails and nothing loads.
TEST_F(AudioLibrary, InitialisesOrFailsCleanly) {
    const auto init = Get<InitFn>("BASS_Init");
    const auto load = Get<LoadFn>("BASS_SampleLoad");
    const std::vector<std::uint8_t> wave = TinyWave();
    const BOOL ready = init(-1, 44100, 0, nullptr, nullptr);
    if (!ready) {
        EXPECT_EQ(load(TRUE, wave.data(), 0, static_cast<DWORD>(wave.size()), 3, 0x20000), 0u);
        EXPECT_FALSE(Get<BoolFn>("BASS_Start")());
        EXPECT_FALSE(Get<BoolFn>("BASS_Free")());
        return;
    }
    EXPECT_FALSE(init(-1, 44100, 0, nullptr, nullptr)) << "initialised twice";
    EXPECT_TRUE(Get<BoolFn>("BASS_Start")());
    const DWORD sample = load(TRUE, wave.data(), 0, static_cast<DWORD>(wave.size()), 3, 0x20000);
    ASSERT_NE(sample, 0u);
    std::vector<std::uint8_t> broken(wave.begin(), wave.begin() + 60);
    EXPECT_EQ(load(TRUE, broken.data(), 0, static_cast<DWORD>(broken.size()), 3, 0x20000), 0u);
    const DWORD channel = Get<GetChannelFn>("BASS_SampleGetChannel")(sample, FALSE);
    ASSERT_NE(channel, 0u);
    EXPECT_TRUE(Get<PlayFn>("BASS_ChannelPlay")(channel, TRUE));
    EXPECT_EQ(Get<ActiveFn>("BASS_ChannelIsActive")(channel), 1u);
    EXPECT_TRUE(Get<BoolFn>("BASS_Stop")());
    EXPECT_TRUE(Get<BoolFn>("BASS_Free")());
    EXPECT_EQ(Get<GetChannelFn>("BASS_SampleGetChannel")(sample, FALSE), 0u);
}

TEST_F(AudioLibrary, UnusedCallsFail) {
    using StreamFn = DWORD(WINAPI*)(BOOL, const void*, std::uint64_t, std::uint64_t, DWORD);
    EXPECT_EQ(Get<StreamFn>("BASS_StreamCreateFile")(FALSE, "x.mp3", 0, 0, 0), 0u);
}

} // namespace
