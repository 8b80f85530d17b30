// Without Windows there is no audio library, no system sound and no MCI: effects and music go
// nowhere (the host builds run the portable logic under test doubles).
#ifndef _WIN32
#include "engine/resources/SoundSystem.h"

#include "engine/resources/ResourcePlatform.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstring>

namespace {

bool IsAscii(const std::string& text) {
    for (unsigned char c : text)
        if (c >= 0x80) return false;
    return true;
}

bool Exists(const std::string& path) {
    struct stat info;
    return stat(NativeFilePath(path).c_str(), &info) == 0;
}

// The entry of the folder whose ASCII name equals the name but for case; empty when none.
std::string FindIgnoringCase(const std::string& folder, const std::string& name) {
    DIR* dir = opendir(folder.empty() ? "." : NativeFilePath(folder).c_str());
    if (!dir) return std::string();
    std::string found;
    while (dirent* entry = readdir(dir)) {
        if (strcasecmp(entry->d_name, name.c_str()) == 0) {
            found = entry->d_name;
            break;
        }
    }
    closedir(dir);
    return found;
}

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

    std::string MatchFolderCase(const std::string& folder) override {
        std::string matched;
        std::string name;
        auto take = [&] {
            if (name.empty()) return;
            std::string onDisk;
            if (!Exists(matched + name) && IsAscii(name)) onDisk = FindIgnoringCase(matched, name);
            matched += onDisk.empty() ? name : onDisk;
            name.clear();
        };
        for (std::size_t i = 0; i < folder.size(); ++i) {
            const unsigned char c = static_cast<unsigned char>(folder[i]);
            if (c == '\\' || c == '/') {
                take();
                matched += folder[i];
            } else if (c >= 0x81 && i + 1 < folder.size()) {
                // A two-byte character: its trail byte may be 0x5C, which is no separator.
                name += folder[i];
                name += folder[++i];
            } else {
                name += folder[i];
            }
        }
        take();
        return matched;
    }
};

} // namespace

ISoundSystem& SystemSoundSystem() {
    static CSilentSoundSystem system;
    return system;
}
#endif
