#include <windows.h>
#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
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
using LengthFn = std::uint64_t(WINAPI*)(DWORD, DWORD);

constexpr DWORD kOverPosition = 0x20000;
constexpr DWORD kWaveRate = 22050;

// A 16-bit mono PCM WAV of `frames` frames at 22050 Hz.
std::vector<std::uint8_t> TinyWave(std::uint32_t frames = kWaveRate) {
    std::vector<std::uint8_t> w = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16, 0, 0, 0,
                                   1, 0, 1, 0, 0x22, 0x56, 0, 0, 0x44, 0xAC, 0, 0, 2, 0, 16, 0, 'd', 'a', 't', 'a'};
    for (int i = 0; i < 4; ++i) w.push_back(static_cast<std::uint8_t>((frames * 2) >> (8 * i)));
    for (std::uint32_t i = 0; i < frames; ++i) {
        const std::int16_t v = static_cast<std::int16_t>((i % 50) * 400 - 10000);
        w.push_back(static_cast<std::uint8_t>(v));
        w.push_back(static_cast<std::uint8_t>(v >> 8));
    }
    const std::uint32_t riff = static_cast<std::uint32_t>(w.size() - 8);
    for (int i = 0; i < 4; ++i) w[4 + i] = static_cast<std::uint8_t>(riff >> (8 * i));
    return w;
}

// The ids of the process's threads.
std::set<DWORD> ProcessThreads() {
    std::set<DWORD> threads;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return threads;
    THREADENTRY32 entry = {};
    entry.dwSize = sizeof entry;
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry))
        if (entry.th32OwnerProcessID == GetCurrentProcessId()) threads.insert(entry.th32ThreadID);
    CloseHandle(snapshot);
    return threads;
}

// How many of `threads` still run after up to `limitMs` (Wine ends some of its own a little
// after the device closes).
std::size_t StillRunning(const std::set<DWORD>& threads, DWORD limitMs) {
    const DWORD start = GetTickCount();
    for (;;) {
        const std::set<DWORD> now = ProcessThreads();
        std::size_t running = 0;
        for (DWORD id : threads) running += now.count(id);
        if (running == 0 || GetTickCount() - start > limitMs) return running;
        Sleep(10);
    }
}

class AudioLibrary : public ::testing::Test {
protected:
    void SetUp() override {
        module = LoadLibraryA(LC_AUDIO_DLL);
        ASSERT_NE(module, nullptr) << GetLastError();
    }
    void TearDown() override {
        if (!module) return;
        Get<BoolFn>("BASS_Free")();  // the output thread must be gone before the library unloads
        FreeLibrary(module);
    }
    template <class F>
    F Get(const char* name) {
        return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
    }
    BOOL Init() { return Get<InitFn>("BASS_Init")(-1, 44100, 0, nullptr, nullptr); }
    DWORD LoadMemory(const std::vector<std::uint8_t>& bytes, DWORD max, DWORD flags = kOverPosition) {
        return Get<LoadFn>("BASS_SampleLoad")(TRUE, bytes.data(), 0, static_cast<DWORD>(bytes.size()), max, flags);
    }
    DWORD Channel(DWORD sample) { return Get<GetChannelFn>("BASS_SampleGetChannel")(sample, FALSE); }
    BOOL Play(DWORD channel) { return Get<PlayFn>("BASS_ChannelPlay")(channel, TRUE); }
    DWORD Active(DWORD channel) { return Get<ActiveFn>("BASS_ChannelIsActive")(channel); }
    // Polls until the playback has stopped or `limitMs` has passed; whether it stopped.
    bool StopsWithin(DWORD channel, DWORD limitMs) {
        const DWORD start = GetTickCount();
        while (Active(channel) != 0) {
            if (GetTickCount() - start > limitMs) return false;
            Sleep(5);
        }
        return true;
    }
    HMODULE module = nullptr;
};

// The tests below need an output device (the Wine tests get one that plays into nothing); the
// ones of AudioLibraryWithoutDevice run with none.
using AudioLibraryWithoutDevice = AudioLibrary;

// How long past its length a playback may take to end: the output's queue and the polling.
constexpr DWORD kEndSlackMs = 3000;

TEST_F(AudioLibrary, ExportsTheNewerSetByName) {
    for (const char* name : kExports) EXPECT_NE(GetProcAddress(module, name), nullptr) << name;
    // Without the older set's play call the sound manager takes the newer set.
    EXPECT_EQ(GetProcAddress(module, "BASS_SamplePlayEx"), nullptr);
    EXPECT_EQ(Get<VersionFn>("BASS_GetVersion")(), 0x02040000u);
}

TEST_F(AudioLibrary, PlaysSamplesFromFileAndMemoryToTheirEnd) {
    ASSERT_TRUE(Init()) << "no output device";
    EXPECT_FALSE(Init()) << "initialised twice";

    const std::vector<std::uint8_t> wave = TinyWave(kWaveRate / 5);  // 0.2 s
    char folder[MAX_PATH], path[MAX_PATH];
    ASSERT_NE(GetTempPathA(MAX_PATH, folder), 0u);
    ASSERT_NE(GetTempFileNameA(folder, "lcw", 0, path), 0u);
    HANDLE f = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(f, wave.data(), static_cast<DWORD>(wave.size()), &written, nullptr);
    CloseHandle(f);
    const DWORD fromFile = Get<LoadFn>("BASS_SampleLoad")(FALSE, path, 0, 0, 3, kOverPosition);
    DeleteFileA(path);
    const DWORD fromMemory = LoadMemory(wave, 3);
    ASSERT_NE(fromFile, 0u);
    ASSERT_NE(fromMemory, 0u);
    EXPECT_NE(fromFile, fromMemory);
    const std::vector<std::uint8_t> broken(wave.begin(), wave.begin() + 60);
    EXPECT_EQ(LoadMemory(broken, 3), 0u);

    // 0.2 s at 22050 Hz mono is 8820 frames at 44100 Hz, 4 bytes each.
    const DWORD first = Channel(fromFile);
    ASSERT_NE(first, 0u);
    EXPECT_EQ(Get<LengthFn>("BASS_ChannelGetLength")(first, 0), 8820u * 4);

    // Before the output starts nothing moves on: the playback waits well past its length.
    ASSERT_TRUE(Play(first));
    Sleep(600);
    EXPECT_EQ(Active(first), 1u) << "played while the output was stopped";

    // Started, the device takes the mix and the playbacks end by themselves.
    ASSERT_TRUE(Get<BoolFn>("BASS_Start")());
    const DWORD second = Channel(fromMemory);
    ASSERT_NE(second, 0u);
    ASSERT_TRUE(Play(second));
    EXPECT_TRUE(StopsWithin(first, 200 + kEndSlackMs)) << "the sample from the file did not end";
    EXPECT_TRUE(StopsWithin(second, 200 + kEndSlackMs)) << "the sample from memory did not end";

    // Stopping the output holds a playback again until the next start.
    const DWORD third = Channel(fromMemory);
    ASSERT_TRUE(Get<BoolFn>("BASS_Stop")());
    ASSERT_TRUE(Play(third));
    Sleep(600);
    EXPECT_EQ(Active(third), 1u) << "played while the output was stopped";
    ASSERT_TRUE(Get<BoolFn>("BASS_Start")());
    EXPECT_TRUE(StopsWithin(third, 200 + kEndSlackMs));

    EXPECT_TRUE(Get<BoolFn>("BASS_Free")());
    EXPECT_EQ(Channel(fromMemory), 0u);
}

TEST_F(AudioLibrary, PlaybacksBeyondTheMaximumTakeOverTheLongestPlaying) {
    ASSERT_TRUE(Init()) << "no output device";
    ASSERT_TRUE(Get<BoolFn>("BASS_Start")());
    const std::vector<std::uint8_t> wave = TinyWave(kWaveRate * 20);  // longer than the test
    const DWORD sample = LoadMemory(wave, 2);
    const DWORD limited = LoadMemory(wave, 1, 0);
    ASSERT_NE(sample, 0u);
    ASSERT_NE(limited, 0u);

    const DWORD first = Channel(sample);
    ASSERT_TRUE(Play(first));
    const DWORD second = Channel(sample);
    ASSERT_NE(second, first);
    ASSERT_TRUE(Play(second));
    EXPECT_EQ(Active(first), 1u);
    EXPECT_EQ(Active(second), 1u);

    // Both busy: the third playback is the first one, stopped and played again from the start.
    const DWORD third = Channel(sample);
    EXPECT_EQ(third, first);
    EXPECT_EQ(Active(first), 0u);
    EXPECT_EQ(Active(second), 1u);
    ASSERT_TRUE(Play(third));
    // Now the second one has played longest.
    EXPECT_EQ(Channel(sample), second);

    // Without the flag a busy sample gives no playback.
    const DWORD only = Channel(limited);
    ASSERT_TRUE(Play(only));
    EXPECT_EQ(Channel(limited), 0u);
    EXPECT_EQ(Active(only), 1u);

    ASSERT_TRUE(Get<BoolFn>("BASS_Free")());
    EXPECT_EQ(Active(third), 0u);
    EXPECT_EQ(Active(only), 0u);
}

TEST_F(AudioLibrary, FreeReleasesEverything) {
    const std::vector<std::uint8_t> wave = TinyWave(kWaveRate * 20);
    // The first opening of the device starts a thread of Wine's that lasts: look after it.
    ASSERT_TRUE(Init()) << "no output device";
    ASSERT_TRUE(Get<BoolFn>("BASS_Free")());
    for (int round = 0; round < 2; ++round) {
        const std::set<DWORD> before = ProcessThreads();
        ASSERT_FALSE(before.empty());
        ASSERT_TRUE(Init());
        ASSERT_TRUE(Get<BoolFn>("BASS_Start")());
        const DWORD sample = LoadMemory(wave, 3);
        ASSERT_NE(sample, 0u);
        const DWORD channel = Channel(sample);
        ASSERT_TRUE(Play(channel));
        std::set<DWORD> started;
        for (DWORD id : ProcessThreads())
            if (!before.count(id)) started.insert(id);
        EXPECT_FALSE(started.empty()) << "no output thread";
        ASSERT_TRUE(Get<BoolFn>("BASS_Free")()) << "round " << round;
        EXPECT_EQ(StillRunning(started, 3000), 0u) << "threads left, round " << round;
        EXPECT_EQ(Active(channel), 0u);
        EXPECT_EQ(Channel(sample), 0u);
        EXPECT_FALSE(Get<BoolFn>("BASS_Start")());
        EXPECT_FALSE(Get<BoolFn>("BASS_Free")());
        EXPECT_EQ(LoadMemory(wave, 3), 0u);
    }
}

// Without a device (as on a display with no sound) the initialisation fails and nothing loads.
TEST_F(AudioLibraryWithoutDevice, InitialisationFailsAndNothingLoads) {
    const std::vector<std::uint8_t> wave = TinyWave();
    EXPECT_FALSE(Init());
    EXPECT_EQ(LoadMemory(wave, 3), 0u);
    EXPECT_FALSE(Get<BoolFn>("BASS_Start")());
    EXPECT_FALSE(Get<BoolFn>("BASS_Stop")());
    EXPECT_FALSE(Get<BoolFn>("BASS_Free")());
}

TEST_F(AudioLibrary, UnusedCallsFail) {
    using StreamFn = DWORD(WINAPI*)(BOOL, const void*, std::uint64_t, std::uint64_t, DWORD);
    EXPECT_EQ(Get<StreamFn>("BASS_StreamCreateFile")(FALSE, "x.mp3", 0, 0, 0), 0u);
}

} // namespace
