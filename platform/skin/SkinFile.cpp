/*
 * Reads colours and picture paths from a skin's ini file, looking up each key when it is asked for
 * rather than holding parsed values. Open records the path and its folder, and a non-empty path is
 * what marks a skin as open. The colour getters go through ReadColor and ParseSkinColor, so a
 * missing key and a malformed value both end in the caller's fallback.
 */
#include "platform/skin/SkinFile.h"

#include <cstdio>
#include <cstdlib>

#include "utility/base/Paths.h"
#include "utility/base/Settings.h"
#include "utility/base/System.h"

bool ParseSkinColor(const std::string& text, COLORREF& color) {
    const char* p = text.c_str();
    int rgb[3];
    for (int& part : rgb) {
        while (*p == ' ' || *p == '\t') ++p;
        // Rejects a sign, a letter or a missing number, which strtol would accept or turn into 0.
        if (*p < '0' || *p > '9') return false;
        char* end = nullptr;
        const long v = std::strtol(p, &end, 10);
        // An overlong number saturates in strtol and is refused here too.
        if (v > 255) return false;
        part = static_cast<int>(v);
        p = end;
    }
    while (*p == ' ' || *p == '\t') ++p;
    if (*p) return false;
    color = RGB(static_cast<BYTE>(rgb[0]), static_cast<BYTE>(rgb[1]), static_cast<BYTE>(rgb[2]));
    return true;
}

bool CSkinFile::Open(const std::string& path) {
    // Closing first means a failed Open drops the previous skin.
    Close();
    if (path.empty() || !PathExists(path.c_str(), 0)) return false;
    m_path = path;
    GetPathParts(path.c_str(), PATH_DRIVE | PATH_DIR, m_folder);
    return true;
}

void CSkinFile::Close() {
    m_path.clear();
    m_folder.clear();
}

COLORREF CSkinFile::ReadColor(const char* key, COLORREF fallback) const {
    std::string value;
    COLORREF color = fallback;
    if (IsOpen() && ReadIniString(m_path, "SkinColors", key, value) && ParseSkinColor(value, color)) return color;
    return fallback;
}

COLORREF CSkinFile::Color(int index, COLORREF fallback) const {
    char key[24];
    std::snprintf(key, sizeof key, "Color%d", index);
    return ReadColor(key, fallback);
}

COLORREF CSkinFile::DialogColor(COLORREF fallback) const { return ReadColor("Dialog", fallback); }

std::string CSkinFile::BitmapPath(const char* name) const {
    std::string value;
    if (!IsOpen() || !name || !ReadIniString(m_path, "BitmapResource", name, value) || value.empty())
        return std::string();
    return m_folder + value;
}
