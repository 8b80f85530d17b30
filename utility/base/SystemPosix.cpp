// The operating-system services on Linux (the host build's tools and tests).
#ifndef _WIN32

#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>

#include "utility/base/OsVersion.h"
#include "utility/base/Paths.h"
#include "utility/base/System.h"

int GetProgramDir(std::string& dir) {
    char path[4096];
    // readlink adds no terminator, so one byte is kept back for the one written next. A failure
    // (-1) leaves an empty path.
    const ssize_t n = readlink("/proc/self/exe", path, sizeof(path) - 1);
    path[n > 0 ? n : 0] = '\0';
    GetPathParts(path, PATH_DRIVE | PATH_DIR, dir);
    return 1;
}

bool PathExists(const char* path, int kind) {
    struct stat st;
    if (!path || stat(path, &st) != 0) return false;
    // Kind 0 asks for anything but a folder, other kinds for a folder. stat follows links, so a
    // link counts as its target.
    return kind == 0 ? !S_ISDIR(st.st_mode) : S_ISDIR(st.st_mode);
}

long long GetCurrentTimeSeconds() {
    return static_cast<long long>(std::time(nullptr));
}

LogTime GetLocalLogTime() {
    const std::time_t now = std::time(nullptr);
    std::tm t{};
    localtime_r(&now, &t);
    // tm counts years from 1900 and months from 0: 117 and 5 become 2017 and 6.
    return LogTime{t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec};
}

int RandomBytes(void* buffer, std::size_t n) {
    unsigned char* p = static_cast<unsigned char*>(buffer);
    while (n > 0) {
        // getrandom may return fewer bytes than asked, so the loop requests the rest. A signal
        // just repeats the call.
        const ssize_t got = getrandom(p, n, 0);
        if (got < 0) {
            if (errno == EINTR) continue;
            return 0;
        }
        p += got;
        n -= static_cast<std::size_t>(got);
    }
    return 1;
}

bool AppendToFile(const std::string& path, const void* bytes, std::size_t length) {
    std::FILE* f = std::fopen(path.c_str(), "ab");
    if (!f) return false;
    const bool ok = std::fwrite(bytes, 1, length, f) == length;
    // The close comes first in the expression, so the file is closed after a short write too, and
    // a failed final flush is reported.
    return std::fclose(f) == 0 && ok;
}

int GetOsVersionFlags(DWORD* flags) {
    if (flags) *flags = 0;
    return 0;
}

#endif
