// Test doubles of the resource manager's system services: files in memory, recorded message
// boxes and process ends, and numbered cursors. Tests only.
#pragma once

#include "engine/base/EnginePlatform.h"
#include "engine/base/EngineFiles.h"
#include "engine/resources/ResourcePlatform.h"
#include "utility/base/Log.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

// Files are found by their path with slashes turned into backslashes, so "a/b" and "a\b" are one
// file. Case still matters.
class MemoryFiles : public IResourceFiles {
public:
    // Replacing an existing path assigns to the same vector, so a File already open on it reads
    // the new bytes and size.
    void Put(const std::string& path, std::vector<BYTE> bytes) { m_files[Key(path)] = std::move(bytes); }
    // Files opened on this path must be destroyed first, because they refer to the vector erased
    // here.
    void Remove(const std::string& path) { m_files.erase(Key(path)); }
    std::unique_ptr<IResourceFile> Open(const std::string& path) override {
        auto it = m_files.find(Key(path));
        // Counted before the result is known, so failed attempts to open a missing file are
        // included.
        ++m_opens[Key(path)];
        if (it == m_files.end()) return nullptr;
        return std::unique_ptr<IResourceFile>(new File(it->second));
    }
    int Opens(const std::string& path) { return m_opens[Key(path)]; }

private:
    // A view of the stored bytes as they are when read: a test may change a file while open.
    class File : public IResourceFile {
    public:
        explicit File(const std::vector<BYTE>& bytes) : m_bytes(bytes) {}
        std::uint64_t Size() override { return m_bytes.size(); }
        bool ReadAt(std::uint64_t offset, void* buffer, std::size_t length) override {
            // Checking the offset first keeps the unsigned subtraction from wrapping. With 10
            // bytes stored, offset 8 and length 4 fail since only 2 remain, while offset 10 and
            // length 0 succeed.
            if (offset > m_bytes.size() || length > m_bytes.size() - offset) return false;
            if (length) std::memcpy(buffer, m_bytes.data() + offset, length);
            return true;
        }

    private:
        // Other entries may be added or removed meanwhile, as std::map does not move its elements.
        const std::vector<BYTE>& m_bytes;
    };
    static std::string Key(std::string path) {
        for (char& c : path)
            if (c == '/') c = '\\';
        return path;
    }
    std::map<std::string, std::vector<BYTE>> m_files;
    std::map<std::string, int> m_opens;
};

class RecordingAlerts : public IResourceAlerts {
public:
    void ShowMessage(const std::string& text) override { messages.push_back(text); }
    // Unlike a real process end this returns, so the code under test runs on after the call.
    void EndProcess(int exitCode) override { exitCodes.push_back(exitCode); }
    std::vector<std::string> messages;
    std::vector<int> exitCodes;
};

class NumberedCursors : public ICursorLoader {
public:
    CursorHandle LoadCursorFile(const std::string& path) override {
        // Recorded before the check, so a failed load also uses up a number: the first path gives
        // 0x1001, and a path containing "missing" gives null but still advances the count.
        paths.push_back(path);
        if (path.find("missing") != std::string::npos) return nullptr;
        return reinterpret_cast<CursorHandle>(static_cast<std::uintptr_t>(0x1000 + paths.size()));
    }
    std::vector<std::string> paths;
};

// Installs the doubles for one test and sends the engine log to a fresh file.
class ResourcePlatformScope {
public:
    ResourcePlatformScope() {
        SetResourceFiles(&files);
        SetResourceAlerts(&alerts);
        SetCursorLoader(&cursors);
        InitLog("Game", 0);
        SetLogFolder(GetProgramFolder());
        std::remove(LogPath().c_str());
    }
    // The services are uninstalled in the body, while the member doubles still exist, so the
    // global pointers never refer to destroyed objects.
    ~ResourcePlatformScope() {
        SetResourceFiles(nullptr);
        SetResourceAlerts(nullptr);
        SetCursorLoader(nullptr);
        std::remove(LogPath().c_str());
    }
    static std::string LogPath() {
        EngineLocalTime t = GetEngineLocalTime();
        return GetLogFilePath(LogTime{t.year, t.month, t.day, t.hour, t.minute, t.second});
    }
    // The engine log written so far.
    static std::string Log() {
        // A log file that cannot be opened gives an empty text.
        std::string text;
        if (std::FILE* f = std::fopen(LogPath().c_str(), "rb")) {
            char buffer[4096];
            std::size_t n;
            while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
            std::fclose(f);
        }
        return text;
    }
    MemoryFiles files;
    RecordingAlerts alerts;
    NumberedCursors cursors;
};
