// The system implementations off Windows: stdio files (GBK paths converted to the UTF-8 names
// on disk, "\" made "/"), messages on standard error, and no cursors.
#ifndef _WIN32
#include "engine/resources/ResourcePlatform.h"

#include <iconv.h>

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
        std::FILE* f = std::fopen(NativeFilePath(path).c_str(), "rb");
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
