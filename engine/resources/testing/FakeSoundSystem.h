// A recording sound system for tests: the audio library as a recorder that hands out the
// samples it was given for files and memory blocks, and every system call written down.
#pragma once

#include "engine/resources/SoundSystem.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

using Calls = std::vector<std::string>;

// The audio library as a recorder: samples are handed out for the files and memory blocks it
// was given, and every call is written down.
class FakeAudio : public IAudioLibrary {
public:
    FakeAudio(Calls& calls, bool older, BOOL initResult) : m_calls(calls), m_older(older), m_init(initResult) {}
    ~FakeAudio() override { m_calls.push_back("unloaded"); }

    std::map<std::string, DWORD> files;     // path -> sample
    std::map<std::string, DWORD> memories;  // bytes -> sample

    bool UsesOlderSet() const override { return m_older; }
    BOOL Init(int device, DWORD frequency, DWORD flags, void* window) override {
        Log("Init " + std::to_string(device) + " " + std::to_string(frequency) + " " + std::to_string(flags) +
            (window == kWindow ? " window" : " ?"));
        return m_init;
    }
    BOOL Start() override { return Log("Start"), TRUE; }
    DWORD SampleLoad(BOOL memory, const void* source, DWORD length, DWORD max, DWORD flags) override {
        const std::string tail = " " + std::to_string(max) + " " + std::to_string(flags);
        if (!memory) {
            const std::string path = static_cast<const char*>(source);
            Log("LoadFile " + path + " " + std::to_string(length) + tail);
            return files.count(path) ? files[path] : 0;
        }
        const std::string bytes(static_cast<const char*>(source), length);
        Log("LoadMemory " + bytes + tail);
        return memories.count(bytes) ? memories[bytes] : 0;
    }
    DWORD SamplePlayEx(DWORD sample, DWORD start, int frequency, int volume, int pan, int loop) override {
        Log("PlayEx " + std::to_string(sample) + " " + std::to_string(start) + " " + std::to_string(frequency) + " " +
            std::to_string(volume) + " " + std::to_string(pan) + " " + std::to_string(loop));
        return 1;
    }
    DWORD SampleGetChannel(DWORD sample, BOOL onlyNew) override {
        Log("GetChannel " + std::to_string(sample) + " " + std::to_string(onlyNew));
        return sample + 1000;
    }
    BOOL ChannelPlay(DWORD channel, BOOL restart) override {
        Log("ChannelPlay " + std::to_string(channel) + " " + std::to_string(restart));
        return TRUE;
    }
    BOOL Stop() override { return Log("Stop"), TRUE; }
    BOOL Free() override { return Log("Free"), TRUE; }

    static inline void* const kWindow = reinterpret_cast<void*>(0x1234);

private:
    void Log(const std::string& call) { m_calls.push_back(call); }
    Calls& m_calls;
    bool m_older;
    BOOL m_init;
};

class FakeSystem : public ISoundSystem {
public:
    Calls calls;
    bool hasLibrary = true;   // bass.dll lies in the program folder
    bool loadable = true;     // and loads
    bool older = false;
    BOOL initResult = TRUE;
    std::map<std::string, std::string> replies;    // MCI command -> reply
    std::map<std::string, std::string> shortPaths;
    std::map<std::string, std::vector<BYTE>> resources;  // "id type" -> bytes
    FakeAudio* audio = nullptr;  // owned by the resource manager once loaded
    std::map<std::string, DWORD> files, memories;

    bool ProgramFileExists(const std::string& name) override {
        calls.push_back("exists " + name);
        return hasLibrary;
    }
    std::unique_ptr<IAudioLibrary> LoadAudioLibrary(const std::string& path) override {
        calls.push_back("load " + path);
        if (!loadable) return nullptr;
        auto library = std::make_unique<FakeAudio>(calls, older, initResult);
        library->files = files;
        library->memories = memories;
        audio = library.get();
        return library;
    }
    void* MainWindow() override { return FakeAudio::kWindow; }
    void PlaySoundFile(const std::string& path, DWORD flags) override {
        calls.push_back("sndPlaySound " + path + " " + std::to_string(flags));
    }
    void PlaySoundResource(WORD id, DWORD flags) override {
        calls.push_back("PlaySound " + std::to_string(id) + " " + std::to_string(flags));
    }
    bool ReadProgramResource(WORD id, const std::string& type, std::vector<BYTE>& bytes) override {
        auto it = resources.find(std::to_string(id) + " " + type);
        if (it == resources.end()) return false;
        bytes = it->second;
        return true;
    }
    void SendMci(const std::string& command, std::string& reply, int replyLength) override {
        calls.push_back("mci " + command + " /" + std::to_string(replyLength));
        reply = replies.count(command) ? replies[command] : "";
    }
    std::string ShortPathName(const std::string& path) override {
        return shortPaths.count(path) ? shortPaths[path] : path;
    }
    // The calls since the last look, and forgets them.
    Calls Take() {
        Calls out;
        out.swap(calls);
        return out;
    }
};

// Installs the system for its lifetime.
class FakeSoundSystemScope {
public:
    FakeSoundSystemScope() { SetSoundSystem(&system); }
    ~FakeSoundSystemScope() { SetSoundSystem(nullptr); }
    FakeSystem system;
};
