// The operating-system services on Windows.
#include <windows.h>

#include <cstdio>

#include "utility/base/Paths.h"
#include "utility/base/System.h"

// The system's cryptographic generator (advapi32), exported under this name.
extern "C" BOOLEAN WINAPI SystemFunction036(PVOID buffer, ULONG length);

int GetProgramDir(std::string& dir) {
    char path[MAX_PATH + 1];
    const DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
    path[n <= MAX_PATH ? n : 0] = '\0';
    GetPathParts(path, PATH_DRIVE | PATH_DIR, dir);
    return 1;
}

bool PathExists(const char* path, int kind) {
    if (!path) return false;
    const DWORD attributes = GetFileAttributesA(path);
    // Must come before the folder test: the error value has all bits set and would pass for a
    // folder.
    if (attributes == INVALID_FILE_ATTRIBUTES) return false;
    const bool folder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    return kind == 0 ? !folder : folder;
}

long long GetCurrentTimeSeconds() {
    FILETIME ft;
    GetSystemTimeAsFileTime(&ft);
    // FILETIME counts 100-nanosecond ticks from 1601. Ten million make a second, and the
    // subtraction moves the start to 1970, so 116444736000000000 ticks give 0.
    const unsigned long long ticks = (static_cast<unsigned long long>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
    return static_cast<long long>(ticks / 10000000ULL) - 11644473600LL;
}

LogTime GetLocalLogTime() {
    SYSTEMTIME t;
    GetLocalTime(&t);
    return LogTime{t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond};
}

int RandomBytes(void* buffer, std::size_t n) {
    unsigned char* p = static_cast<unsigned char*>(buffer);
    while (n > 0) {
        // The generator takes a 32-bit length while n may be wider, so the request is cut into
        // steps: 70000 bytes go as 65536 and 4464. When a step fails, the buffer may already be
        // partly filled.
        const ULONG step = n > 0x10000 ? 0x10000 : static_cast<ULONG>(n);
        if (!SystemFunction036(p, step)) return 0;
        p += step;
        n -= step;
    }
    return 1;
}

bool AppendToFile(const std::string& path, const void* bytes, std::size_t length) {
    // Append access alone makes the system put each write at the current end of the file, also
    // while another handle writes to it. OPEN_ALWAYS creates a missing file.
    const HANDLE file = CreateFileA(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const bool ok = WriteFile(file, bytes, static_cast<DWORD>(length), &written, nullptr) && written == length;
    CloseHandle(file);
    return ok;
}
