// CGameSkin: the client's skin. It chooses the skin at start-up ([SKIN] Path of the game's
// settings file, else "skins\skin1"), lists the installed skins ("skins\<name>\skin.ini" under the
// program folder), hands the chosen one to the skin library, shows the skin menu, and reads the
// values the frame, panes and dialogs take from the skin's "skin.ini". User-interface thread only.
#pragma once

#include <windows.h>

#include <map>
#include <string>

#include "platform/mfc/CString.h"

// The frame's four border colours.
struct FrameColors {
    COLORREF leftIn;
    COLORREF leftOut;
    COLORREF rightIn;
    COLORREF rightOut;
};

// The skin menu's commands: the download page, then one per skin index.
const int kSkinMenuResource = 131;
const int kSkinDownloadCommand = 20000;
const int kFirstSkinCommand = 20001;
const int kMaxSkins = 64;

class CGameSkin {
public:
    CGameSkin() = default;
    virtual ~CGameSkin();

    // The program folder (with its closing backslash) and the game's settings file.
    void SetPaths(const char* appFolder, const char* settingsPath);

    // Chooses the skin, lists the skins and loads the chosen one into the skin library; the
    // library's result, 0 without a skin.
    virtual int LoadSkin();
    // Takes the skin out of the skin library; [SKIN] Path stays.
    virtual void UnloadSkin();
    // The skins found, indexed from 0 in the order of the listing (at most 64).
    virtual void EnumSkins();
    // Takes the path as the skin file and writes it as [SKIN] Path.
    virtual void SetSkinFile(const char* path);
    virtual BOOL HasSkin() const { return !m_skinFile.IsEmpty(); }
    virtual BOOL IsCurrentSkin(const char* path) const;
    virtual int GetCurrentSkinIndex() const;
    // Pops up the skin menu (resource 131) with its right edge at (x, y); the chosen command, 0
    // when dismissed.
    virtual int ShowSkinMenu(int x, int y, HWND owner);
    virtual CString GetSkinFile() const { return m_skinFile; }
    // Drive and folder of the skin file, with the closing backslash; empty without a skin.
    virtual CString GetSkinFolder() const;
    virtual CString GetJpgResourcePath(const char* key) const;
    virtual CString GetBitmapResourcePath(const char* key) const;
    // [SKIN] Name of the given skin file, "方案" when missing.
    virtual CString GetSkinName(const char* skinFile) const;
    // "skin.ico" beside the given skin file; null when missing.
    virtual HICON LoadSkinIcon(const char* skinFile) const;
    virtual COLORREF GetSkinColor(const char* section, const char* key, COLORREF defaultColor) const;
    virtual int GetDlgBarBkLeftWidth() const { return SkinInt("BitmapResource", "DlgBarBKLeftWidth", 0); }
    virtual int GetAdvertLeft() const { return SkinInt("DLGBAR", "AdvertLeft", 3); }
    virtual int GetAdvertTop() const { return SkinInt("DLGBAR", "AdvertTop", 3); }
    virtual int GetDlgBarButtonWidth() const { return SkinInt("DLGBAR", "BTNWidth", 0); }
    virtual int GetDlgBarButtonHeight() const { return SkinInt("DLGBAR", "BTNHeight", 0); }
    virtual int GetSplitterVerWidth() const { return SkinInt("SPLITTER", "VerWidth", 8); }
    virtual int GetSplitterHorHeight() const { return SkinInt("SPLITTER", "HorHeight", 6); }
    virtual void GetFrameColors(FrameColors& colors) const;

    const std::map<int, std::string>& GetSkinIndexMap() const { return m_skins; }
    // The skin chosen in the menu and not yet applied (the frame applies it on its timer).
    void SetPendingSkinFile(const char* path) { m_pendingSkinFile = path; }
    const CString& GetPendingSkinFile() const { return m_pendingSkinFile; }

protected:
    // An int of the current skin file; the default without a skin.
    int SkinInt(const char* section, const char* key, int defaultValue) const;
    // A text of the current skin file, blanks trimmed; empty without a skin or key.
    CString SkinText(const char* section, const char* key, int size) const;

private:
    CString ResourcePath(const char* section, const char* key) const;

    CString m_skinFile;
    CString m_pendingSkinFile;
    std::map<int, std::string> m_skins;
    CString m_appFolder;
    CString m_settingsPath;
};
