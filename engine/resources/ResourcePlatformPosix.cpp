// The system implementations off Windows: stdio files (GBK paths converted to the UTF-8 names
// on disk, "\" made "/", matched to the disk's names without regard to case), messages on
// standard error, and no cursors.
#ifndef _WIN32
#include "engine/resources/ResourcePlatform.h"

#include <dirent.h>
#include <iconv.h>
#include <strings.h>

#include <cstdio>
#include <cstdlib>

// GBK to UTF-8 first: a GBK trail byte may be 0x5C, which is no separator.
std::string NativeFilePath(const std::string& gbk) {
    std::string path = gbk;
    bool ascii = true;
    for (unsigned char c : path)
        if (c >= 0x80) ascii = false;
    if (!ascii) {
        iconv_t cd = iconv_open("UTF-8", "GBK");
        if (cd != reinterpret_cast<iconv_t>(-1)) {
            std::string out(path.size() * 3 / 2 + 4, '\0');
            char* in = &path[0];
            std::size_t inLeft = path.size();
            char* dst = &out[0];
            std::size_t outLeft = out.size();
            if (iconv(cd, &in, &inLeft, &dst, &outLeft) != static_cast<std::size_t>(-1)) {
                out.resize(out.size() - outLeft);
                path = out;
            }
            iconv_close(cd);
        }
    }
    for (char& c : path)
        if (c == '\\') c = '/';
    return path;
}

namespace {

// The path as the disk spells it, each component matched without regard to ASCII case (the
// manager lower-cases its paths, as names are on Windows); the path itself when a component has
// no match.
std::string ResolveCase(const std::string& path) {
    std::string resolved = path.empty() || path[0] != '/' ? "" : "/";
    std::size_t start = resolved.size();
    while (start < path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        const std::string part = path.substr(start, end - start);
        start = end + 1;
        if (part.empty()) continue;
        std::string match = part;
        if (DIR* dir = opendir(resolved.empty() ? "." : resolved.c_str())) {
            while (dirent* d = readdir(dir)) {
                if (part == d->d_name) {
                    match = part;
                    break;
                }
                if (strcasecmp(part.c_str(), d->d_name) == 0) match = d->d_name;
            }
            closedir(dir);
        } else {
            return path;
        }
        if (!resolved.empty() && resolved.back() != '/') resolved += '/';
        resolved += match;
    }
    return resolved;
}

class StdioFile : public IResourceFile {
public:
    explicit StdioFile(std::FILE* f) : m_file(f) {}
    ~StdioFile() override { std::fclose(m_file); }
    std::uint64_t Size() override {
        if (std::fseek(m_file, 0, SEEK_END) != 0) return 0;
        long n = std::ftell(m_file);
        return n < 0 ? 0 : static_cast<std::uint64_t>(n);
    }
    bool ReadAt(std::uint64_t offset, void* buffer, std::size_t length) override {
        if (offset > 0x7FFFFFFF || std::fseek(m_file, static_cast<long>(offset), SEEK_SET) != 0) return false;
        return std::fread(buffer, 1, length, m_file) == length;
    }

private:
    std::FILE* m_file;
};

class StdioFiles : public IResourceFiles {
public:
    std::unique_ptr<IResourceFile> Open(const std::string& path) override {
        const std::string native = NativeFilePath(path);
        std::FILE* f = std::fopen(native.c_str(), "rb");
        if (!f) f = std::fopen(ResolveCase(native).c_str(), "rb");
        if (!f) return nullptr;
        return std::unique_ptr<IResourceFile>(new StdioFile(f));
    }
};

class StderrAlerts : public IResourceAlerts {
public:
    void ShowMessage(const std::string& text) override { std::fprintf(stderr, "%s\n", text.c_str()); }
    void EndProcess(int exitCode) override {
        std::fflush(nullptr);
        std::_Exit(exitCode);
    }
};

class NoCursors : public ICursorLoader {
public:
    CursorHandle LoadCursorFile(const std::string&) override { return nullptr; }
};

} // namespace

IResourceFiles& SystemResourceFiles() {
    static StdioFiles files;
    return files;
}

IResourceAlerts& SystemResourceAlerts() {
    static StderrAlerts alerts;
    return alerts;
}

ICursorLoader& SystemCursorLoader() {
    static NoCursors cursors;
    return cursors;
}
#endif
