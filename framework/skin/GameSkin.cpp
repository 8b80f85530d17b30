/*
 * Settles on one skin.ini as the current skin, hands it to the skin library and answers lookups
 * from it. SetPaths has to come before LoadSkin, which picks the file, fills the index map and
 * then loads the skin; the menu and the index lookup work from that map. Values of the current
 * skin go through SkinText or SkinInt, which read the ini file at each call and give an empty text
 * or the default while m_skinFile is empty. Emptying that one string, as UnloadSkin does,
 * therefore puts those getters back on their defaults.
 */
#include "framework/skin/GameSkin.h"

#include <vector>

#include "framework/common/Helpers.h"
#include "platform/skin/SkinLibrary.h"
#include "utility/base/Paths.h"
#include "utility/base/System.h"
#include "utility/ui/COwnerDrawMenu.h"

// Does not touch the skin library: taking the skin out is UnloadSkin's work, so call that first if
// the skin must not outlast this object.
CGameSkin::~CGameSkin() {
    m_skins.clear();
    m_skinFile.Empty();
    m_pendingSkinFile.Empty();
}

void CGameSkin::SetPaths(const char* appFolder, const char* settingsPath) {
    m_appFolder = appFolder;
    m_settingsPath = settingsPath;
}

int CGameSkin::LoadSkin() {
    char stored[260] = "";
    ::GetPrivateProfileStringA("SKIN", "Path", "", stored, 259, m_settingsPath);
    if (stored[0] && PathExists(stored, 0)) {
        m_skinFile = stored;
    } else {
        // The fallback goes through SetSkinFile, so the settings file names it at the next start.
        // If skin1 is missing too, nothing is written and m_skinFile stays as it was.
        CString fallback;
        fallback.Format("%sskins\\skin1\\skin.ini", m_appFolder.GetString());
        if (PathExists(fallback, 0)) SetSkinFile(fallback);
    }
    // Runs without a current skin as well, so the menu can still offer what is installed.
    EnumSkins();
    return HasSkin() ? SkinLoad(m_skinFile, 1) : 0;
}

void CGameSkin::UnloadSkin() {
    if (!HasSkin()) return;
    SkinRemove();
    m_skinFile.Empty();
}

void CGameSkin::EnumSkins() {
    CString folder;
    folder.Format("%sskins\\", m_appFolder.GetString());
    WIN32_FIND_DATAA found;
    HANDLE search = ::FindFirstFileA(folder + "*.*", &found);
    if (search == INVALID_HANDLE_VALUE) return;
    int index = 0;
    do {
        // In a do-while, continue jumps to the condition, so FindNextFileA still moves on past a
        // skipped entry.
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || lstrcmpA(found.cFileName, ".") == 0 ||
            lstrcmpA(found.cFileName, "..") == 0) {
            continue;
        }
        CString file;
        file.Format("%s%s\\skin.ini", folder.GetString(), found.cFileName);
        // The index rises only for a folder that holds a skin.ini, which leaves no gaps. The limit
        // is tested before the next find: after the 64th skin, at index 63, the loop ends.
        if (PathExists(file, 0)) m_skins[index++] = file.str();
    } while (index < kMaxSkins && ::FindNextFileA(search, &found));
    ::FindClose(search);
}

void CGameSkin::SetSkinFile(const char* path) {
    m_skinFile = path;
    ::WritePrivateProfileStringA("SKIN", "Path", m_skinFile, m_settingsPath);
}

BOOL CGameSkin::IsCurrentSkin(const char* path) const { return path && m_skinFile.CompareNoCase(path) == 0; }

// Gives -1 when the current file is not in the map, for example a stored path outside the skins
// folder.
int CGameSkin::GetCurrentSkinIndex() const {
    for (const auto& entry : m_skins) {
        if (IsCurrentSkin(entry.second.c_str())) return entry.first;
    }
    return -1;
}

int CGameSkin::ShowSkinMenu(int x, int y, HWND owner) {
    COwnerDrawMenu menu;
    if (!menu.LoadMenu(static_cast<UINT>(kSkinMenuResource))) return 0;
    COwnerDrawMenu* popup = menu.GetSubMenu(0);
    if (!popup) return 0;
    UINT position = 0;
    // Skins go in from position 0 and push the template's item down. With two skins the menu
    // becomes 20001, 20002, the entry without text, then the template's item, which is last and is
    // removed before the download item is appended. A command minus kFirstSkinCommand is the index
    // in m_skins.
    for (const auto& entry : m_skins) {
        if (entry.first < 0 || entry.first >= kMaxSkins) continue;
        const UINT checked = IsCurrentSkin(entry.second.c_str()) ? MF_CHECKED : 0;
        popup->InsertItem(position++, GetSkinName(entry.second.c_str()), MF_BYPOSITION | MF_STRING | checked,
                          static_cast<UINT_PTR>(kFirstSkinCommand + entry.first));
    }
    if (position > 0) popup->InsertItem(position, static_cast<const char*>(nullptr), MF_BYPOSITION, 0);
    popup->RemoveItem(popup->GetMenuItemCount() - 1, MF_BYPOSITION);  // the template's own item
    popup->AppendItem("更多皮肤...", MF_STRING, kSkinDownloadCommand);
    const int command = popup->TrackPopupMenu(TPM_RIGHTALIGN | TPM_RETURNCMD, x, y, owner);
    menu.DestroyOwnerDrawMenu();
    return command;
}

CString CGameSkin::GetSkinFolder() const {
    if (m_skinFile.IsEmpty()) return CString();
    std::string folder;
    GetPathParts(GetSkinFile(), PATH_DRIVE | PATH_DIR, folder);
    return CString(folder.c_str());
}

CString CGameSkin::SkinText(const char* section, const char* key, int size) const {
    if (m_skinFile.IsEmpty()) return CString();
    // One byte more than the API is told of, all zero, so the text is terminated at any length
    // read.
    std::vector<char> value(static_cast<std::size_t>(size) + 1, '\0');
    ::GetPrivateProfileStringA(section, key, "", value.data(), static_cast<DWORD>(size), m_skinFile);
    CString text(value.data());
    text.Trim();
    return text;
}

int CGameSkin::SkinInt(const char* section, const char* key, int defaultValue) const {
    if (m_skinFile.IsEmpty()) return defaultValue;
    // The API returns an unsigned value; the cast brings a negative entry such as -4 back.
    return static_cast<int>(::GetPrivateProfileIntA(section, key, defaultValue, m_skinFile));
}

// A missing key adds nothing, so the result is then the bare skin folder, not an empty string.
CString CGameSkin::ResourcePath(const char* section, const char* key) const {
    return GetSkinFolder() + SkinText(section, key, 259);
}

CString CGameSkin::GetJpgResourcePath(const char* key) const { return ResourcePath("JPGResource", key); }

CString CGameSkin::GetBitmapResourcePath(const char* key) const { return ResourcePath("BitmapResource", key); }

CString CGameSkin::GetSkinName(const char* skinFile) const {
    if (!skinFile || !*skinFile) return CString("方案");
    char name[256] = "";
    ::GetPrivateProfileStringA("SKIN", "Name", "方案", name, 255, skinFile);
    return CString(name);
}

// The icon is loaded without LR_SHARED, so the caller owns the handle and frees it with
// DestroyIcon.
HICON CGameSkin::LoadSkinIcon(const char* skinFile) const {
    if (!skinFile || !*skinFile) return nullptr;
    std::string folder;
    GetPathParts(skinFile, PATH_DRIVE | PATH_DIR, folder);
    const std::string icon = folder + "skin.ico";
    return static_cast<HICON>(
        ::LoadImageA(nullptr, icon.c_str(), IMAGE_ICON, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION));
}

// The default serves twice: for a missing or blank entry, and as ParseColor's own fallback.
COLORREF CGameSkin::GetSkinColor(const char* section, const char* key, COLORREF defaultColor) const {
    const CString value = SkinText(section, key, 257);
    return value.IsEmpty() ? defaultColor : ParseColor(value, defaultColor);
}

// A COLORREF is 0x00BBGGRR, so the RightIn default has red D4, green D0 and blue C8.
void CGameSkin::GetFrameColors(FrameColors& colors) const {
    colors.leftIn = GetSkinColor("FRAMECOLOR", "LeftIn", 0);
    colors.leftOut = GetSkinColor("FRAMECOLOR", "LeftOut", 0x808080);
    colors.rightIn = GetSkinColor("FRAMECOLOR", "RightIn", 0xC8D0D4);
    colors.rightOut = GetSkinColor("FRAMECOLOR", "RightOut", 0xFFFFFF);
}
