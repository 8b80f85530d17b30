/*
 * Joins the table model to the engine. Host calls, engine messages, timers and pointer events
 * arrive here and are passed to the model; Sync then copies the model's state to tiles, seats,
 * buttons, clocks and pictures. In the other direction the model calls the output methods, which
 * post messages, build animations or ask the host. Queued model events wait in m_pending under a
 * ticket until their engine message comes back, so clearing that map cancels them. OnStart has to
 * build the engine objects before OnStarted lets the model run.
 */
#include "game/scene/LongCardTable.h"

#include <algorithm>
#include <cstring>
#include <ctime>

#include "engine/base/EngineFiles.h"
#include "engine/base/EngineLog.h"
#include "engine/base/EnginePlatform.h"
#include "engine/core/EngineClock.h"
#include "engine/core/MouseControl.h"
#include "engine/render/ScreenRenderer.h"
#include "engine/render/Screenshot.h"
#include "engine/render/SoundManager.h"
#include "engine/text/TextRenderer.h"
#include "framework/logic/TableRandom.h"
#include "utility/ui/ChatMarkup.h"

#ifdef _WIN32
#include "engine/host/RQGameTableView.h"
#endif

using namespace lc;

namespace {

constexpr COLORREF kKey = 0xFF00FF;
constexpr COLORREF kBackground = 0x888653;
// Pictures and panels are created at this coordinate; their real place comes later from the layout
// through MoveTo.
constexpr int kOffScreen = -100000;
constexpr DWORD kPanelLinks = 0x1C06F;
constexpr int kSoundPress = 29010;
constexpr int kSoundHover = 29011;
// Shares the id space of m_timers with the result, start and turn timers, so it must differ from
// them: OnTimer chooses its action by id alone.
constexpr int kRestoreRetryTimer = 1113;
constexpr int kRestoreRetryMs = 3000;
// With 3000 ms between tries, five retries cover about 15 seconds before ScheduleRestoreRetry
// gives up. A successful RebuildFromTable sets the count back to zero.
constexpr int kMaxRestoreRetries = 5;

// A heap block of one 32-bit value, the data of the scene's engine messages.
void* IntBlock(std::int32_t value) {
    void* block = AllocMessageData(sizeof value);
    // Copying the bytes puts no demand on the alignment or type of the raw block; IntOf reads it
    // back the same way.
    std::memcpy(block, &value, sizeof value);
    return block;
}

// Counterpart of IntBlock. Null gives 0, so a message posted without data reads as the value 0. A
// block that is not null must hold at least four bytes.
std::int32_t IntOf(const void* data) {
    std::int32_t value = 0;
    if (data) std::memcpy(&value, data, sizeof value);
    return value;
}

// A window timer without a window: an Apply that never finishes and queues the tick of timer
// param1 at each of its own ticks, so the ticks keep the timer's cadence.
int SceneTimerStep(CResourceObject*, ApplyParams* b, CEntitySystem* system, DWORD) {
    // The tick is queued instead of calling OnTimer here. By the time OnGameMessage gets it the
    // timer may have been killed, and the lookup in m_timers then drops it.
    system->PostMessage(kSceneTimerTick, IntBlock(b->param1));
    return 0;
}

// Codes whose data may be a ticket of m_pending instead of a plain value. The first test is a
// range, so a code placed between EV_DEFERRED_MESSAGE and EV_CHAT_LINE counts as queued too.
bool IsQueuedCode(int code) {
    return (code >= EV_DEFERRED_MESSAGE && code <= EV_CHAT_LINE) || code == EV_APPLY_TURN || code == EV_COUNT_CHECK;
}

// The action buttons: bit, image, click code.
struct ActionButtonEntry {
    // Key of the button in m_actionButtons, and the bit that SyncButtons asks the model about.
    std::uint32_t bit;
    const char* image;
    int code;
};
// Throw and steal share click code 210007, so the model receives the same event from both.
// ACTION_KILL and ACTION_TUHUO are added to the same map by BuildUi, as text buttons.
constexpr ActionButtonEntry kActionButtons[] = {
    {ACTION_PENG, "按钮碰", 210004},  {ACTION_CHI, "按钮吃", 210003},   {ACTION_OPEN, "按钮起", 210008},
    {ACTION_PASS, "按钮过", 210009},  {ACTION_THROW, "按钮打", 210007}, {ACTION_STEAL, "按钮偷", 210007},
    {ACTION_KOU, "按钮扣", 210010},   {ACTION_HU, "按钮胡", 210012},    {BUTTON_CANCEL_CHI, "按钮消", 210013},
};

// The result panel's rows and the revealed hands (tile ids in order) as the scene shows them.
void LogRoundEnd(const CLongCardTableModel& model) {
    std::string line = "Round end shown: winner " + std::to_string(model.resultPanel.winner);
    for (int c = 0; c < kChairs; ++c) {
        const ResultPanelModel::Row& row = model.resultPanel.rows[c];
        line += " | chair " + std::to_string(c) + " points " + std::to_string(row.points) + " silver " +
                std::to_string(row.silver) + " hand";
        std::vector<std::int32_t> hand;
        for (const TileModel& t : model.tiles) {
            // A hand tile that is still face down is left out, so the log shows nothing after
            // "hand" for a chair whose tiles were not revealed.
            if (t.chair == c && t.state == TILE_IN_HAND && t.faceUp) hand.push_back(t.tile);
        }
        std::sort(hand.begin(), hand.end());
        for (std::int32_t id : hand) line += " " + std::to_string(id);
    }
    WriteGameLog("%s", line.c_str());
}

}  // namespace

// The model gets this scene as its output interface and the host's table block as its data. The
// host is held by reference and must outlive the scene.
CLongCardTable::CLongCardTable(ITableSceneHost& host) : m_host(host), m_model(*this, host.Table()) {}

CLongCardTable::~CLongCardTable() = default;

// ---- Screen ----

void CLongCardTable::OnAttached() {
    if (m_host.IsSmallScreen()) SetLogicalSize(nullptr, 780, 720, 1);
}

// A device at least 600 high maps one logical unit to one pixel. A lower one gets a logical height
// of 720 and a width in the desktop's proportions, so the layout has the same room and the picture
// is scaled.
void CLongCardTable::ResizeScreen(void* dc, int width, int height) {
    SetDeviceSize(dc, width, height);
    if (GetDeviceHeight() >= 600) {
        SetLogicalSize(dc, GetDeviceWidth(), GetDeviceHeight(), 0);
        return;
    }
    // These proportions stand when no desktop measure is available, and lead to 4 * 720 / 3 = 960.
    int horz = 4, vert = 3;
#ifdef _WIN32
    if (HDC screen = ::GetDC(nullptr)) {
        horz = ::GetDeviceCaps(screen, HORZRES);
        vert = ::GetDeviceCaps(screen, VERTRES);
        ::ReleaseDC(nullptr, screen);
    }
#endif
    // Multiplying before dividing matters in integers: a 1920 by 1080 desktop gives 1920 * 720 /
    // 1080 = 1280, while dividing first would give 1 * 720. A height of zero takes 960 instead of
    // dividing by it.
    SetLogicalSize(dc, vert > 0 ? horz * 720 / vert : 960, 720, 1);
}

void CLongCardTable::OnScreenInit() {
    SetEngineTimerMode(2);
    // Set before the registrations below, which give their file names without a path.
    SetResourceFolder("skins\\Common");
    SetBackgroundColor(kBackground);
    // The second argument is the name that SetCursor uses later, so the two must agree: 移牌 is
    // chosen while a tile is dragged, 出牌 when the model sets throwCursor, 标准 otherwise.
    RegisterCursor("标准.ani", "标准", 1);
    RegisterCursor("抓牌.ani", "移牌", 1);
    RegisterCursor("出牌.ani", "出牌", 1);
    RegisterCursor("看牌.ani", "看牌", 1);
}

void CLongCardTable::OnScreenReady() {
    SetResourceFolder("skins\\Common");
    RegisterPalette("pal.quad", 1);
    LoadImageFolder("skins\\Common", 1);
    RegisterImage("waitsolo.pps", 1, "waitsolo", kKey, 1);
    RegisterScript("游戏脚本.rqs", 1, 1);
    // Starts zeroed, so imageId stays 0 when nothing is found and the background is left alone.
    ImageRef back{};
    if (GetImageFrame(&back, "桌面", 0) && back.imageId) SetBackgroundImage(back);
    // Comes last, so the model hears that the screen is ready after the palette, images and script
    // have been registered.
    m_model.SetScreenReady(true);
}

// Recomputes everything that depends on the screen size. The order counts: the model gets the
// size, lays the scene out, the seats move to their new places, and Sync then reads the finished
// layout.
void CLongCardTable::OnScreenChanged() {
    if (IScreenRenderer* renderer = GetScreenRenderer()) {
        ViewRect view{};
        renderer->GetViewRect(&view);
        SetViewCenter(view.centerX, view.centerY);
    }
    m_model.SetScreen(GetScreenWidth(), GetScreenHeight());
    // The layout needs the look button's height; 0 stands in while that button or its entity does
    // not exist yet.
    m_model.LayoutScene(m_lookButton && m_lookButton->Entity() ? m_lookButton->Entity()->GetHeight() : 0);
    for (int c = 0; c < kChairs; ++c) {
        if (m_seats[c]) m_seats[c]->Place(m_model.seats[c]);
    }
    Sync();
    InvalidateScreen();
}

// ---- Start ----

void CLongCardTable::OnStart() {
    WriteLog("全局初始化开始!");
    SetFullScreenRedraw(0);
    m_model.SetScreen(GetScreenWidth(), GetScreenHeight());
    // The own chair is set before CreateSeats and CreateNumberFonts, which translate between
    // chairs and seats.
    m_model.SetOwnChair(m_host.OwnChair(), m_host.IsLookerOn());
    for (int c = 0; c < kChairs; ++c) m_model.SetChairName(c, m_host.ChairPlayerName(c));
    m_model.SetFaceId(m_host.Settings().faceId);
    for (CSeatModel& seat : m_model.seats) seat.SetColourTags(m_host.Settings().colorTag != 0);
    // Has to precede CreateNumberFonts, which hangs the result clock on the panel made here.
    BuildUi();
    CreateSeats();
    CreateNumberFonts();
    CreateTiles();
    SetMouseEventHandler(kEventKeyUp, 210040, 0);
    // Releasing the right button sends the code of the pass button, so both reach the model as one
    // and the same event.
    SetMouseEventHandler(kEventRightUp, 210009, 0);
    // The turn timer takes an id from the resource manager; the fixed number serves when there is
    // no manager.
    m_turnTimerId = GetResourceManager() ? GetResourceManager()->NewResourceId() : 19840323;
    m_model.timeoutTicks = 0;
    m_model.animationSkips = 0;
    m_model.autoPlay = 0;
    // A round in progress keeps its table data, so that entering or returning in the middle of it
    // does not wipe the tiles.
    if (!(m_host.Table().status & STATUS_RUNNING)) m_model.ResetTable();
    if (CSoundManager* sound = Sound()) {
        sound->EnableSamples();
        sound->SetSoundFolder(GetProgramFolder() + "sound\\Common\\");
        sound->SetMute(m_host.Settings().soundEffect ? 0 : 1);
        // ToggleMusic would stop music that is already playing, hence the second test.
        if (m_host.Settings().music && !sound->IsMusicPlaying()) ToggleMusic();
    }
    CreateStartExtras();
    WriteLog("全局初始化结束!");
    // Places and shows what was created above; until now the objects stood at provisional
    // coordinates.
    OnScreenChanged();
}

void CLongCardTable::OnStarted() {
    WriteLog("游戏开始!...");
    m_started = true;
    StartContext context;
    context.enteredAsPlayer = m_host.IsEnteredAsPlayer();
    const std::uint32_t room = m_host.RoomType();
    context.roomTypeBit1 = (room & ROOM_STARTS_BY_ITSELF) != 0;
    context.restarted = m_host.IsRestarted();
    // Both bits are required, the same condition under which RequestTableChange agrees to ask for
    // another table.
    context.roomTypeBits67 = (room & ROOM_CHANGE_TABLE_A) && (room & ROOM_CHANGE_TABLE_B);
    context.standalone = m_host.IsStandalone();
    // Seeded ahead of the model's own start, so whatever is drawn from the shared generator from
    // there on uses the new seed.
    if (context.standalone) SharedTableRandom().Seed(GetEngineTickCount());
    m_model.SetStarted(true);
    m_model.OnStarted(context);
    // The model raises this flag as a one-time request. Clearing it before acting keeps the
    // countdown from being started again by the same request.
    if (m_model.startCountdown) {
        m_model.startCountdown = false;
        StartWaitCountdown();
    }
    if (m_model.waitingAnimation) ShowWaitingAnimation();
    OnScreenChanged();
}

CSoundManager* CLongCardTable::Sound() const { return GetSoundManager(); }

// Passing a button lets the caller supply a subclass, as the welfare button does; null makes a
// plain one. The button comes back hidden, and its visibility is decided later, mostly by
// SyncButtons. A tip text also installs events 91 and 92, which show and hide the prompt box.
CEngineButton* CLongCardTable::CreateButton(const char* image, int clickCode, const char* tip, DWORD drawFlags,
                                            CEngineButton* button) {
    if (!button) button = new CEngineButton;
    CreateEngineObject(Entities(), button);
    button->Create(image, clickCode, nullptr, 0);
    SetSceneButtonSounds(*button);
    button->SetDrawFlags(drawFlags);
    if (tip && *tip) {
        button->SetTipText(tip);
        if (CControlRecord* control = button->GetControlRecord()) {
            control->SetEventHandler(kEventLongHover, 91, 0, nullptr);
            control->SetEventHandler(kEventAfterLongHover, 92, 0, nullptr);
        }
    }
    button->SetZOrder(100);
    button->Hide();
    return button;
}

CPictureResource* CLongCardTable::CreateImagePicture(int layer, const char* image, int z) {
    ImageRef ref{};
    GetImageFrame(&ref, image, 0);
    // Without a registered image there is nothing to show. Callers get null and leave their stored
    // id as it was.
    if (!ref.imageId) return nullptr;
    CPictureResource* picture = CreatePicture(layer, kOffScreen, kOffScreen, ref.imageId, ref.sourceX, ref.sourceY,
                                              ref.width, ref.height, 0, image, kKey);
    if (!picture) return nullptr;
    picture->SetZOrder(z);
    picture->Hide();
    picture->UpdateResourceObject();
    return picture;
}

void CLongCardTable::BuildUi() {
    SetLongPressTime(500);
    ImageRef frame{};
    GetImageFrame(&frame, "提示框", 0);
    // The prompt box takes the size of its frame image, or 200 by 40 if the image is missing.
    // OnSystemCallback91 resizes it to fit the text.
    if (CCanvasResource* prompt = CreateNamedCanvas(4, -1, -1, frame.width > 0 ? frame.width : 200,
                                                    frame.height > 0 ? frame.height : 40, kKey, "提示框")) {
        prompt->SetZOrder(1000000000);
        // Canvases and pictures are remembered by id and looked up with FindEntity before use, so
        // one that the engine has destroyed is found missing instead of being reached through a
        // stale pointer.
        m_promptBox = prompt->GetId();
    }
    m_startButton = CreateButton("Pelora开始", 210002, nullptr, 4);
    for (const ActionButtonEntry& entry : kActionButtons) {
        // SyncButtons walks this map and calls its buttons without a null test, so an entry must
        // hold a real button.
        m_actionButtons[entry.bit] = CreateButton(entry.image, entry.code, nullptr, 4);
    }
    m_kouDetailsButton = CreateButton("扣牌详细", 210014, nullptr, 4);
    if (CCanvasResource* details = CreateCanvas(4, GetScreenWidth() / 2, GetScreenHeight() / 2, 400, 200, 0xFF0000)) {
        m_kouDetails = details->GetId();
        if (CControlRecord* control = ApplyControl(details->GetId(), 0x90)) control->SetEventHandler(10, 45, 0, nullptr);
    }
    ImageRef look{};
    GetImageFrame(&look, "请求看牌", 0);
    m_lookButton = CreateAdvancedButton(210045, kOffScreen, kOffScreen, look.width, look.height, 0);
    if (m_lookButton) {
        m_lookButton->SetImage(look, 0.0, 1.0, 1);
        m_lookButton->SetSounds(kSoundPress, kSoundHover, 0);
    }
    m_screenshotButton = CreateButton("截图按钮", 210042, "截屏", 4);
    m_musicButton = CreateButton("音乐按钮", 210041, "音乐", 4);
    m_sortButton = CreateButton("排序按钮", 210043, "排序", 4);
    m_avatarButton = CreateButton("头像按钮", 210044, "换头像", 4);
    for (CEngineButton* tool : {m_screenshotButton, m_musicButton, m_sortButton, m_avatarButton}) tool->Show();
    // Builds a button with separate images for the normal, hovered and pressed states. The normal
    // image is passed a second time for the fourth state.
    auto textButton = [&](const char* normal, const char* hover, const char* pressed, int code) {
        auto* button = CreateEngineObject(Entities(), new CTextButton);
        button->CreateWithImages(normal, hover, pressed, normal, code, nullptr, 0);
        SetSceneButtonSounds(*button);
        button->SetZOrder(100);
        button->Hide();
        return button;
    };
    // Stored under their action bits like the image buttons, so placing and hiding them needs no
    // special case.
    m_actionButtons[ACTION_KILL] = textButton("杀_正常", "杀_接触", "杀_点击", 210005);
    m_actionButtons[ACTION_TUHUO] = textButton("吐火_正常", "吐火_接触", "吐火_点击", 210006);
    if (CCanvasResource* panel = CreateNamedCanvas(4, kOffScreen, kOffScreen, 352, 315, kKey, "结果框")) {
        m_resultPanel = panel->GetId();
        // The panel's parts stack upwards from here: panel 1000, close button 1001, result clock
        // 1002.
        panel->SetZOrder(1000);
        panel->Hide();
        panel->UpdateResourceObject();
        if (CControlRecord* control = ApplyControl(panel->GetId(), 0x90)) control->SetEventHandler(10, 45, 0, nullptr);
        m_closeButton = CreateButton("关闭按钮", 210015, nullptr, 4);
        m_closeButton->SetZOrder(1001);
        if (CResourceObject* close = m_closeButton->Entity()) {
            // The button is put at its offset from the panel first and then attached.
            // SyncResultPanel moves just the panel, so this link has to carry the button along.
            close->MoveTo(panel->GetX(), panel->GetY() + 135);
            AttachChild(panel, close, kPanelLinks);
        }
    }
    ImageRef digits{};
    GetImageFrame(&digits, "Pelora数字23", 0);
    // Builds a digit display that can also draw plus, minus and the two units. It serves the
    // result panel's numbers and both base value labels, which differ in the flags passed.
    auto signedClock = [&](DWORD flags) {
        auto* clock = CreateEngineObject(Entities(), new CDigitClock);
        clock->BuildDigits(digits, 10, 15, 20, 0, flags);
        for (const char* c : {"-", "+"}) {
            ImageRef ref{};
            GetImageFrame(&ref, c[0] == '-' ? "减号" : "加号", 0);
            clock->SetCharImage(c, ref);
        }
        ImageRef fen{}, liang{};
        GetImageFrame(&fen, "分", 0);
        GetImageFrame(&liang, "两", 0);
        clock->SetCharImage("分", fen);
        clock->SetCharImage("两", liang);
        return clock;
    };
    m_scoreClock = signedClock(0x11);
    // Makes a caption canvas with a digit display attached to it, and returns both through the
    // references. If the canvas cannot be made both stay as they were; SyncPictures tests the
    // digits before it uses them.
    auto label = [&](const char* image, const char* unit, DWORD& labelId, CDigitClock*& digitsOut) {
        CCanvasResource* canvas = CreateCanvas(2, -100, -100, 57, 16, kKey);
        if (!canvas) return;
        labelId = canvas->GetId();
        ImageRef ref{};
        if (GetImageFrame(&ref, image, 0) && ref.imageId) canvas->DrawImage(0, 0, ref, 57, 16, 0.0, 1.0, kKey);
        canvas->Hide();
        canvas->UpdateResourceObject();
        digitsOut = signedClock(0x111);
        ImageRef unitImage{};
        GetImageFrame(&unitImage, unit, 0);
        // The unit image is stored at index 16, and the next call selects that same index as the
        // unit to draw.
        digitsOut->PutCharImage(16, unit, unitImage);
        digitsOut->SetUnit(16);
        digitsOut->SetSignUnitSize(0, 0, 20, 15);
        digitsOut->SetUnitSignGaps(0, 5);
        // The digits begin 32 units into the 57 wide caption. They are placed before being
        // attached, so later moves of the caption keep this distance.
        digitsOut->MoveTo(canvas->GetX() + 32, canvas->GetY());
        if (CResourceObject* node = digitsOut->Entity()) AttachChild(canvas, node, kPanelLinks);
    };
    label("基础分", "分", m_baseScoreLabel, m_baseScoreDigits);
    label("基础银", "两", m_baseSilverLabel, m_baseSilverDigits);
}

void CLongCardTable::CreateSeats() {
    const std::string program = GetProgramFolder();
    for (int c = 0; c < kChairs; ++c) {
        auto* seat = CreateEngineObject(Entities(), new CPlayerSeatCtrl(*this, c));
        m_seats[c] = seat;
        // The last argument is false for a new seat, and true where OnPlayerChanged, OnPlayerLeft
        // and ReloadAvatarAndVoice fill an existing one again.
        seat->Init(ChairToSeat(c), m_host.ChairPlayerName(c), m_host.ChairLevelName(c), false);
        const bool female = m_host.IsChairFemale(c);
        seat->Place(m_model.seats[c]);
        // The folder follows the player's sex: "10" for female, "00" otherwise. OnPlayerChanged
        // and ReloadAvatarAndVoice use the same rule, so a change here belongs there too.
        seat->LoadAvatar(program + "sound\\" + (female ? "10\\" : "00\\"), female);
        if (const CResourceObject* avatar = seat->Avatar()) {
            // The avatar's size is known once the picture has been loaded, and the model is told
            // because it computes positions around the seat.
            m_model.seats[c].SetAvatarSize(avatar->GetWidth(), avatar->GetHeight());
        }
    }
    // PlayEffectFile passes bare file names, so the common folder must be the current one when the
    // seats are done.
    if (CSoundManager* sound = Sound()) sound->SetSoundFolder(program + "sound\\common\\");
}

CDigitClock* CLongCardTable::CreateClock(int value, int x, int y, int z) {
    auto* clock = CreateEngineObject(Entities(), new CDigitClock);
    ImageRef strip{}, five{}, ten{};
    GetImageFrame(&strip, "Pelora数字16", 0);
    GetImageFrame(&five, "Pelora数字15", 0);
    GetImageFrame(&ten, "Pelora数字14", 0);
    // The strip holds the ten digits side by side, so one digit is a tenth of its width: a strip
    // 200 wide gives digits 20 wide. A missing image leaves the width at 0.
    clock->BuildDigits(strip, 2, strip.width / 10, strip.height, 0, 0);
    clock->MoveTo(x, y);
    clock->SetValue(value);
    clock->SetZOrder(z);
    clock->AddImageRange(5, five);
    clock->AddImageRange(10, ten);
    clock->Hide();
    return clock;
}

void CLongCardTable::CreateNumberFonts() {
    m_turnClock = CreateClock(30, GetScreenWidth() / 2, GetScreenHeight() - 120, 100000);
    auto* result = CreateEngineObject(Entities(), new CDigitClock);
    ImageRef strip{};
    GetImageFrame(&strip, "Pelora数字20", 0);
    result->BuildDigits(strip, 2, strip.width / 10, strip.height, 0, 0);
    result->SetValue(15);
    result->SetZOrder(1002);
    if (CResourceObject* panel = ResultPanel()) {
        // Placed relative to the panel and then attached, so the clock travels with the panel when
        // SyncResultPanel moves it.
        result->MoveTo(panel->GetX() + 80, panel->GetY() + 134);
        if (CResourceObject* node = result->Entity()) AttachChild(panel, node, kPanelLinks);
    }
    result->Hide();
    m_resultClock = result;
    // Seat 0 is the player at the bottom of the own view; SeatToChair turns it into the chair
    // number that indexes the model's seats.
    const ScreenPoint own = m_model.seats[m_model.SeatToChair(0)].ClockPoint();
    m_startClock = CreateClock(30, own.x, own.y, 1003);
}

void CLongCardTable::CreateTiles() {
    // Sprite i mirrors m_model.tiles[i]. The same index comes back in the click, drag, hover and
    // arrival callbacks, so the two arrays must stay parallel.
    for (int i = 0; i < kTileCount; ++i) m_tiles[i] = CreateEngineObject(Entities(), new CTileSprite(*this, i));
    if (CResourceObject* group = CreateNodeObject(2, "集合")) m_tileGroup = group->GetId();
    // Stores the id if the picture could be made. Otherwise the id is untouched, and the later
    // lookups find no entity and do nothing.
    auto keep = [&](DWORD& id, int layer, const char* image, int z) {
        if (CPictureResource* p = CreateImagePicture(layer, image, z)) id = p->GetId();
    };
    keep(m_halo, 2, "光晕", 9990);
    keep(m_waitHint, 4, "等待玩家操作", 100);
    keep(m_dealerMark, 4, "庄", 100);
    keep(m_playHint, 4, "请出牌", 100);
    keep(m_stagePicture, 4, "阶段图片", 100);
}

void CLongCardTable::CreateStartExtras() {
    RegisterImage("补助金.pps", 1, "btnGetDiBao", kKey, 1);
    // Kept under its own type, because SetHoverEntity is called on it after CreateButton has
    // returned the general button pointer.
    auto* welfare = new CSoundButton;
    m_welfareButton = CreateButton("btnGetDiBao", 210016, nullptr, 4, welfare);
    m_welfareButton->SetZOrder(10);
    if (CCanvasResource* hover = CreateCanvas(4, kOffScreen, kOffScreen, 210, 135, kKey)) {
        hover->SetZOrder(500);
        hover->Hide();  // shown while the pointer is on the button
        m_welfareHover = hover->GetId();
        welfare->SetHoverEntity(m_welfareHover);
    }
    // A spectator has no welfare record to ask for.
    if (!m_host.IsLookerOn()) m_host.QueryWelfareRecord();
    RegisterImage("自动补银.pps", 1, nullptr, kKey, 1);
    m_autoFillButton = CreateButton("自动补银", 210017, nullptr, 4);
    m_host.QueryExchangeTickets();
    RegisterImage("btnShowAct.pps", 1, "btnShowAct", kKey, 1);
    m_activityButton = CreateButton("btnShowAct", 210050, nullptr, 4);
    for (int n = 1; n <= 10; ++n) {
        const std::string name = "aniGetTickets" + std::to_string(n);
        RegisterImage((name + ".pps").c_str(), 1, name.c_str(), kKey, 1);
        // The animations are numbered from 1 and stored from 0: aniGetTickets1 goes to slot 0, and
        // aniGetTickets10 to slot 9. PlayTicketAnimation undoes the shift.
        if (CPictureResource* p = CreateImagePicture(4, name.c_str(), 10)) m_ticketAnimations[n - 1] = p->GetId();
    }
    CreateActivityPanels();
    m_grantPanel = CreateEngineObject(Entities(), new CGrantSilverPanel);
    RegisterImage("二维码充值.pps", 1, nullptr, kKey, 1);
    RegisterImage("提示充值.pps", 1, "提示充值", kKey, 1);
    if (CPictureResource* tip = CreateImagePicture(4, "提示充值", 2000)) {
        m_chargeTip = tip->GetId();
        // A click on the tip is its event 210018 (nothing else would end a tip that plays).
        if (CControlRecord* control = ApplyControl(tip->GetId(), 0x90)) {
            control->SetEventHandler(kEventClick, 210018, 0, nullptr);
        }
        DecideChargeTip();
    }
    RegisterImage("换桌按钮.pps", 1, nullptr, kKey, 1);
    m_changeTableButton = CreateButton("换桌按钮", 210046, nullptr, 4);
}

// Shows the charge tip until it has been clicked on the current day. The key is made from the user
// and the date, and OnChargeTip writes "1" under it, so the tip stays away until the date changes.
// Small screens do not get it.
void CLongCardTable::DecideChargeTip() {
    const EngineLocalTime now = GetEngineLocalTime();
    const std::string key = ChargeTipKey(m_host.UserId(), now.year, now.month, now.day);
    if (m_host.ReadSettingInt("BeTipCharge", key, 0) != 0 || m_host.IsSmallScreen()) return;
    auto* tip = AsKind<CPictureResource>(FindEntity(m_chargeTip));
    if (!tip) return;
    tip->Show();
    tip->UpdateResourceObject();
    // The count -1 repeats the animation without end; OnChargeTip cancels it.
    ApplyAnimate(tip, 0, -1, 0, 0, kNoMessage);
}

// ---- Messages in ----

int CLongCardTable::RouteGameMessage(const void* body, std::size_t size) {
    // Until the graphics are ready the message is dropped with result 0, and the model does not
    // see it.
    if (!IsGraphicsReady()) return 0;
    const int result = m_model.RouteGameMessage(body, size);
    Sync();
    return result;
}

void CLongCardTable::OnTableData() {
    // Asks again as long as no answer has arrived; OnTicketQueryAnswered sets the flag even when
    // the activity is off.
    if (!m_activityKnown) m_host.QueryExchangeTickets();
    Deal();
}

// Clears what is left of the previous round and lets the model read the new table data. Moves and
// pending events are cancelled first, since a late arrival or queued step would otherwise act on
// the freshly dealt tiles.
void CLongCardTable::Deal() {
    for (auto* group : {FindEntity(m_tileGroup)}) {
        if (group) group->RemoveAllChildren();
    }
    for (CTileSprite* tile : m_tiles) {
        if (tile && tile->Entity()) CancelEntityApplies(tile->Entity()->GetId(), 3, 0);
        // The cancelled move will not end by itself, so the sprite's moving mark is taken off by
        // hand.
        if (tile) tile->SetMoving(false);
    }
    // Messages already posted for these tickets still arrive, but OnGameMessage finds no event for
    // them.
    m_pending.clear();
    if (m_startTimerRunning) {
        // The countdown ends in SendIdlePlayerAway, which must not happen to a player whose round
        // has begun.
        KillSceneTimer(kStartTimer);
        m_startTimerRunning = false;
    }
    if (m_startClock) m_startClock->Hide();
    for (int c = 0; c < kChairs; ++c) m_model.SetChairName(c, m_host.ChairPlayerName(c));
    FlushDisposeList();  // the table is cleared: the waiting animation goes
    m_model.OnTableData();
    Sync();
}

void CLongCardTable::OnRoundEnd() {
    m_model.OnRoundEnd(m_host.RoundResult());
    // Makes SyncResultPanel draw the panel once more for this result.
    m_resultDrawn = false;
    // One tick a second on a clock set to 15 closes the panel after about 15 seconds, unless the
    // player closes it earlier.
    SetSceneTimer(kResultTimer, 1000);
    m_resultTimerRunning = true;
    if (m_resultClock) {
        m_resultClock->SetValue(15);
        m_resultClock->Show();
    }
    KillSceneTimer(m_turnTimerId);
    // AskToLookAtCards may have left a delayed show on this button; cancelling it keeps the button
    // from coming back after the round.
    if (m_lookButton && m_lookButton->Entity()) CancelEntityApplies(m_lookButton->Entity()->GetId(), 3, 0);
    ShowStartButtons();
    m_host.ShowGameEndInPlayerList();
    Sync();
    LogRoundEnd(m_model);
    // Stays behind the log: OnStartButton can clear the table, and the revealed hands would then
    // be missing from the entry.
    if (m_model.autoPlay) OnStartButton();
}

// Restores the scene in the middle of a round. As in Deal, running moves and queued events are
// dropped before the model is rebuilt, because they belong to the old state.
int CLongCardTable::RebuildFromTable(int flag) {
    for (CTileSprite* tile : m_tiles) {
        if (!tile) continue;
        if (tile->Entity()) CancelEntityApplies(tile->Entity()->GetId(), 3, 0);
        tile->SetMoving(false);
    }
    m_pending.clear();
    const int result = m_model.RebuildFromTable(flag);
    // A success ends the series of retries. The count starts from zero next time, and a retry
    // still waiting is called off.
    if (result) {
        m_restoreRetries = 0;
        KillSceneTimer(kRestoreRetryTimer);
    }
    OnScreenChanged();
    return result;
}

void CLongCardTable::OnHandOrder(const void* body, std::size_t size) {
    m_model.OnHandOrder(body, size);
    Sync();
}

void CLongCardTable::ShowWaitingAnimation() {
    // The ready marks go in either case; the animation itself is skipped while a round is running.
    for (CPlayerSeatCtrl* seat : m_seats) {
        if (seat) seat->ShowReadyMark(false);
    }
    if (m_host.Table().status & STATUS_RUNNING) return;
    // The picture is on the hide list: a cleared table has destroyed it.
    if (!FindEntity(m_waiting)) {
        m_waiting = 0;
        if (CPictureResource* wait = CreateImagePicture(4, "waitsolo", 100)) m_waiting = wait->GetId();
    }
    auto* wait = AsKind<CPictureResource>(FindEntity(m_waiting));
    if (!wait) return;
    // Centred, a little above three quarters of the height: a screen 800 high gives 800 * 3 / 4 -
    // 38 = 562.
    wait->MoveTo(GetScreenWidth() / 2, GetScreenHeight() * 3 / 4 - 38);
    wait->Show();
    wait->UpdateResourceObject();
    ApplyAnimate(wait, 0, -1, 0, 0, kNoMessage);
    // Deal and OnStartButton flush this list, which removes the picture and with it the endless
    // animation.
    AddToDisposeList(wait->GetId());
}

void CLongCardTable::OnPlayerChanged(int chair) {
    // The chair indexes m_seats directly below, so a number outside the table is turned away
    // first.
    if (chair < 0 || chair >= kChairs) return;
    const std::string name = m_host.ChairPlayerName(chair);
    if (m_seats[chair]) {
        m_seats[chair]->Init(ChairToSeat(chair), name, m_host.ChairLevelName(chair), true);
        const bool female = m_host.IsChairFemale(chair);
        m_seats[chair]->LoadAvatar(GetProgramFolder() + "sound\\" + (female ? "10\\" : "00\\"), female);
    }
    m_model.OnPlayerChanged(chair, name);
    Sync();
}

void CLongCardTable::OnPlayerLeft(int chair) {
    m_model.OnPlayerLeft(chair);
    // Empty strings clear the name and level of the seat without removing the seat control itself.
    if (CPlayerSeatCtrl* seat = Seat(chair)) seat->Init(ChairToSeat(chair), "", "", true);
    Sync();
}

void CLongCardTable::MarkReady(int chair) {
    m_model.MarkReady(chair);
    Sync();
}

void CLongCardTable::HideStartButton() {
    m_model.startButton = false;
    Sync();
}

void CLongCardTable::StopTurnClock() {
    m_model.StopTurnClock();
    Sync();
}

// Starts over with the players who now sit at the table: seats, avatars and ready marks are
// renewed, the old tiles are cleared, and the player can press start again under a new countdown.
void CLongCardTable::ReloadAvatarAndVoice(const std::vector<int>& readyChairs) {
    // The old marks must be gone before readyChairs is applied, or a chair that is no longer ready
    // would keep its mark.
    std::fill(m_model.ready, m_model.ready + kChairs, 0);
    const std::string program = GetProgramFolder();
    TableBlock& table = m_host.Table();
    for (int c = 0; c < kChairs; ++c) {
        CPlayerSeatCtrl* seat = m_seats[c];
        if (!seat) continue;
        seat->SetNameColour(255);
        seat->ShowReadyMark(false);
        seat->Init(ChairToSeat(c), m_host.ChairPlayerName(c), m_host.ChairLevelName(c), true);
        const bool female = m_host.IsChairFemale(c);
        seat->LoadAvatar(program + "sound\\" + (female ? "10\\" : "00\\"), female);
        m_model.SetChairName(c, m_host.ChairPlayerName(c));
        // The avatar choice in the table block belongs to the earlier player, so it is reset
        // before RefreshAvatars reads the chairs again.
        table.avatar[c] = 0;
    }
    m_model.RefreshAvatars();
    for (int chair : readyChairs) m_model.MarkReady(chair);
    m_model.LayoutScene();
    m_model.SetFaceId(m_host.Settings().faceId);
    m_model.SendAppearance();
    m_model.ClearTable();
    m_model.startButton = true;
    if (m_resultTimerRunning) {
        // A result timer left running would end in CloseResultPanel, which starts the wait
        // countdown again and would lengthen the one begun below.
        KillSceneTimer(kResultTimer);
        m_resultTimerRunning = false;
    }
    StartWaitCountdown();
    OnScreenChanged();
}

// Sorts a message into one of three kinds, tested in this order: the tick of a timer without a
// window, a queued model event named by its ticket, and a direct code from 210001 to 210080. The
// result is 1 in all cases, also for codes that are ignored.
int CLongCardTable::OnGameMessage(int code, void* data, DWORD) {
    if (code == kSceneTimerTick) {
        // A timer without a window, unless it was killed since.
        const UINT id = static_cast<UINT>(IntOf(data));
        auto it = m_timers.find(id);
        // A zero apply marks a timer that the window ticks, so an engine tick for that id is left
        // over from an earlier timer.
        if (it == m_timers.end() || !it->second.apply) return 1;
        OnTimer(id);
        return 1;
    }
    if (IsQueuedCode(code)) {
        const std::uint32_t ticket = static_cast<std::uint32_t>(IntOf(data));
        auto it = m_pending.find(ticket);
        if (it != m_pending.end()) {
            // Copied out because the erase destroys the stored event.
            const SceneEvent event = it->second;
            // Removed before the event runs. The handler may queue further events or clear the
            // whole map, and must not meet this entry again.
            m_pending.erase(it);
            m_model.OnQueuedEvent(event, ticket);
            Sync();
            return 1;
        }
        // For the other queued codes a missing ticket means that the event was cancelled. These
        // two may also carry a plain value, so they go on to the range test below.
        if (code != EV_APPLY_TURN && code != EV_COUNT_CHECK) return 1;
    }
    if (code < 210001 || code > 210080) return 1;
    std::int32_t value = IntOf(data);
    if (code == 210040) {
        // Key messages carry a pointer record, so the key is read from its field and replaces the
        // number that IntOf took from the start of the block.
        const auto* record = static_cast<const MouseEventRecord*>(data);
        value = record ? static_cast<std::int32_t>(record->keyUp) : 0;
    } else if (code == 210009 || code == 210002 || (code >= 210003 && code <= 210018)) {
        value = 0;  // clicks and the mouse control's events carry the engine's records
    }
    m_model.OnGameMessage(code, value);
    Sync();
    // Every data block of the scene's messages is the scene's: the core frees it.
    return 1;
}

void CLongCardTable::OnTimer(UINT_PTR id) {
    if (id == kResultTimer) {
        if (!m_resultClock) return;
        m_resultClock->ClockTick();
        if (m_resultClock->GetValue() <= 0) {
            // Also kills the timer, so this branch is not reached again for the same result.
            CloseResultPanel();
            Sync();
        }
        return;
    }
    if (id == kStartTimer) {
        if (!m_startClock) return;
        m_startClock->ClockTick();
        if (m_startClock->GetValue() <= 0) {
            m_startClock->Hide();
            // The timer is stopped and its flag cleared before the host is called, so whatever the
            // host does about the idle player meets a finished countdown.
            KillSceneTimer(kStartTimer);
            m_startTimerRunning = false;
            m_host.SendIdlePlayerAway();
        }
        return;
    }
    if (id == kRestoreRetryTimer) {
        // The timer serves one attempt. It must be killed before the retry: a failed RestoreTable
        // sets the same id again, and a kill afterwards would remove that new timer.
        KillSceneTimer(kRestoreRetryTimer);
        RestoreTable(m_restoreFlag);
        return;
    }
    // A tick that was under way when the clock was hidden has no effect.
    if (id != m_turnTimerId || !m_model.turnClock.visible) return;
    bool animating = false;
    if (m_turnClock && m_turnClock->Entity()) {
        animating = Entities().HasApplyOn(m_turnClock->Entity()->GetId()) != 0;
        // An animation on the clock may hold up the turn for a limited number of ticks. With
        // animationSkips at 0 or 1 it goes on; at 2 the sum reaches 3 and it is cancelled. The
        // model is still told that this tick found an animation.
        if (animating && m_model.animationSkips + 1 >= 3) {
            CancelEntityApplies(m_turnClock->Entity()->GetId(), 3, 0);
        }
    }
    m_model.OnTurnTimer(animating);
    Sync();
}

void CLongCardTable::OnCleanUp() {
    if (CSoundManager* sound = Sound(); sound && m_host.Settings().music) sound->CloseMusic();
    m_model.StopTurnClock();
    // Ticks call into this object, so none may be left when the scene ends.
    KillAllTimers();
}

// Shows the tip of the button under the resting pointer. The record names a control, the control
// its owner, and the cast filters out owners that are not engine buttons. A button without tip
// text leaves the prompt box as it is.
int CLongCardTable::OnSystemCallback91(void* data) {
    CCanvasResource* prompt = AsKind<CCanvasResource>(FindEntity(m_promptBox));
    const auto* record = static_cast<const MouseEventRecord*>(data);
    CControlRecord* control = record ? Entities().FindControl(record->controlId) : nullptr;
    auto* button = control ? dynamic_cast<CEngineButton*>(control->owner) : nullptr;
    // The data is the engine's copy of the pointer record: it is freed whatever happens.
    if (!prompt || !button) return 1;
    const std::string text = button->GetTipText().Text();
    if (text.empty()) return 1;
    ImageRef frame{};
    GetImageFrame(&frame, "提示框", 0);
    // Starts invisible; the fade at the end raises it in steps of 0.15 up to 0.8.
    prompt->SetAlpha(0);
    prompt->Show();
    prompt->Clear();
    const int width = PromptWidth(text);
    prompt->SetSize(width, 35);
    prompt->CResourceObject::SetSize(width, 35);
    const MouseEventRecord* pointer = GetPointerState();
    // Centred on the pointer and raised by half the frame: a frame 40 high lifts the box by 20.
    // Without pointer data it goes to the corner.
    MoveEntity(prompt, pointer ? pointer->x : 0, (pointer ? pointer->y : 0) - frame.height / 2);
    if (frame.imageId) prompt->DrawImage(0, 0, frame, frame.width, frame.height, 0.0, 1.0, kKey);
    prompt->SetTextRenderer(GetTextRenderer(), 1);
    prompt->SetTextColor(0xFF0000);
    prompt->SetFont(15, 400, "宋体");
    prompt->DrawText(8, 8, text.c_str());
    prompt->UpdateResourceObject();
    ApplyFade(prompt, 0.15, 0.8, 0, 0, kNoMessage, false);
    return 1;
}

int CLongCardTable::OnSystemCallback92() {
    if (CResourceObject* prompt = FindEntity(m_promptBox)) ShowEntity(prompt, 0);
    return 1;
}

// ---- Controls ----

void CLongCardTable::OnTileClick(int index) {
    m_model.OnTileClick(index);
    Sync();
}

// Called repeatedly during a drag, and once with drop set at its end. While dragging, the tile's
// model position follows the pointer; on the drop the seat decides where the tile goes, and Sync
// shows the outcome.
void CLongCardTable::OnTileDrag(int index, bool drop, int x, int y) {
    if (index < 0 || index >= kTileCount) return;
    TileModel& t = m_model.tiles[index];
    CSeatModel& seat = m_model.seats[m_model.SeatToChair(0)];
    if (drop) {
        // A release without a drag before it, such as a plain click, is not a drop.
        if (!t.dragging) return;
        seat.DropTile(index, x, y);
        seat.EndDrag(index);
        Sync();
        return;
    }
    // Checked on each movement and not just at the start, so a tile that may no longer be thrown
    // stops following the pointer.
    if (!t.movable || t.locked || t.side != 0 || t.state != TILE_IN_HAND || t.seat != seat.Chair() ||
        !seat.CanThrow(index)) {
        return;
    }
    // Set once, when the drag begins. The next Sync returns to the throw or standard cursor.
    if (!t.dragging) SetCursor("移牌");
    t.dragging = 1;
    t.z = 4000;
    t.x = x;
    t.y = y;
    // Refreshes this one tile. A full Sync at each pointer movement would also take the drag
    // cursor away again.
    if (CTileSprite* tile = Tile(index)) tile->Refresh(t);
}

void CLongCardTable::OnTileArrived(int index) {
    // The sprite is brought up to date before the model hears of the arrival, since the model may
    // start the tile's next movement at once.
    if (CTileSprite* tile = Tile(index)) tile->Refresh(m_model.tiles[index]);
    m_model.OnTileArrived(index);
}

// Ends a move whose arrival the model is not told about. ShowCentreTile and DiscardTile use this
// message, FlyTile the one that reports back.
void CLongCardTable::OnTileSettled(int index) {
    if (CTileSprite* tile = Tile(index)) tile->Refresh(m_model.tiles[index]);
}

void CLongCardTable::OnSeatArrange(int chair) {
    m_model.OnSeatArrange(chair);
    Sync();
}

bool CLongCardTable::OnTileHover(int index, bool on) {
    if (index < 0 || index >= kTileCount) return false;
    TileModel& t = m_model.tiles[index];
    // Responds just for unlocked, movable tiles in the own hand; the result tells the caller
    // whether the hover was taken.
    if (!t.movable || t.locked || t.side != 0 || t.state != TILE_IN_HAND) return false;
    t.hover = on;
    if (on) PlayEffectFile("接触到牌.wav");
    t.alpha = on ? 0.8 : 1.0;
    t.backColour = on ? 0xFF0000 : kNoColour;
    if (CTileSprite* tile = Tile(index)) tile->Refresh(t);
    return true;
}

void CLongCardTable::PlayEffectFile(const std::string& file) {
    if (CSoundManager* sound = Sound()) sound->PlaySoundFile(file.c_str());
}

CEngineButton* CLongCardTable::ActionButton(std::uint32_t bit) const {
    // A lookup with find, since the index operator would add a null entry for an unknown bit and
    // SyncButtons would then call through it.
    auto it = m_actionButtons.find(bit);
    return it == m_actionButtons.end() ? nullptr : it->second;
}

// ---- ISceneOutput ----

void CLongCardTable::DispatchQueued(const SceneEvent& event, std::uint32_t ticket) {
    // The event stays here and just its ticket travels, so the handler runs later from
    // OnGameMessage, after the model's current call has returned. Storing comes first so that the
    // ticket exists whenever the message is handled.
    m_pending[ticket] = event;
    Entities().PostMessage(event.code, IntBlock(static_cast<std::int32_t>(ticket)));
}

int CLongCardTable::SendGameRequest(std::int32_t subCode, const std::vector<std::uint8_t>& body, bool wait) {
    std::vector<std::uint8_t> reply;
    const int result = m_host.SendGameRequest(subCode, body, wait, wait ? &reply : nullptr);
    // The answer to a waiting request goes straight to the model. It bypasses this class's
    // RouteGameMessage, so no Sync runs in the middle of the model's call. The caller still gets
    // the result of the sending.
    if (wait && !reply.empty()) m_model.RouteGameMessage(reply.data(), reply.size());
    return result;
}

void CLongCardTable::RestoreTable(int flag) {
    if (m_host.RestoreTable(flag)) return;
    ScheduleRestoreRetry(flag);
}

void CLongCardTable::ScheduleRestoreRetry(int flag) {
    // Five failed retries end the series with a log entry; the table then stays as it is until
    // something else restores it.
    if (m_restoreRetries >= kMaxRestoreRetries) {
        WriteLog("牌桌恢复多次失败，不再重试");
        return;
    }
    ++m_restoreRetries;
    // A timer carries nothing but its id, so the flag is remembered for the retry.
    m_restoreFlag = flag;
    SetSceneTimer(kRestoreRetryTimer, kRestoreRetryMs);
}

void CLongCardTable::AppendChat(const std::string& markup) { m_host.AppendChat(markup); }

void CLongCardTable::PlayVoice(int chair, const std::string& file) {
    CPlayerSeatCtrl* seat = Seat(chair);
    CSoundManager* sound = Sound();
    if (seat && sound) sound->PlayFile(seat->VoiceFolder() + file);
}

void CLongCardTable::ShowActionWord(int chair, int frame, bool fade) {
    if (CPlayerSeatCtrl* seat = Seat(chair)) seat->ShowActionWord(frame, fade);
}

// Posts a code after a delay. A seat of 0 or more addresses that seat's control; a negative one
// leaves the target 0, which is the scene.
void CLongCardTable::PostAfter(int ms, std::int32_t code, std::int32_t data, int seat) {
    CPlayerSeatCtrl* target = seat >= 0 ? Seat(seat) : nullptr;
    // Tested before IntBlock allocates, so no data block is left behind when there is no one to
    // send to.
    if (seat >= 0 && !target) return;
    ApplyWait(ms, 0, EngineMessage{code, IntBlock(data), target ? target->GetControlId() : 0});
}

void CLongCardTable::FlyTile(int index, ScreenPoint to, int speed) {
    CTileSprite* tile = Tile(index);
    if (!tile || !tile->Picture()) {
        // The model waits for the arrival, so a tile without a picture counts as arrived at once;
        // otherwise play would stop here.
        m_model.OnTileArrived(index);
        return;
    }
    TileModel shown = m_model.tiles[index];
    tile->SetMoving(true);
    tile->Refresh(shown);
    CPictureResource* picture = tile->Picture();
    // Nothing to move, so the arrival is reported directly instead of through an animation of no
    // length.
    if (picture->GetX() == to.x && picture->GetY() == to.y) {
        tile->SetMoving(false);
        OnTileArrived(index);
        return;
    }
    ApplyMove(picture, 0, to.x, to.y, speed, 0, EngineMessage{TILE_ARRIVED, nullptr, tile->GetControlId()});
}

// Brings a tile to the centre in three chained steps: it moves and grows at the same time, then
// the halo appears, and after a wait of 30 the reconcile message returns the ticket to the model.
void CLongCardTable::ShowCentreTile(int index, ScreenPoint at, std::uint32_t ticket) {
    CTileSprite* tile = Tile(index);
    CPictureResource* picture = tile ? tile->Picture() : nullptr;
    CResourceObject* halo = FindEntity(m_halo);
    if (halo) {
        halo->MoveTo(at.x, at.y);
        halo->Hide();
        halo->UpdateResourceObject();
    }
    if (!picture) {
        // Without a picture there is no animation, but the model still gets its ticket back after
        // the same wait.
        PostAfter(30, EV_RECONCILE, static_cast<std::int32_t>(ticket));
        return;
    }
    tile->SetMoving(true);
    tile->Refresh(m_model.tiles[index]);
    // Read before the resize is set up, which starts from the current size.
    const int width = picture->GetWidth(), height = picture->GetHeight();
    const DWORD group = BeginEvent();
    ApplyMove(picture, 0, at.x, at.y, 50, 0, EngineMessage{TILE_SETTLED, nullptr, tile->GetControlId()});
    ApplyResize(picture, width, height, 42, 165, 2, 5, 0, 0, kNoMessage);
    // Separates the steps: what follows waits for the move and the resize to end.
    ChainEvent();
    if (halo) ApplyShow(halo, 1, 0, 0, kNoMessage, false);
    ChainEvent();
    // Part of the chain even when the halo is missing, so the sequel does not depend on that
    // picture.
    ApplyWait(30, 0, EngineMessage{EV_RECONCILE, IntBlock(static_cast<std::int32_t>(ticket)), 0});
    EndEvent();
    StartEvent(group);
}

void CLongCardTable::DiscardTile(int index, ScreenPoint to) {
    CTileSprite* tile = Tile(index);
    if (!tile || !tile->Picture()) return;
    if (CResourceObject* halo = FindEntity(m_halo)) {
        halo->Hide();
        halo->UpdateResourceObject();
    }
    // Stops what remains of the centre animation, so that two movements do not pull at one
    // picture.
    CancelEntityApplies(tile->Picture()->GetId(), 3, 0);
    tile->SetMoving(true);
    tile->Refresh(m_model.tiles[index]);
    ApplyMove(tile->Picture(), 0, to.x, to.y, 30, 0, EngineMessage{TILE_SETTLED, nullptr, tile->GetControlId()});
}

void CLongCardTable::PlayDeal() {
    // The model placed the dealt tiles hidden at their deal places; the three chairs' i-th tiles
    // appear together, one step every 60 ms, then the play starts.
    const DWORD group = BeginEvent();
    for (int j = 0; j < 60; ++j) {
        CTileSprite* tile = m_tiles[j];
        if (!tile || !tile->Picture()) continue;
        tile->Refresh(m_model.tiles[j]);
        // The inner event chains one wait with one show. The sixty inner events stand side by side
        // in the outer group, so their waits run together and do not add up.
        const DWORD step = BeginEvent();
        // The integer division gives three neighbouring tiles one delay: tiles 0 to 2 wait 0 ms,
        // tiles 3 to 5 wait 60 ms, and tiles 57 to 59 wait 19 * 60 = 1140 ms.
        ApplyWait(60 * (j / kChairs), 0, kNoMessage);
        ChainEvent();
        ApplyShow(tile->Picture(), 1, 0, 0, kNoMessage, false);
        EndEvent();
        (void)step;
    }
    ChainEvent();
    if (CResourceObject* wall = FindEntity(m_tileGroup)) {
        // The group is emptied first, then takes the undealt tiles from index 60 on, so tiles of
        // an earlier wall do not stay attached.
        wall->RemoveAllChildren();
        for (int j = 60; j < kTileCount; ++j) {
            if (CPictureResource* p = m_tiles[j] ? m_tiles[j]->Picture() : nullptr) wall->AddChildObject(p, 98338);
        }
    }
    ChainEvent();
    // The play starts through this message, after the last tile has appeared, so no one can act on
    // a hand that is still being shown.
    ApplyWait(30, 0, EngineMessage{EV_START_PLAY, nullptr, 0});
    EndEvent();
    StartEvent(group);
}

// Carries out codes that the model hands back because they need the host, the sound or the engine.
// Click codes thus pass through the model first and return here.
void CLongCardTable::SceneService(std::int32_t code, std::int32_t data) {
    switch (code) {
    case 210002: OnStartButton(); break;
    case 210015: CloseResultPanel(); break;
    case 210016: m_host.OnWelfareButton(); break;
    case 210017: m_host.OpenAutoFillDialog(); break;
    case 210018: OnChargeTip(); break;
    case 210037: m_host.BringToFront(); break;
    case 210041: ToggleMusic(); break;
    case 210042: TakeScreenshot(); break;
    case 210045: AskToLookAtCards(); break;
    case 210046: RequestTableChange(); break;
    case 210048: ShowSilverGift(data); break;
    case 210049: CheckAutoFillSilver(); break;
    case CGrantSilverPanel::kCloseCode:
        if (m_grantPanel) {
            // The panel takes engine messages, so the bare code is wrapped in one.
            EngineMessage message{code, nullptr, 0};
            m_grantPanel->OnEvent(&message);
        }
        break;
    default:
        if (code >= 210050 && code <= 210078) OnActivityEvent(code, data);
        break;
    }
}

// ---- Scene services ----

void CLongCardTable::OnStartButton() {
    if (m_host.IsLookerOn()) return;
    // May start the wait countdown, which is why the start timer is stopped further down.
    CloseResultPanel();
    if (m_host.IsStandalone()) {
        // Nothing goes out: the box, then the deal of the table block as it stands.
        m_host.ShowCountdownBox("123", 15, "ok?", "cancel");
        Deal();
        return;
    }
    // CloseResultPanel returns early when its timer is not running, so the panel is switched off
    // here as well.
    m_model.resultPanel.shown = false;
    if (m_host.IsForcedEnd()) {
        m_model.startButton = false;
        return;
    }
    std::string error;
    if (!m_host.SendStart(&error)) {
        m_host.ShowCountdownBox(error, 30, "确定", "取消");
        return;
    }
    if (m_startTimerRunning) {
        // A player who has pressed start is no longer idle and must not be sent away.
        KillSceneTimer(kStartTimer);
        m_startTimerRunning = false;
    }
    if (m_startClock) m_startClock->Hide();
    FlushDisposeList();
    m_model.ClearTable();
    m_model.startButton = false;
    m_model.MarkReady(m_model.SeatToChair(0));
}

void CLongCardTable::CloseResultPanel() {
    // The running timer serves as the sign that a result is open. A second call does nothing, and
    // so does not restart the wait countdown.
    if (!m_resultTimerRunning) return;
    KillSceneTimer(kResultTimer);
    if (m_resultClock) m_resultClock->Hide();
    m_resultTimerRunning = false;
    m_model.resultPanel.shown = false;
    m_model.turnClock.visible = false;
    StartWaitCountdown();
    // Clears the running bit: Sync shows ready marks again, and RequestTableChange will accept a
    // request.
    m_host.Table().status = 0;
}

// Gives the player 30 seconds to press start; OnTimer then calls SendIdlePlayerAway. Calling it
// again starts over from 30. Spectators have no countdown.
void CLongCardTable::StartWaitCountdown() {
    if (m_host.IsLookerOn() || !m_startClock) return;
    if (m_startTimerRunning) KillSceneTimer(kStartTimer);
    m_startClock->SetValue(30);
    m_startClock->Show();
    SetSceneTimer(kStartTimer, 1000);
    m_startTimerRunning = true;
}

void CLongCardTable::ToggleMusic() {
    CSoundManager* sound = Sound();
    if (!sound) return;
    if (sound->IsMusicOpen() && sound->IsMusicPlaying()) {
        sound->CloseMusic();
        // Both branches store the choice; OnStart reads it to decide whether to play music.
        m_host.SetMusicSetting(0);
        return;
    }
    sound->OpenMusicFile("default.mid");
    sound->PlayMusic();
    m_host.SetMusicSetting(1);
}

void CLongCardTable::TakeScreenshot() {
    const EngineLocalTime now = GetEngineLocalTime();
    const std::string folder = GetProgramFolder() + "temp\\";
    // The callback tells whether a name is taken, so a second picture within the same second can
    // get another name.
    const std::string name = FreeScreenshotName(
        ScreenshotName("mlkp", m_host.UserId(), now.year, now.month, now.day, now.hour, now.minute, now.second),
        [&](const std::string& n) { return FileExists(("temp\\" + n + ".jpg").c_str()) != 0; });
    const std::string path = folder + name + ".jpg";
    if (!CaptureScreen(path)) WriteLog("截图失败");
    // Keeps the folder with its last separator, so the chat link opens the folder and not the
    // picture: "D:\temp\a.jpg" becomes "D:\temp\", then "D:/temp/".
    std::string link = path.substr(0, path.find_last_of("\\/") + 1);
    for (char& c : link) {
        if (c == '\\') c = '/';
    }
    char line[512];
    std::snprintf(line, sizeof line, "<c=255>[系统]：<c=%d>游戏截图已保存到", 0xFF0000);
    m_host.AppendChat(line);
    // Joined as a string and not through the fixed buffer, so a long path is not cut off.
    m_host.AppendChat("<e=l>file:///" + link);
    std::snprintf(line, sizeof line, "<c=%d>%s.jpg\r\n", 0x800000, name.c_str());
    m_host.AppendChat(line);
}

int CLongCardTable::CaptureScreen(const std::string& path) {
#ifdef _WIN32
    return CaptureScreenToJpeg(path, 75);
#else
    // Without a desktop: the scene's own last frame.
    auto* renderer = dynamic_cast<CScreenRenderer*>(GetScreenRenderer());
    if (!renderer) return 0;
    const PixelBuffer& frame = renderer->WorkBuffer();
    if (!frame.pixels || frame.width <= 0 || frame.height <= 0) return 0;
    std::vector<BYTE> rgb;
    // The cast makes the product a size_t before the height and the three bytes a pixel are
    // multiplied in: 1024 by 720 needs 2211840 bytes.
    rgb.reserve(static_cast<std::size_t>(frame.width) * frame.height * 3);
    // Rows are copied from the last to the first, so the image given to SaveRgbAsJpeg begins with
    // the last row of the buffer.
    for (int y = frame.height - 1; y >= 0; --y) {
        for (int x = 0; x < frame.width; ++x) {
            const DWORD p = frame.pixels[y * frame.width + x];
            // Red, green and blue are taken from the pixel in that order: 0x00FF8000 gives the
            // bytes FF, 80 and 00.
            rgb.push_back(static_cast<BYTE>(p >> 16));
            rgb.push_back(static_cast<BYTE>(p >> 8));
            rgb.push_back(static_cast<BYTE>(p));
        }
    }
    std::string native = path;
    // A backslash is an ordinary character in file names outside Windows, so the separators are
    // changed before saving.
    std::replace(native.begin(), native.end(), '\\', '/');
    return SaveRgbAsJpeg(native, rgb.data(), frame.width, frame.height, 75);
#endif
}

void CLongCardTable::AskToLookAtCards() {
    if (CSoundManager* sound = Sound()) sound->PlaySoundResource(29010, "sound");
    if (m_lookButton) {
        m_lookButton->Hide();
        // The button is set to return after 15000 ms, which spaces out repeated requests.
        // OnRoundEnd cancels this delayed show.
        if (CResourceObject* look = m_lookButton->Entity()) ApplyShow(look, 1, 0, 15000, kNoMessage, false);
    }
    m_host.SendLookRequest();
    char line[256];
    // The player's name is put into chat markup, so it is neutralised first; otherwise characters
    // in the name could act as markup.
    std::snprintf(line, sizeof line, " <c=%d>请求%s给我看牌\r\n", 0x2C5858,
                  chat::NeutraliseText(m_host.ChairPlayerDisplayName(m_model.SeatToChair(0))).c_str());
    m_host.AppendChat(line);
}

void CLongCardTable::RequestTableChange() {
    const std::uint32_t room = m_host.RoomType();
    if ((m_host.Table().status & STATUS_RUNNING) || !(room & ROOM_CHANGE_TABLE_A) || !(room & ROOM_CHANGE_TABLE_B) ||
        (room & ROOM_STARTS_BY_ITSELF)) {
        return;
    }
    if (m_host.ChangeTable()) ShowStartButtons();
}

void CLongCardTable::ShowStartButtons() {
    if (m_host.IsLookerOn()) return;
    m_model.startButton = true;
    const std::uint32_t room = m_host.RoomType();
    // Has to match the room test in RequestTableChange, or the button would be offered where a
    // click has no effect.
    m_model.changeTableButton =
        (room & ROOM_CHANGE_TABLE_A) && (room & ROOM_CHANGE_TABLE_B) && !(room & ROOM_STARTS_BY_ITSELF);
}

void CLongCardTable::OnChargeTip() {
    m_host.OpenPayPage();
    if (CResourceObject* tip = FindEntity(m_chargeTip)) {
        // The tip's animation repeats without end, so it is cancelled before the picture is
        // hidden.
        CancelEntityApplies(tip->GetId(), 3, 0);
        tip->Hide();
        tip->UpdateResourceObject();
    }
    const EngineLocalTime now = GetEngineLocalTime();
    // Must build the same key as DecideChargeTip, which reads this mark to keep the tip away for
    // the rest of the day.
    m_host.WriteSetting("BeTipCharge", ChargeTipKey(m_host.UserId(), now.year, now.month, now.day), "1");
}

void CLongCardTable::ShowSilverGift(int amount) {
    char text[256];
    // The sentence prints field 6 of the stored welfare record as the silver limit and field 5 as
    // the number of gifts a day; the amount comes with the event.
    std::snprintf(text, sizeof text, "您的银子已经少于%d两，系统赠送给您%d两，每天限送%d次。", m_welfare[6], amount,
                  m_welfare[5]);
    m_host.ShowCountdownBox(text, 15, "取消", "确定");
}

void CLongCardTable::CheckAutoFillSilver() {
    if (m_host.IsLookerOn()) return;
    // Read anew at each check, so a change in the dialog counts from the next check on.
    const ITableSceneHost::AutoFill fill = m_host.ReadAutoFill();
    m_autoFillThreshold = fill.threshold;
    m_autoFillEnabled = fill.enabled;
    if (m_autoFillEnabled && m_host.OwnSilver() < m_autoFillThreshold) TakeSilverUpTo(m_autoFillThreshold);
}

void CLongCardTable::TakeSilverUpTo(std::int64_t target) {
    const std::int64_t current = m_host.OwnSilver();
    if (target <= current) return;
    // Asks for the missing part alone: with 400 in hand and a target of 1000 it requests 600. If
    // that fails while no table timer runs, the switch goes off until the next check reads the
    // setting again.
    if (!m_host.TakeSilver(target - current) && !m_host.IsTableTimerRunning()) m_autoFillEnabled = 0;
}

void CLongCardTable::SetWelfareRecord(const void* record, std::size_t size) {
    if (!record) return;
    // A short record is dropped whole and the previous values stay. A longer one is accepted, and
    // its leading part is used.
    if (size < sizeof m_welfare) {
        WriteLog("welfare record too short: dropped");
        return;
    }
    std::memcpy(m_welfare, record, sizeof m_welfare);
    m_host.OnWelfareRecord(m_welfare);
}

void CLongCardTable::ApplySoundSettings(int soundEffect, bool switchMusic) {
    if (CSoundManager* sound = Sound()) sound->SetMute(soundEffect ? 0 : 1);
    // The music is switched a second later through the code of the music button, so both ways end
    // in ToggleMusic.
    if (switchMusic) ApplyWait(1000, 0, EngineMessage{210041, nullptr, 0});
}

bool CLongCardTable::IsOwnChairReady() const {
    const int chair = m_host.OwnChair();
    return chair >= 0 && chair < kChairs && m_model.ready[chair] != 0;
}

void CLongCardTable::ShowWelfareButton(int x, const std::vector<NoteLine>& note) {
    CCanvasResource* canvas = AsKind<CCanvasResource>(FindEntity(m_welfareHover));
    if (!m_welfareButton || !canvas || m_host.IsLookerOn()) return;
    // Visibility is kept as a flag, because SyncButtons decides it anew each time and would undo a
    // plain Show.
    m_welfareShown = true;
    // The canvas is used again for later notes, and without this the new text would lie over the
    // old.
    canvas->Clear();
    RegisterImage("dibaonote.png", 1, "dibaonote", kKey, 1);
    ImageRef ref{};
    if (GetImageFrame(&ref, "dibaonote", 0) && ref.imageId) {
        canvas->DrawImage(0, 0, ref, ref.width, ref.height, 0.0, 1.0, kEngineNoColor);
    }
    canvas->SetTextRenderer(GetTextRenderer(), 1);
    canvas->SetFont(13, 400, "宋体");
    canvas->SetTextColor(11455771);
    for (const NoteLine& line : note) canvas->DrawText(x, line.y, line.text.c_str());
    Sync();
    InvalidateScreen();
}

void CLongCardTable::HideWelfareButton() {
    m_welfareShown = false;
    // Hidden directly as well, since no Sync follows here.
    if (m_welfareButton) m_welfareButton->Hide();
}

void CLongCardTable::ShowGrantResult(const void* record, std::size_t size) {
    // Seven 32-bit fields make 28 bytes, which the copy below needs in full.
    if (!record || size < 28 || !m_grantPanel) {
        WriteLog("grant record too short: dropped");
        return;
    }
    std::int32_t fields[7];
    std::memcpy(fields, record, sizeof fields);
    m_grantPanel->ShowResult(fields[5], fields[6]);
}

void CLongCardTable::OnTicketQueryAnswered(bool activityOn) {
    // Set whatever the answer is, so OnTableData stops asking.
    m_activityKnown = true;
    if (activityOn) ShowActivityButton();
}

void CLongCardTable::ShowActivityButton() {
    if (m_activityButton) {
        // Shown from here and not by SyncButtons, which just moves the button to its new place
        // while it is visible.
        m_activityButton->MoveTo(m_model.layout.activityButton.x, m_model.layout.activityButton.y);
        m_activityButton->Show();
    }
}

void CLongCardTable::PlayTicketAnimation(int n) {
    // Numbers count from 1, so n = 1 plays slot 0; numbers outside the array are ignored.
    if (n < 1 || n > static_cast<int>(m_ticketAnimations.size())) return;
    auto* picture = AsKind<CPictureResource>(FindEntity(m_ticketAnimations[n - 1]));
    if (!picture) return;
    picture->MoveTo(m_model.layout.ticketAnimations.x, m_model.layout.ticketAnimations.y);
    picture->Show();
    picture->UpdateResourceObject();
    ApplyAnimate(picture, 0, 1, 0, 0, kNoMessage);
}

void CLongCardTable::OnSpecialEffect() {
    PlayEffectFile("glimmerfox.mp3");
    ImageRef ref{};
    GetImageFrame(&ref, "glimmerfox", 0);
    if (!ref.imageId) return;
    const int x = GetScreenWidth() / 2, y = GetScreenHeight() / 2;
    CCanvasResource* back = CreateNamedCanvas(4, x, y, ref.width, ref.height, kKey, "glimmerfox");
    CPictureResource* picture =
        CreatePicture(4, x, y, ref.imageId, ref.sourceX, ref.sourceY, ref.width, ref.height, 0, "glimmerfox", kKey);
    if (!picture) return;
    if (back) back->SetZOrder(20000);
    picture->SetZOrder(20001);
    picture->SetAlpha(0);
    picture->Show();
    picture->UpdateResourceObject();
    // It fades in and out again, then goes with its canvas.
    const DWORD sequence = NewSequenceId();
    // The shared sequence makes the steps follow one another. The opacity rises by 0.01 to 1.0,
    // which takes about 100 steps, and falls back at the same rate before the canvas is destroyed.
    ApplyFade(picture, 0.01, 1.0, sequence, 0, kNoMessage, false);
    ApplyFade(picture, -0.01, 0.0, sequence, 0, kNoMessage, true);
    if (back) ApplyDestroy(back, sequence, kNoMessage);
}

// ---- Timers ----

void CLongCardTable::SetSceneTimer(UINT id, int ms) {
    // Setting a timer that already runs restarts its interval. Without this an earlier engine tick
    // would go on with no entry left to cancel it by.
    KillSceneTimer(id);
#ifdef _WIN32
    if (CRQGameTableView* view = GetHostView(); view && view->GetSafeHwnd()) {
        ::SetTimer(view->GetSafeHwnd(), id, static_cast<UINT>(ms), nullptr);
        // The zero marks a timer ticked by the window. OnGameMessage and KillSceneTimer tell the
        // two kinds apart by it.
        m_timers[id] = {0, ms};
        return;
    }
#endif
    // Without a window the engine ticks it.
    ApplyParams p;
    // A delay of zero or less is raised to 1 ms.
    InitApplyParams(&p, static_cast<DWORD>(ms > 0 ? ms : 1), 0, nullptr, 0);
    p.param1 = static_cast<std::int32_t>(id);
    // The id of the apply is kept, as it is what KillSceneTimer needs to stop the ticks.
    m_timers[id] = {Entities().AddApply(0, p, SceneTimerStep, 0, 0, 0, 2), ms};
}

void CLongCardTable::KillSceneTimer(UINT id) {
    auto it = m_timers.find(id);
    // Killing a timer that is not set does nothing, so callers need not check first.
    if (it == m_timers.end()) return;
#ifdef _WIN32
    if (CRQGameTableView* view = GetHostView(); view && view->GetSafeHwnd() && it->second.apply == 0) {
        ::KillTimer(view->GetSafeHwnd(), id);
    }
#endif
    if (it->second.apply) Entities().CancelApply(it->second.apply, 3, 1);
    // Comes after the cancelling, which still reads the entry.
    m_timers.erase(it);
}

// Starts from the first entry each time, because KillSceneTimer erases it and a running iterator
// would become invalid.
void CLongCardTable::KillAllTimers() {
    while (!m_timers.empty()) KillSceneTimer(m_timers.begin()->first);
}

// ---- Mirroring the model ----

void CLongCardTable::ShowPicture(DWORD id, bool show, ScreenPoint at) {
    CResourceObject* entity = FindEntity(id);
    if (!entity) return;
    if (show) {
        entity->MoveTo(at.x, at.y);
        entity->Show();
    } else {
        entity->Hide();
    }
    entity->UpdateResourceObject();
}

// Brings the engine objects into line with the model. It copies the whole state and not just
// changes, so it may be called at any time and as often as needed; methods that change the model
// end with it unless their caller syncs.
void CLongCardTable::Sync() {
    for (int i = 0; i < kTileCount; ++i) {
        if (m_tiles[i]) m_tiles[i]->Refresh(m_model.tiles[i]);
    }
    for (int c = 0; c < kChairs; ++c) {
        CPlayerSeatCtrl* seat = m_seats[c];
        if (!seat) continue;
        // Names turn yellow for a ready player and for everyone during a deal; the ready mark
        // shows only between deals.
        const bool running = (m_host.Table().status & STATUS_RUNNING) != 0;
        seat->SetNameColour(m_model.ready[c] || running ? 0xFFFF00 : 255);
        seat->ShowReadyMark(m_model.ready[c] != 0 && !running);
        seat->SetAvatarFrame(m_model.avatarFrame[c]);
        seat->ShowBao(m_model.seats[c].kouLook && m_host.Table().state.outOfPlay[c] == 2);
    }
    SyncButtons();
    SyncClocks();
    SyncPictures();
    SyncResultPanel();
    // Compared first, so the setting is written when the face has changed and not at each Sync.
    if (m_model.FaceId() != m_host.Settings().faceId) m_host.SetFaceIdSetting(m_model.FaceId());
    SetCursor(m_model.throwCursor ? "出牌" : "标准");
}

void CLongCardTable::SetCursor(const char* name) {
    // Sync asks for a cursor each time it runs; remembering the last name avoids setting the same
    // one again.
    if (m_cursor == name) return;
    m_cursor = name;
    SetCursorFile(name);
}

void CLongCardTable::SyncButtons() {
    const SceneLayout& l = m_model.layout;
    for (auto& [bit, button] : m_actionButtons) {
        if (!m_model.ButtonVisible(bit)) button->Hide();
    }
    std::uint32_t mask = 0;
    for (auto& entry : m_actionButtons) {
        // The cancel button is left out because it does not take a place of its own in the row.
        if (m_model.ButtonVisible(entry.first) && entry.first != BUTTON_CANCEL_CHI) mask |= entry.first;
    }
    for (const ButtonPlace& place : PlaceActionButtons(mask, GetScreenWidth(), GetScreenHeight())) {
        if (CEngineButton* button = ActionButton(place.button)) {
            button->MoveTo(place.at.x, place.at.y);
            button->Show();
        }
    }
    if (m_model.ButtonVisible(BUTTON_CANCEL_CHI)) {
        // 消 stands where 吃 would stand.
        for (const ButtonPlace& place :
             PlaceActionButtons(mask | ACTION_CHI, GetScreenWidth(), GetScreenHeight())) {
            if (place.button != ACTION_CHI) continue;
            // No null test is needed: BuildUi creates this button from kActionButtons.
            ActionButton(BUTTON_CANCEL_CHI)->MoveTo(place.at.x, place.at.y);
            ActionButton(BUTTON_CANCEL_CHI)->Show();
        }
    }
    auto place = [](CEngineControl* control, bool show, ScreenPoint at) {
        if (!control) return;
        if (!show) {
            control->Hide();
            return;
        }
        control->MoveTo(at.x, at.y);
        control->Show();
    };
    // Spectators see the tools, but not the buttons that act for a player.
    const bool player = !m_host.IsLookerOn();
    place(m_startButton, m_model.startButton && player, l.startButton);
    place(m_changeTableButton, m_model.changeTableButton && player, l.changeTableButton);
    place(m_lookButton, m_model.lookButton, l.lookButton);
    place(m_musicButton, true, l.musicButton);
    place(m_screenshotButton, true, l.screenshotButton);
    place(m_avatarButton, true, l.avatarButton);
    place(m_sortButton, true, l.sortButton);
    place(m_welfareButton, player && m_welfareShown, l.welfareButton);
    if (CResourceObject* note = FindEntity(m_welfareHover)) {
        note->MoveTo(l.welfareHover.x, l.welfareHover.y);
        note->UpdateResourceObject();
    }
    place(m_autoFillButton, player && !m_host.IsSmallScreen(), l.autoFillButton);
    if (m_activityButton && m_activityButton->IsVisible()) m_activityButton->MoveTo(l.activityButton.x, l.activityButton.y);
    if (CResourceObject* tip = FindEntity(m_chargeTip)) {
        tip->MoveTo(l.chargeTip.x, l.chargeTip.y);
        tip->UpdateResourceObject();
    }
}

void CLongCardTable::SyncClocks() {
    if (!m_turnClock) return;
    const TurnClockModel& clock = m_model.turnClock;
    if (!clock.visible) {
        m_turnClock->Hide();
        // A hidden clock has no timer, so the ticks end together with the turn.
        KillSceneTimer(m_turnTimerId);
        return;
    }
    if (m_turnClock->GetValue() != clock.value) m_turnClock->SetValue(clock.value);
    if (clock.chair >= 0 && clock.chair < kChairs) {
        const ScreenPoint p = m_model.seats[clock.chair].ClockPoint();
        m_turnClock->MoveTo(p.x, p.y);
    }
    m_turnClock->Show();
    // Started just when it is not running. SetSceneTimer restarts the interval, so doing it at
    // each Sync could put off the next tick again and again.
    if (!TimerRunning(m_turnTimerId)) SetSceneTimer(m_turnTimerId, 1000);
}

void CLongCardTable::SyncPictures() {
    const SceneLayout& l = m_model.layout;
    const int own = m_model.SeatToChair(0);
    ShowPicture(m_waitHint, m_model.waitHint, l.waitHint);
    ShowPicture(m_kouDetails, m_model.kouDetails, {GetScreenWidth() / 2, GetScreenHeight() / 2});
    ShowPicture(m_playHint, m_model.playHint, {m_model.seats[own].Anchor().x, m_model.seats[own].Anchor().y - 136});
    const int dealer = m_host.Table().dealer;
    ShowPicture(m_dealerMark, m_model.dealerMark && dealer >= 0 && dealer < kChairs,
                dealer >= 0 && dealer < kChairs ? m_model.seats[dealer].DealerMarkPoint() : ScreenPoint{});
    if (auto* stage = AsKind<CPictureResource>(FindEntity(m_stagePicture))) {
        // A negative stage frame means no stage picture; a frame that is already set is not set
        // again.
        if (m_model.stageFrame >= 0 && stage->GetFrame() != m_model.stageFrame) stage->SetFrame(m_model.stageFrame);
    }
    ShowPicture(m_stagePicture, m_model.stageFrame >= 0, l.stagePicture);
    // Sync hides the halo but does not show it. Showing is a step in the chain of ShowCentreTile,
    // which waits until the tile has reached the centre.
    if (CResourceObject* halo = FindEntity(m_halo); halo && !m_model.halo && halo->IsVisible()) {
        halo->Hide();
        halo->UpdateResourceObject();
    }
    // The base values are shown during the stages of a round and give way to the result panel.
    const bool labels = m_model.stageFrame >= 0 && !m_model.resultPanel.shown;
    ShowPicture(m_baseScoreLabel, labels, l.baseScoreLabel);
    ShowPicture(m_baseSilverLabel, labels, l.baseSilverLabel);
    if (labels && m_baseScoreDigits && m_baseSilverDigits) {
        if (m_baseScoreDigits->GetValue() != m_host.Table().pointsPerUnit)
            m_baseScoreDigits->SetValue(m_host.Table().pointsPerUnit);
        if (m_baseSilverDigits->GetValue() != m_host.Table().silverPerUnit)
            m_baseSilverDigits->SetValue(m_host.Table().silverPerUnit);
    }
}

void CLongCardTable::DrawResultPanel(CCanvasResource& panel, const ResultPanelModel& r) {
    panel.Clear();
    ImageRef ref{};
    // Looks up an image into the shared ref and tells whether it can be drawn. The next call
    // overwrites ref, so a drawing must directly follow its own lookup.
    auto image = [&](const char* name, int frame) { return GetImageFrame(&ref, name, frame) && ref.imageId; };
    if (image("结果框", 0)) panel.DrawImage(0, 0, ref, ref.width, ref.height, 0.0, 1.0, kKey);
    // A drawn round shows one centred picture. Otherwise the winner's face, name, fans and totals
    // are drawn, provided that the winner is a valid chair.
    if (r.draw) {
        if (image("黄牌", 0)) panel.DrawImageCentered(175, 90, ref, 220, 100, 0.0, 1.0, kKey);
    } else if (r.winner >= 0 && r.winner < kChairs) {
        if (CPlayerSeatCtrl* seat = m_seats[r.winner]) {
            if (auto* avatar = AsKind<CPictureResource>(seat->Avatar())) {
                ImageRef face{};
                if (avatar->GetImageRef(&face) && face.imageId) panel.DrawImage(20, 20, face, 100, 135, 0.0, 1.0, kKey);
            }
            if (auto* box = AsKind<CCanvasResource>(seat->NameBox())) panel.DrawCanvas(box, 30, 128, 80, 25, 0.0, 1.0, kKey);
        }
        auto number = [&](int x, int y, int value) {
            char text[16];
            std::snprintf(text, sizeof text, "%d", value);
            if (m_scoreClock) m_scoreClock->DrawImageText(&panel, x, y, text, 2);
        };
        for (const FanLine& line : r.fans) {
            if (image("胡番", line.frame)) panel.DrawImage(135, line.y, ref, 180, 26, 0.0, 1.0, kKey);
            // A negative number means that the fan has no count to print beside it.
            if (line.number >= 0) number(265, line.numberY, line.number);
        }
        number(170, 35, r.winningValue);
        number(265, 162, r.totalFans);
    }
    panel.SetTextRenderer(GetTextRenderer(), 1);
    panel.SetFont(15, 400, "宋体");
    for (int c = 0; c < kChairs; ++c) {
        const auto& row = r.rows[c];
        // Rows are 25 apart below the upper part: chair 0 at 215, chair 1 at 240, chair 2 at 265.
        const int y = 215 + 25 * c;
        if (row.bao && image("图标包", 0)) panel.DrawImage(15, y, ref, 20, 20, 0.0, 1.0, kKey);
        char text[64];
        panel.SetTextColor(0x64316F);
        // Turns the player's name into plain text first, so markup in it does not affect the
        // drawing.
        panel.DrawText(40, y, PlainTextMarkup(row.name).c_str());
        panel.SetTextColor(row.colour);
        std::snprintf(text, sizeof text, "%d分", static_cast<int>(row.points));
        panel.DrawText(155, y, text);
        std::snprintf(text, sizeof text, "%d两", static_cast<int>(row.silver));
        panel.DrawText(255, y, text);
    }
}

void CLongCardTable::SyncResultPanel() {
    auto* panel = AsKind<CCanvasResource>(FindEntity(m_resultPanel));
    if (!panel) return;
    const ResultPanelModel& r = m_model.resultPanel;
    if (!r.shown) {
        if (panel->IsVisible()) {
            panel->Hide();
            panel->UpdateResourceObject();
        }
        return;
    }
    // Sync runs often while the panel is open, so the drawing is done once for a result;
    // OnRoundEnd resets the flag.
    if (!m_resultDrawn) {
        m_resultDrawn = true;
        DrawResultPanel(*panel, r);
    }
    const SceneLayout& l = m_model.layout;
    // The panel is placed when it appears; while it stays visible its position is left alone.
    if (!panel->IsVisible()) {
        panel->MoveTo(l.resultPanel.x, l.resultPanel.y);
        panel->Show();
    }
    panel->UpdateResourceObject();
}
