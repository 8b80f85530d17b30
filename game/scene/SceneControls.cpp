/*
 * Shows the tiles, player seats, buttons and silver panel of the table scene as engine pictures
 * and canvases, and hands their events back to the table. A tile sprite is redrawn from its
 * TileModel by Refresh, while pointer and arrival messages reach the table through OnEvent with
 * the tile's index. A seat keeps ids of its pictures instead of pointers and looks them up before
 * use, so a picture that is not found turns the call into a no-op. Init creates a seat's name
 * boxes, ready mark and bubble, LoadAvatar its avatar, and Place moves them to the seat model's
 * points; the action word needs both Init and LoadAvatar first. The silver panel builds its canvas
 * before its buttons and stays hidden until ShowResult.
 */
#include "game/scene/SceneControls.h"

#include <cstdio>
#include <cstring>

#include "engine/base/EngineServices.h"
#include "engine/base/EngineText.h"
#include "engine/core/MouseControl.h"
#include "engine/text/TextRenderer.h"
#include "game/scene/LongCardTable.h"

using namespace lc;

namespace {

constexpr DWORD kSeatChildLinks = 98339;    // position, z-order and visibility
constexpr DWORD kBubbleWordLinks = 114799;  // the action word follows its bubble
constexpr DWORD kAvatarLinks = 98338;
constexpr int kTileLayer = 2;

// The picture of a tile: its image by state and side (the back for a hidden face).
const char* TileImage(const TileModel& t) {
    // A negative tile id counts as a hidden face even when faceUp is set; Refresh makes the same
    // test before it asks for the tile's kind.
    if (!t.faceUp || t.tile < 0) return "长牌背面";
    switch (t.state) {
    case TILE_DISCARDED:
        // An own discard borrows the picture that side 2 uses for its other tiles, while discards
        // of the other sides share one picture.
        return t.side == 0 ? "长牌右" : "长牌";
    case TILE_THROWN:
    case TILE_TURNED_UP:
        return "长牌大";
    default:
        return t.side == 1 ? "长牌左" : t.side == 2 ? "长牌右" : "长牌亮";
    }
}

CScriptValue SoundText(const char* text) {
    CScriptValue value;
    value = text;
    return value;
}

}  // namespace

void SetSceneButtonSounds(CEngineButton& button) {
    button.SetSounds(SoundText("29010"), SoundText("29011"), SoundText("0"));
}

// ---- CTileSprite ----

void CTileSprite::OnCreate() {
    // The picture starts off the screen with no image and no size; the first Refresh supplies
    // image, size and place.
    CPictureResource* picture = CreatePicture(kTileLayer, -100, -100, 0, 0, 0, 0, 0, 0, "主牌体", kEngineNoColor);
    if (picture) m_system->BindControl(m_control, picture, 0x90);
}

// Returns true when the wanted image is in place, including when nothing had to change. A failed
// lookup keeps the old picture and the remembered values, so the next call tries again.
bool CTileSprite::ShowImage(const char* image, int frame, COLORREF key) {
    CPictureResource* picture = Picture();
    if (!picture) return false;
    // An unchanged image returns before SetSize, so a refresh does not reset a size that an
    // animation gave the tile.
    if (m_image == image && m_frame == frame && m_key == key) return true;
    ImageRef ref{};
    if (!GetImageFrame(&ref, image, frame) || !ref.imageId) return false;
    picture->SetImage(ref.imageId, ref.sourceX, ref.sourceY, ref.width, ref.height, key);
    picture->SetSize(ref.width, ref.height);
    m_image = image;
    m_frame = frame;
    m_key = key;
    return true;
}

void CTileSprite::Refresh(const TileModel& t) {
    CPictureResource* picture = Picture();
    if (!picture) return;
    // Only an own in-hand tile answers the pointer.
    const bool own = t.side == 0 && t.state == TILE_IN_HAND;
    // Handlers are switched only when the tile enters or leaves the own hand. The flag changes
    // inside this block, so without a control the switch stays due for a later refresh.
    if (own != m_ownHandHandlers && m_control) {
        for (int slot : {kEventEnter, kEventLeave, kEventClick, kEventLeftDrag, kEventLeftUp}) {
            // Zero as code and target removes the handler. A tile thrown from the own hand turns
            // own to false, and all five slots are cleared.
            m_control->SetEventHandler(slot, own ? slot : 0, own ? m_control->id : 0, nullptr);
        }
        m_ownHandHandlers = own;
    }
    // A frozen tile keeps its current image and angle but still follows the model in colour,
    // alpha, order, place and visibility.
    if (t.state != TILE_FROZEN) {
        const char* image = TileImage(t);
        // The frame is the tile's kind for a face and 0 for the back, matching the image TileImage
        // picks.
        const int frame = (t.faceUp && t.tile >= 0) ? GetTileKind(t.tile) : 0;
        ShowImage(image, frame, t.backColour);
        // Faces come drawn for their side; a back turns with its seat.
        const bool back = !t.faceUp || t.tile < 0;
        // A back on side 1 is turned by 270 degrees and one on side 2 by 90. Once the tile shows
        // its face the angle becomes 0 again.
        const double angle = back && t.side == 1 ? 270.0 : back && t.side == 2 ? 90.0 : 0.0;
        if (picture->GetAngle() != angle) picture->SetAngle(angle);
    }
    picture->SetBackColor(t.backColour);
    picture->SetAlpha(t.alpha);
    picture->SetZOrder(t.z);
    // During a flight the model's position is not applied, as that would pull the tile out of its
    // path; TILE_ARRIVED and TILE_SETTLED clear the flag.
    if (!m_moving) picture->MoveTo(t.x, t.y);
    // A taken tile stays hidden even if the model still marks it as shown.
    const bool visible = t.shown && t.state != TILE_TAKEN;
    if (visible) picture->Show();
    else picture->Hide();
    picture->UpdateResourceObject();
}

int CTileSprite::OnEvent(EngineMessage* message) {
    if (!message) return 1;
    switch (message->code) {
    case kEventEnter:
        m_table.OnTileHover(m_index, true);
        break;
    case kEventLeave:
        m_table.OnTileHover(m_index, false);
        break;
    case kEventClick:
        m_table.OnTileClick(m_index);
        break;
    case kEventLeftDrag:
    case kEventLeftUp:
        // Drag and release share one path, and the flag passed on tells the table which it was.
        // Without a mouse record there is no position, so the event is dropped.
        if (const auto* pointer = static_cast<const MouseEventRecord*>(message->data)) {
            m_table.OnTileDrag(m_index, message->code == kEventLeftUp, pointer->x, pointer->y);
        }
        break;
    case TILE_ARRIVED:
        // Cleared before the table is told, so a refresh made from that call can already place the
        // tile.
        m_moving = false;
        m_table.OnTileArrived(m_index);
        break;
    case TILE_SETTLED:
        m_moving = false;
        m_table.OnTileSettled(m_index);
        break;
    default:
        break;
    }
    return 1;
}

// ---- CPlayerSeatCtrl ----

void CPlayerSeatCtrl::OnCreate() {
    // Init attaches the name boxes to this node, so the node has to exist before Init runs.
    CResourceObject* node = CreateNodeObject(kTileLayer, "座位");
    if (!node) return;
    m_system->BindControl(m_control, node, 0x90);
    node->Show();
    node->UpdateResourceObject();
}

// Id 0 stands for a picture not created yet. Callers must expect null.
CResourceObject* CPlayerSeatCtrl::Find(DWORD id) const { return id && m_system ? m_system->FindObject(id) : nullptr; }
CResourceObject* CPlayerSeatCtrl::Avatar() const { return Find(m_avatar); }
CResourceObject* CPlayerSeatCtrl::ReadyMark() const { return Find(m_readyMark); }
CResourceObject* CPlayerSeatCtrl::ActionWord() const { return Find(m_actionWord); }
CResourceObject* CPlayerSeatCtrl::NameBox() const { return Find(m_nameBox); }
CResourceObject* CPlayerSeatCtrl::SecondNameBox() const { return Find(m_secondBox); }

void CPlayerSeatCtrl::Init(int side, const std::string& name, const std::string& secondName, bool again) {
    m_side = side;
    // The limit of 31 goes through GbkPrefixLength because a GBK character can take two bytes and
    // a plain cut could halve one. The second name is not cut here.
    m_name = name.substr(0, GbkPrefixLength(name.data(), name.size(), 31));
    m_secondName = secondName;
    CResourceObject* node = Entity();
    ImageRef ref{};
    // A negative side falls back to bubble image 0.
    const std::string bubbleImage = "聊天泡泡" + std::to_string(side < 0 ? 0 : side);
    // The name box id doubles as the mark that the seat's pictures exist: the first call creates
    // them and returns, later calls take the path below.
    if (!m_nameBox) {
        CCanvasResource* box = CreateCanvas(4, -100000, -100000, 80, 25, kEngineNoColor);
        CCanvasResource* second = CreateCanvas(4, -100000, -100000 + 25, 80, 25, kEngineNoColor);
        if (box) m_nameBox = box->GetId();
        if (second) m_secondBox = second->GetId();
        if (node && box) node->AddChildObject(box, kSeatChildLinks);
        if (node && second) node->AddChildObject(second, kSeatChildLinks);
        DrawNameBoxes();
        GetImageFrame(&ref, "准备", 0);
        if (CPictureResource* mark = CreatePicture(4, -100000, -100000, ref.imageId, ref.sourceX, ref.sourceY,
                                                   ref.width, ref.height, 0, "准备", kEngineNoColor)) {
            m_readyMark = mark->GetId();
            mark->Hide();
            mark->UpdateResourceObject();
        }
        GetImageFrame(&ref, bubbleImage.c_str(), 0);
        CPictureResource* bubble = CreatePicture(4, -100000, -100000, ref.imageId, ref.sourceX, ref.sourceY,
                                                 ref.width, ref.height, 0, "泡泡", kEngineNoColor);
        GetImageFrame(&ref, "效果字", 0);
        // The word sits 10 pixels right of its bubble, or left of it on side 2: from -100000 that
        // gives -99990 or -100010. ShowActionWord uses the same offset.
        CPictureResource* word = CreatePicture(4, side == 2 ? -100010 : -99990, -100000, ref.imageId, ref.sourceX,
                                               ref.sourceY, ref.width, ref.height, 0, "效果字", kEngineNoColor);
        if (bubble) {
            m_bubble = bubble->GetId();
            bubble->SetZOrder(5000);
            bubble->Hide();
            bubble->UpdateResourceObject();
        }
        if (word) {
            m_actionWord = word->GetId();
            word->SetZOrder(5001);
            if (bubble) bubble->AddChildObject(word, kBubbleWordLinks);
            word->Hide();
            word->UpdateResourceObject();
        }
        return;
    }
    (void)again;
    // A repeated Init may bring another side, so the bubble takes that side's image and is put
    // away. The word needs no new offset here because ShowActionWord places it each time.
    if (auto* bubble = AsKind<CPictureResource>(Find(m_bubble))) {
        GetImageFrame(&ref, bubbleImage.c_str(), 0);
        bubble->SetImage(ref.imageId, ref.sourceX, ref.sourceY, ref.width, ref.height, kEngineNoColor);
        bubble->MoveTo(-100000, -100000);
        bubble->Hide();
        bubble->UpdateResourceObject();
    }
    DrawNameBoxes();
}

void CPlayerSeatCtrl::DrawNameBoxes() {
    CCanvasResource* box = AsKind<CCanvasResource>(Find(m_nameBox));
    CCanvasResource* second = AsKind<CCanvasResource>(Find(m_secondBox));
    if (!box || !second) return;
    // The name takes the size, pitch and start that fit it into its box (shortened with ".." when
    // it is too long); the second name is drawn in the same style at the same point.
    box->Clear();
    box->SetTextRenderer(GetTextRenderer(), 1);
    CanvasRecord* record = box->Record();
    std::string name = PlainTextMarkup(m_name);
    if (IEngineDrawing* drawing = GetEngineDrawing(); drawing && record) {
        // The text is fitted inside the string's own buffer and the start point comes back packed
        // in one value. Without a drawing service the last start point is used.
        const std::uint64_t at =
            drawing->FitTextInBox(record->width, record->height, &name[0], &record->style, 0, 0, 0);
        // Fitting may have shortened the text in place, so the string is cut at its first
        // terminator.
        name.resize(std::strlen(name.c_str()));
        m_textX = FitPointX(at);
        m_textY = FitPointY(at);
    }
    box->SetTextColor(m_nameColour);
    box->DrawText(m_textX, m_textY, name.c_str());
    second->Clear();
    second->SetTextRenderer(GetTextRenderer(), 1);
    // Has to follow the fitting above, which writes the size and pitch into this style.
    if (record && second->Record()) second->Record()->style = record->style;
    second->SetTextColor(0xD0C939);
    second->DrawText(m_textX, m_textY, PlainTextMarkup(m_secondName).c_str());
    for (CCanvasResource* canvas : {box, second}) {
        canvas->Show();
        canvas->UpdateResourceObject();
    }
}

void CPlayerSeatCtrl::SetNameColour(COLORREF colour) {
    if (colour == m_nameColour) return;
    m_nameColour = colour;
    DrawNameBoxes();
}

// The first call creates the avatar at the point last stored by Place; later calls only swap its
// image for the other sex, so place and order remain.
void CPlayerSeatCtrl::LoadAvatar(const std::string& voiceFolder, bool female) {
    m_voiceFolder = voiceFolder;
    m_female = female;
    ImageRef ref{};
    GetImageFrame(&ref, female ? "人物头像女" : "人物头像男", 0);
    if (auto* avatar = AsKind<CPictureResource>(Find(m_avatar))) {
        avatar->SetImage(ref.imageId, ref.sourceX, ref.sourceY, ref.width, ref.height, kEngineNoColor);
        avatar->UpdateResourceObject();
        return;
    }
    CPictureResource* avatar = CreatePicture(4, m_avatarPoint.x, m_avatarPoint.y, ref.imageId, ref.sourceX,
                                             ref.sourceY, ref.width, ref.height, 0, "头像", kEngineNoColor);
    if (!avatar) return;
    m_avatar = avatar->GetId();
    avatar->SetZOrder(10);
    avatar->Show();
    avatar->UpdateResourceObject();
    GetImageFrame(&ref, "包子动画", 0);
    if (CPictureResource* bao = CreatePicture(4, m_avatarPoint.x, m_avatarPoint.y - 35, ref.imageId, ref.sourceX,
                                              ref.sourceY, ref.width, ref.height, 0, "包子", kEngineNoColor)) {
        m_bao = bao->GetId();
        bao->SetZOrder(11);
        // The animation picture hangs on the avatar, 35 pixels above it, and stays hidden until
        // ShowBao.
        avatar->AddChildObject(bao, kAvatarLinks);
        bao->Hide();
        bao->UpdateResourceObject();
    }
}

void CPlayerSeatCtrl::SetAvatarFrame(int frame) {
    if (auto* avatar = AsKind<CPictureResource>(Find(m_avatar))) {
        // Frames out of range and the current frame are ignored; with 4 frames, 0 to 3 are
        // accepted.
        if (frame >= 0 && frame < avatar->GetFrameCount() && frame != avatar->GetFrame()) {
            avatar->SetFrame(frame);
            avatar->UpdateResourceObject();
        }
    }
}

void CPlayerSeatCtrl::Place(const CSeatModel& model) {
    // Stored first, so an avatar that LoadAvatar creates later starts at the right point.
    m_avatarPoint = model.AvatarPoint();
    if (CResourceObject* avatar = Avatar()) {
        avatar->MoveTo(m_avatarPoint.x, m_avatarPoint.y);
        avatar->UpdateResourceObject();
    }
    if (CResourceObject* box = Find(m_nameBox)) {
        box->MoveTo(m_avatarPoint.x, m_avatarPoint.y + 53);
        box->SetZOrder(11);
        box->UpdateResourceObject();
    }
    if (CResourceObject* second = Find(m_secondBox)) {
        // The boxes are 25 high, so 53 + 25 = 78 puts the second name directly under the first.
        second->MoveTo(m_avatarPoint.x, m_avatarPoint.y + 78);
        second->SetZOrder(11);
        second->UpdateResourceObject();
    }
    if (CResourceObject* mark = ReadyMark()) {
        const ScreenPoint p = model.ReadyMarkPoint();
        mark->MoveTo(p.x, p.y);
        mark->UpdateResourceObject();
    }
}

void CPlayerSeatCtrl::ShowReadyMark(bool on) {
    CResourceObject* mark = ReadyMark();
    if (!mark || (mark->IsVisible() != 0) == on) return;
    if (on) mark->Show();
    else mark->Hide();
    mark->UpdateResourceObject();
}

void CPlayerSeatCtrl::ShowBao(bool on) {
    auto* bao = AsKind<CPictureResource>(Find(m_bao));
    if (!bao || (bao->IsVisible() != 0) == on) return;
    if (on) {
        bao->Show();
        bao->UpdateResourceObject();
        // Turning it on again while visible returns above, so the running animation is not started
        // twice.
        ApplyAnimate(bao, 0, -1, 0, 0, kNoMessage);
    } else {
        CancelEntityApplies(bao->GetId(), 3, 0);
        bao->Hide();
        bao->UpdateResourceObject();
    }
}

void CPlayerSeatCtrl::ShowActionWord(int frame, bool fade) {
    auto* bubble = AsKind<CPictureResource>(Find(m_bubble));
    auto* word = AsKind<CPictureResource>(Find(m_actionWord));
    CResourceObject* avatar = Avatar();
    if (!bubble || !word || !avatar) return;
    word->SetFrame(frame);
    // Drops what is still pending from an earlier word, so its timed step cannot act on the new
    // one.
    CancelEntityApplies(bubble->GetId(), 3, 0);
    // From a corner of the avatar it grows into place beside it.
    const int cornerX = m_side == 2 ? avatar->GetLeft() : avatar->GetRight();
    const int cornerY = m_side == 0 ? avatar->GetBottom() : avatar->GetTop();
    // The bubble ends 60 pixels beyond the avatar's edge, to the left for side 2. With edges at
    // 900 and 960, side 2 gets 840 and the others 1020.
    const int toX = m_side == 2 ? avatar->GetLeft() - 60 : avatar->GetRight() + 60;
    const int toY = avatar->GetY();
    constexpr int width = 117, height = 118;
    bubble->MoveTo(cornerX, cornerY);
    word->MoveTo(cornerX + (m_side == 2 ? -10 : 10), cornerY);
    bubble->Show();
    word->Show();
    bubble->UpdateResourceObject();
    word->UpdateResourceObject();
    // Growing from 1 by 1 and moving outwards are gathered in one group and started together after
    // it is closed. The timed step for a fading word is added outside the group.
    const DWORD group = BeginEvent();
    ApplyResize(bubble, 1, 1, width, height, 10, 10, 0, 0, kNoMessage);
    ApplyMove(bubble, 0, toX, toY, 10, 0, kNoMessage);
    EndEvent();
    StartEvent(group);
    if (fade) ApplyShow(bubble, 0, 0, 2000, kNoMessage, false);
}

int CPlayerSeatCtrl::OnEvent(EngineMessage* message) {
    if (!message) return 1;
    if (message->code == SEAT_ARRANGE) m_table.OnSeatArrange(m_chair);
    return 1;
}

// ---- CSoundButton ----

int CSoundButton::OnEvent(EngineMessage* message) {
    // The hover picture is extra: the event still goes on to the base button, which handles its
    // own look and clicks.
    if (message && (message->code == kEventEnter || message->code == kEventLeave) && m_hover && m_system) {
        if (CResourceObject* hover = m_system->FindObject(m_hover)) {
            if (message->code == kEventEnter) hover->Show();
            else hover->Hide();
            hover->UpdateResourceObject();
        }
    }
    return CEngineButton::OnEvent(message);
}

// ---- CGrantSilverPanel ----

CEngineButton* CGrantSilverPanel::MakeButton(const char* image, int dx, int dy) {
    auto* button = CreateEngineObject(*m_system, new CEngineButton);
    // Both panel buttons carry the same code, so either one makes OnEvent hide the panel.
    button->Create(image, kCloseCode, nullptr, 0);
    SetSceneButtonSounds(*button);
    button->SetDrawFlags(4);
    button->SetZOrder(110001);
    CResourceObject* panel = Entity();
    if (panel && button->Entity()) {
        // Offsets count from the panel's centre: with the panel at 512, 384 the close button lies
        // at 724, 272.
        button->MoveTo(panel->GetX() + dx, panel->GetY() + dy);
        AttachChild(panel, button->Entity(), kButtonCanvasLinks);
    }
    return button;
}

void CGrantSilverPanel::OnCreate() {
    CCanvasResource* canvas = CreateCanvas(4, -100000, -100000, 457, 288, kEngineNoColor);
    if (!canvas) return;
    canvas->SetZOrder(110000);
    canvas->UpdateResourceObject();
    // Must come before MakeButton, which places and attaches a button only if the panel already
    // has its entity.
    BindEntity(canvas);
    SetEventHandler(kEventLeftDrag, kEventLeftDrag, nullptr);
    m_close = MakeButton("btnClose", 212, -112);
    m_sure = MakeButton("btnSure", 0, 100);
    MoveTo(GetScreenWidth() / 2, GetScreenHeight() / 2);
    Hide();
}

int CGrantSilverPanel::OnEvent(EngineMessage* message) {
    if (!message) return 1;
    const auto* record = static_cast<const MouseEventRecord*>(message->data);
    // Dragging is refused while the panel is hidden or an animation runs on it, since both would
    // move it at once.
    if (message->code == kEventLeftDrag && record && IsVisible() && Entity() &&
        !m_system->HasApplyOn(Entity()->GetId())) {
        MoveBy(record->dx, record->dy);
    } else if (message->code == kCloseCode) {
        Hide();
    }
    return 1;
}

// Hides the panel before redrawing, so without a canvas it stays hidden. The canvas is cleared
// first because the panel is reused for later results.
void CGrantSilverPanel::ShowResult(int tickets, int silver) {
    Hide();
    CCanvasResource* canvas = Canvas();
    if (!canvas) return;
    canvas->Clear();
    ImageRef ref{};
    // A background that cannot be found is left out, and the text is still drawn.
    if (GetImageFrame(&ref, "picGrantSilverResult", 0) && ref.imageId) {
        canvas->DrawImage(0, 0, ref, ref.width, ref.height, 0.0, 1.0, kEngineNoColor);
    }
    canvas->SetTextRenderer(GetTextRenderer(), 1);
    canvas->SetFont(18, 400, "宋体");
    canvas->SetTextColor(0x666666);
    char line[160];
    std::snprintf(line, sizeof line, "您在vez兑换活动中剩余%d张兑换券，", tickets);
    canvas->DrawText(78, 140, line);
    std::snprintf(line, sizeof line, "已折合成%d两银子发放到游戏中。", silver);
    canvas->DrawText(87, 170, line);
    Show();
    // Centred on each showing, so a panel dragged aside earlier opens in the middle again.
    MoveTo(GetScreenWidth() / 2, GetScreenHeight() / 2);
}
