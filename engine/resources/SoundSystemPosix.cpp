// Without Windows there is no audio library, no system sound and no MCI: effects and music go
// nowhere (the host builds run the portable logic under test doubles).
#ifndef _WIN32
#include "engine/resources/SoundSystem.h"

namespace {

class CSilentSoundSystem : public ISoundSystem {
public:
    bool ProgramFileExists(const std::string&) override { return false; }
    std::unique_ptr<IAudioLibrary> LoadAudioLibrary(const std::string&) override { return nullptr; }
    void* MainWindow() override { return nullptr; }
    void PlaySoundFile(const std::string&, DWORD) override {}
    void PlaySoundResource(WORD, DWORD) override {}
    bool ReadProgramResource(WORD, const std::string&, std::vector<BYTE>&) override { return false; }
    void SendMci(const std::string&, std::string& reply, int) override { reply.clear(); }
    std::string ShortPathName(const std::string& path) override { return path; }
};

} // namespace

ISoundSystem& SystemSoundSystem() {
    static CSilentSoundSystem system;
    return system;
}
#endif
