/*
 * Reads single values from an INI file and checks the keys kept there. LoadKeySettings calls
 * ReadIniString once per key, which opens and scans the file anew each time, and passes the hex
 * ones to ParseHexKey. Nothing is cached, so a changed file takes effect at the next load.
 */
#include "utility/base/Settings.h"

#include <cstdio>
#include <cstring>

namespace {

std::string Trim(const std::string& s) {
    const char* space = " \t\r\n";
    const std::size_t first = s.find_first_not_of(space);
    if (first == std::string::npos) return std::string();
    return s.substr(first, s.find_last_not_of(space) - first + 1);
}

// Folds only A to Z, so the result does not depend on the locale and other bytes must match
// exactly.
bool SameName(const std::string& a, const char* b) {
    const std::size_t n = std::strlen(b);
    if (a.size() != n) return false;
    for (std::size_t i = 0; i < n; ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

// The first match wins, and value is left alone when there is none. Keys before the first section
// header are never found.
bool ReadIniString(const std::string& path, const char* section, const char* key, std::string& value) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    bool inSection = false, found = false;
    std::string line;
    int c;
    do {
        c = std::fgetc(f);
        // The end of the file also ends a line, so a last line without a newline still counts.
        if (c != '\n' && c != EOF) {
            // Bytes beyond 4096 in a line are dropped, which bounds the memory used.
            if (line.size() < 4096) line.push_back(static_cast<char>(c));
            continue;
        }
        const std::string t = Trim(line);
        line.clear();
        // A semicolon marks a comment only at the start of a line; later ones belong to the value.
        if (t.empty() || t[0] == ';') continue;
        if (t[0] == '[') {
            const std::size_t close = t.find(']');
            // "[ keys ]" matches KEYS. A header without its closing bracket matches nothing and
            // ends the current section.
            inSection = close != std::string::npos && SameName(Trim(t.substr(1, close - 1)), section);
            continue;
        }
        // Splits at the first equals sign, so a value may contain more of them.
        const std::size_t eq = t.find('=');
        if (inSection && eq != std::string::npos && SameName(Trim(t.substr(0, eq)), key)) {
            value = Trim(t.substr(eq + 1));
            found = true;
            break;
        }
    } while (c != EOF);
    std::fclose(f);
    return found;
}

bool ParseHexKey(const std::string& text, std::size_t bytes, std::vector<BYTE>& key) {
    if (text.size() != 2 * bytes) return false;
    std::vector<BYTE> out(bytes);
    for (std::size_t i = 0; i < bytes; ++i) {
        const int hi = HexDigit(text[2 * i]), lo = HexDigit(text[2 * i + 1]);
        if (hi < 0 || lo < 0) return false;
        out[i] = static_cast<BYTE>(hi << 4 | lo);
    }
    // Swapped in only when every digit was valid, so a failure leaves key as it was.
    key.swap(out);
    return true;
}

// Stops at the first bad key. Keys read before it are already stored in keys by then, so the
// caller may use keys only after a true result.
bool LoadKeySettings(const std::string& path, KeySettings& keys, std::string& error) {
    std::string server, hall, sign;
    if (!ReadIniString(path, "KEYS", "ServerKey", server) || !ParseHexKey(server, 16, keys.serverKey)) {
        error = "ServerKey in [KEYS] of " + path + " is missing or not 32 hex digits";
        return false;
    }
    if (!ReadIniString(path, "KEYS", "HallKey", hall) || !ParseHexKey(hall, 16, keys.hallKey)) {
        error = "HallKey in [KEYS] of " + path + " is missing or not 32 hex digits";
        return false;
    }
    // Used as plain characters, not decoded from hex, so its length is checked directly.
    if (!ReadIniString(path, "KEYS", "SignKey", sign) || sign.size() != 16) {
        error = "SignKey in [KEYS] of " + path + " is missing or not 16 characters";
        return false;
    }
    std::string allowList;
    if (!ReadIniString(path, "KEYS", "AllowListKey", allowList) || !ParseHexKey(allowList, 16, keys.allowListKey)) {
        error = "AllowListKey in [KEYS] of " + path + " is missing or not 32 hex digits";
        return false;
    }
    keys.signKey = sign;
    return true;
}
