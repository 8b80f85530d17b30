/*
 * Supplies time, file access, the program folder, error display and folder listing on Windows and
 * on POSIX systems. Paths are converted to the platform's separator before they reach the system.
 * File names and log texts are handled as GBK, so names read from a POSIX disk are converted from
 * UTF-8. Failed reads are reported through WriteGameLog, whose finished lines come back through
 * AppendEngineLogLine.
 */
#include "engine/base/EnginePlatform.h"

#include "engine/base/EngineFiles.h"
#include "engine/base/EngineLog.h"
#include "utility/base/Log.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>

#ifndef _WIN32
#include <dirent.h>
#include <iconv.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

#ifndef _WIN32
// A UTF-8 file name on disk as the engine's GBK text (as it is on Windows); kept as it is when it
// has no GBK form.
std::string DiskNameToGbk(const std::string& name) {
    // ASCII bytes are the same in both encodings, so such names need no converter.
    bool ascii = true;
    for (unsigned char c : name) ascii = ascii && c < 0x80;
    if (ascii) return name;
    iconv_t cd = iconv_open("GBK", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) return name;
    // A character outside ASCII takes at least two bytes in UTF-8 and two in GBK, so the output
    // never outgrows the input.
    std::string in = name, out(name.size() + 4, '\0');
    char* src = &in[0];
    char* dst = &out[0];
    std::size_t inLeft = in.size(), outLeft = out.size();
    const bool ok = iconv(cd, &src, &inLeft, &dst, &outLeft) != static_cast<std::size_t>(-1) && inLeft == 0;
    iconv_close(cd);
    // A partly converted name would match neither form, so any failure gives back the original
    // bytes.
    if (!ok) return name;
    out.resize(out.size() - outLeft);
    return out;
}
#endif

constexpr char kSeparator =
#ifdef _WIN32
    '\\';
#else
    '/';
#endif

std::string NativePath(const char* path) {
    std::string p(path);
    for (char& c : p) {
        if (c == '/' || c == '\\') c = kSeparator;
    }
    return p;
}

}  // namespace

EngineLocalTime GetEngineLocalTime() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
#ifdef _WIN32
    localtime_s(&tm, &now);
#else
    localtime_r(&now, &tm);
#endif
    // tm counts years from 1900 and months from 0.
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

std::uint32_t GetEngineTickCount() {
#ifdef _WIN32
    return static_cast<std::uint32_t>(GetTickCount());
#else
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
    // The cast keeps the low 32 bits, so the value wraps after about 49.7 days. An unsigned
    // difference of two ticks stays right across one wrap.
    return static_cast<std::uint32_t>(ms.count());
#endif
}

void AppendEngineLogLine(const std::string& line) { WriteLogLine(line.data(), line.size()); }

std::unique_ptr<char[]> ReadFileWithLength(const char* path, std::size_t* length) {
    std::string native = NativePath(path);
    std::FILE* f = std::fopen(native.c_str(), "rb");
    if (!f) {
        WriteGameLog("文件%s 打开失败!", path);
        return nullptr;
    }
    std::unique_ptr<char[]> data;
    long size = -1;
    // The size stays -1 if seeking or telling fails, which skips the read and ends in the failure
    // log below.
    if (std::fseek(f, 0, SEEK_END) == 0) size = std::ftell(f);
    if (size >= 0 && std::fseek(f, 0, SEEK_SET) == 0) {
        // The extra byte holds the terminator, so an empty file still gives a valid buffer with
        // length 0.
        data.reset(new char[static_cast<std::size_t>(size) + 1]);
        if (std::fread(data.get(), 1, static_cast<std::size_t>(size), f) != static_cast<std::size_t>(size)) {
            data.reset();
        } else {
            data[static_cast<std::size_t>(size)] = '\0';
            // The length is written only on success; after a failure the caller's value is
            // unchanged.
            if (length) *length = static_cast<std::size_t>(size);
        }
    }
    std::fclose(f);
    if (!data) WriteGameLog("文件%s 打开失败!", path);
    return data;
}

const std::string& GetProgramFolder() {
    // A function-local static is initialised once, even when several threads make the first call
    // together.
    static const std::string folder = [] {
        std::string exe;
#ifdef _WIN32
        char buffer[MAX_PATH] = {};
        DWORD n = GetModuleFileNameA(nullptr, buffer, MAX_PATH);
        // A result equal to MAX_PATH means the path was cut short, so it is dropped and the folder
        // becomes empty.
        exe.assign(buffer, n < MAX_PATH ? n : 0);
#else
        char buffer[4096];
        // readlink adds no terminator, so the returned count sets the length of the string.
        ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
        if (n > 0) exe.assign(buffer, static_cast<std::size_t>(n));
#endif
        std::size_t cut = exe.find_last_of(kSeparator);
        // The separator is kept: "/opt/game/run" gives "/opt/game/", and a name can be appended
        // directly.
        return cut == std::string::npos ? std::string() : exe.substr(0, cut + 1);
    }();
    return folder;
}

int FileExists(const char* name) {
    // Without this test an empty name would look up the program folder itself.
    if (!name || !*name) return 0;
    std::string path = NativePath(MakeProgramPath(name).c_str());
#ifdef _WIN32
    WIN32_FIND_DATAA data;
    HANDLE h = FindFirstFileA(path.c_str(), &data);
    if (h == INVALID_HANDLE_VALUE) return 0;
    FindClose(h);
    return 1;
#else
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? 1 : 0;
#endif
}

void ShowSystemError(const char* operation) {
    char text[400];
#ifdef _WIN32
    // The error code is read first, because later system calls may replace it.
    DWORD error = GetLastError();
    char* message = nullptr;
    // The system allocates the message, so it must be released with LocalFree. Inserts are ignored
    // because no arguments are supplied for them. If the call fails, message stays null and an
    // empty text is shown.
    FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                       FORMAT_MESSAGE_IGNORE_INSERTS,
                   nullptr, error, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT),
                   reinterpret_cast<LPSTR>(&message), 0, nullptr);
    std::snprintf(text, sizeof text, "%s 由于以下错误而失败: %s", operation ? operation : "",
                  message ? message : "");
    if (message) LocalFree(message);
    MessageBoxA(nullptr, text, "错误", MB_OK | MB_ICONERROR);
#else
    std::snprintf(text, sizeof text, "%s 由于以下错误而失败: %d", operation ? operation : "", errno);
    // The text goes in as an argument, so a percent sign in it is not read as a format.
    WriteGameLog("%s", text);
#endif
}

namespace {
void* g_mainWindow = nullptr;
}

void SetEngineMainWindow(void* window) { g_mainWindow = window; }

bool IsMainWindowVisible() {
#ifdef _WIN32
    // With no window set the answer is true.
    return g_mainWindow == nullptr || IsWindowVisible(static_cast<HWND>(g_mainWindow)) != FALSE;
#else
    return true;
#endif
}

std::vector<std::string> ListFolderFiles(const std::string& folder) {
    std::vector<std::string> names;
    std::string base = NativePath(folder.c_str());
    // The separator must be there because file names and the search pattern are appended directly.
    if (!base.empty() && base.back() != kSeparator) base += kSeparator;
#ifdef _WIN32
    WIN32_FIND_DATAA data;
    HANDLE h = FindFirstFileA((base + "*.*").c_str(), &data);
    // A folder that cannot be opened gives an empty list and no log line.
    if (h == INVALID_HANDLE_VALUE) return names;
    do {
        if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(data.cFileName);
    } while (FindNextFileA(h, &data));
    FindClose(h);
#else
    DIR* dir = opendir(base.c_str());
    if (!dir) return names;
    while (dirent* d = readdir(dir)) {
        std::string name = d->d_name;
        if (name == "." || name == "..") continue;
        struct stat st;
        // stat needs the name as it is on disk, so the conversion to GBK comes afterwards. stat
        // follows links, so a link to a plain file is listed too.
        if (stat((base + name).c_str(), &st) == 0 && S_ISREG(st.st_mode)) names.push_back(DiskNameToGbk(name));
    }
    closedir(dir);
#endif
    return names;
}
