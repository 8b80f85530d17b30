// The table scene's own engine controls: one CTileSprite per tile and one CPlayerSeatCtrl per
// chair. They decide nothing: a tile shows its TileModel (picture by state, side and face, place,
// look) and a seat its CSeatModel (avatar, name boxes, ready mark, action word); the mouse events
// they receive go back to the scene, which asks the table model.
#pragma once

#include <string>

#include "engine/host/EngineControls.h"
#include "game/scene/SeatModel.h"

class CLongCardTable;

// Press 29010, hover 29011, no leave sound: the sounds of every button of the game.
void SetSceneButtonSounds(CEngineButton& button);

// Codes a tile or seat receives (besides the mouse events of its handler slots).
enum SceneControlCode : int {
    TILE_ARRIVED = 33,  // a move Apply of the tile ended
    TILE_SETTLED = 35,  // refresh after a move
    SEAT_ARRANGE = 32,  // the seat arranges its hand
    SEAT_LAYOUT = 14,
};

class CTileSprite : public CEngineControl {
public:
    CTileSprite(CLongCardTable& table, int index) : m_table(table), m_index(index) {}

    void OnCreate() override;
    int OnEvent(EngineMessage* message) override;

    // Shows the model: picture, look, z-order, visibility and, unless an animation moves the
    // tile, its place.
    void Refresh(const lc::TileModel& model);
    CPictureResource* Picture() const { return AsKind<CPictureResource>(Entity()); }
    int Index() const { return m_index; }
    // An animation moves the tile: Refresh leaves its place alone until it ends.
    void SetMoving(bool on) { m_moving = on; }
    bool IsMoving() const { return m_moving; }
    // The picture takes a frame of the named image (the kind's frame); false when it has none.
    bool ShowImage(const char* image, int frame, COLORREF key);

private:
    CLongCardTable& m_table;
    int m_index;
    bool m_moving = false;
    bool m_ownHandHandlers = false;
    std::string m_image;
    int m_frame = -1;
    COLORREF m_key = 0;
};

class CPlayerSeatCtrl : public CEngineControl {
public:
    CPlayerSeatCtrl(CLongCardTable& table, int chair) : m_table(table), m_chair(chair) {}

    void OnCreate() override;
    int OnEvent(EngineMessage* message) override;

    // Side 0 bottom, 1 left, 2 right; the texts of the two name boxes; `again` when the seat was
    // made before (the bubble takes the new side's picture).
    void Init(int side, const std::string& name, const std::string& secondName, bool again);
    void DrawNameBoxes();
    // Redraws the name boxes when the colour changes.
    void SetNameColour(COLORREF colour);
    // The avatar of the gender ("人物头像女" or "人物头像男") and the folder of the voice files.
    void LoadAvatar(const std::string& voiceFolder, bool female);
    const std::string& VoiceFolder() const { return m_voiceFolder; }
    void SetAvatarFrame(int frame);
    // Places avatar, name boxes and ready mark at the model's points.
    void Place(const lc::CSeatModel& model);
    void ShowReadyMark(bool on);
    void ShowBao(bool on);
    void ShowActionWord(int frame, bool fade);
    CResourceObject* Avatar() const;
    CResourceObject* ReadyMark() const;
    CResourceObject* ActionWord() const;
    CResourceObject* NameBox() const;
    CResourceObject* SecondNameBox() const;

private:
    CResourceObject* Find(DWORD id) const;

    CLongCardTable& m_table;
    int m_chair;
    int m_side = -1;
    std::string m_name, m_secondName, m_voiceFolder;
    bool m_female = false;
    COLORREF m_nameColour = 255;
    int m_textX = 0, m_textY = 0;  // where the fitting placed the name
    DWORD m_nameBox = 0, m_secondBox = 0, m_avatar = 0, m_readyMark = 0, m_bubble = 0, m_actionWord = 0, m_bao = 0;
    lc::ScreenPoint m_avatarPoint{};
};

// A button with a picture shown while the pointer is on it (the welfare button).
class CSoundButton : public CEngineButton {
public:
    int OnEvent(EngineMessage* message) override;
    void SetHoverEntity(DWORD id) { m_hover = id; }
    DWORD HoverEntity() const { return m_hover; }

private:
    DWORD m_hover = 0;
};

// The panel that tells how many leftover exchange tickets became silver (notification 401004).
class CGrantSilverPanel : public CEngineControl {
public:
    static constexpr int kCloseCode = 210079;

    void OnCreate() override;
    int OnEvent(EngineMessage* message) override;
    // The grant record: leftover tickets and the silver granted.
    void ShowResult(int tickets, int silver);
    CCanvasResource* Canvas() const { return AsKind<CCanvasResource>(Entity()); }
    CEngineButton* CloseButton() const { return m_close; }
    CEngineButton* SureButton() const { return m_sure; }

private:
    CEngineButton* MakeButton(const char* image, int dx, int dy);

    CEngineButton* m_close = nullptr;
    CEngineButton* m_sure = nullptr;
};
