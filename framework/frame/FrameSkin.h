// What the frame's skin menu and skin switch ask of the skin object: the menu itself, the skins
// found (index -> skin file) and the skin in use.
#pragma once

#include <windows.h>

#include <map>
#include <string>

class IFrameSkin {
public:
    virtual ~IFrameSkin() = default;
    // Pops up the skin menu with its right edge at (x, y) for the owner; the chosen command, 0 when
    // the menu was dismissed.
    virtual int ShowSkinMenu(int x, int y, HWND owner) = 0;
    virtual const std::map<int, std::string>& GetSkinIndexMap() const = 0;
    virtual std::string GetSkinFile() const = 0;
    // Takes a switched-to skin as the chosen one (kept as [SKIN] Path); nothing by default.
    virtual void SetSkinFile(const std::string&) {}
    // The skin chosen in the menu and not yet applied: the one path the switch writes and its
    // timer applies.
    virtual void SetPendingSkinFile(const std::string& path) = 0;
    virtual std::string GetPendingSkinFile() const = 0;
};

class CGameSkin;

// The frame's view of the application's skin object.
class CGameSkinMenu : public IFrameSkin {
public:
    explicit CGameSkinMenu(CGameSkin& skin) : m_skin(skin) {}
    int ShowSkinMenu(int x, int y, HWND owner) override;
    const std::map<int, std::string>& GetSkinIndexMap() const override;
    std::string GetSkinFile() const override;
    void SetSkinFile(const std::string& path) override;
    void SetPendingSkinFile(const std::string& path) override;
    std::string GetPendingSkinFile() const override;
    CGameSkin& Skin() const { return m_skin; }

private:
    CGameSkin& m_skin;
};
