// What the table scene decides, apart from its entities: the tile-slot table and the known and
// shown tiles, the deal and the rebuild from a table block, the game messages turned into game
// events played through the serial message queue, the turn clock and its time-out choice, the
// action buttons, and the round end. The scene turns the outputs into entities, Applies, sounds
// and chat lines; every server record reaches it through the bounded readers.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "game/scene/GameMessages.h"
#include "game/scene/SeatModel.h"
#include "game/scene/SerialMessageQueue.h"

namespace lc {

// Where a tile should be: {tile id, chair, state, column, row, columnCount}.
struct TileSlot {
    std::int32_t tile = -1;
    std::int32_t chair = -1;
    std::int32_t state = TILE_FREE;
    std::int32_t column = 0;
    std::int32_t row = 0;
    std::int32_t columnCount = 3;
};

// What the model asks of the scene and the application.
class ISceneOutput : public IQueueDispatcher {
public:
    // A game sub-code; with wait the reply is routed back into the model before this returns.
    virtual int SendGameRequest(std::int32_t subCode, const std::vector<std::uint8_t>& body, bool wait) = 0;
    virtual void RestoreTable(int flag) = 0;
    virtual void AppendChat(const std::string& markup) = 0;
    virtual void PlayEffect(const std::string& file) = 0;
    virtual void PlayVoice(int chair, const std::string& file) = 0;
    virtual void ShowActionWord(int chair, int frame, bool fade) = 0;
    // Engine message `code` with `data` after `ms` milliseconds, to the seat of `seat` when it
    // is a chair, else to the scene.
    virtual void PostAfter(int ms, std::int32_t code, std::int32_t data, int seat = -1) = 0;
    // The tile flies to `to`; on arrival the engine calls OnTileArrived (tile code 33).
    virtual void FlyTile(int index, ScreenPoint to, int speed) = 0;
    // The tile grows into the centre at `at` with the halo; 30 ms after it, 210039 with `ticket`.
    virtual void ShowCentreTile(int index, ScreenPoint at, std::uint32_t ticket) = 0;
    // The tile moves to its discard place and refreshes on arrival.
    virtual void DiscardTile(int index, ScreenPoint to) = 0;
    // The shuffle and deal animation of the tile models; it ends with engine message 210028.
    virtual void PlayDeal() = 0;
    virtual void FlashCaption() = 0;
    virtual void Log(const std::string& line) = 0;
    // A scene event whose work is the scene's own (panels, music, screenshot, start button, the
    // look request, the activity), after the model decided that it applies.
    virtual void SceneService(std::int32_t code, std::int32_t data) = 0;
};

// Small texts of the scene.
std::string ChargeTipKey(int userId, int year, int month, int day);  // "%dAt%04d%02d%02d"
std::string ScreenshotName(const std::string& gameCode, int userId, int year, int month, int day, int hour,
                           int minute, int second);
// The name a new shot is saved under so that it keeps the shots already saved: `name` while
// `taken` says no file has it, else the first free of name + "_2", "_3", ... (the last tried,
// "_1000", when all are taken).
std::string FreeScreenshotName(const std::string& name, const std::function<bool(const std::string&)>& taken);
int PromptWidth(const std::string& text);

// The action buttons (bits of the allowed-action word) and the two the word does not name.
enum : std::uint32_t { BUTTON_CANCEL_CHI = 0x40000000 };

struct ButtonPlace {
    std::uint32_t button;
    ScreenPoint at;
};

// The row of action buttons of an allowed-action word: 扣 at its own point, 过 in slot 1, 吃 in
// slot 2, then 碰, 吐火, 杀, 偷, 打, 胡, 起.
std::vector<ButtonPlace> PlaceActionButtons(std::uint32_t mask, int width, int height);

struct TurnClockModel {
    bool visible = false;
    int value = 30;
    int chair = -1;
};

struct FanLine {
    int frame;      // frame of "胡番"
    int y;          // of the frame
    int number;     // -1 for none
    int numberY;
};

// The round-result panel's content.
struct ResultPanelModel {
    bool shown = false;
    bool draw = false;  // nobody won
    int winner = -1;
    int lineSpacing = 30;
    int winningValue = 0;
    int totalFans = 0;
    std::vector<FanLine> fans;
    struct Row {
        bool bao;
        std::string name;
        std::int32_t points;
        std::int32_t silver;  // silver change plus fee
        std::uint32_t colour; // 255 when the points change is above 0, else 0
    } rows[kChairs];
};

// Where the scene's own pictures and buttons go on a screen of the given size.
struct SceneLayout {
    ScreenPoint startButton, musicButton, screenshotButton, avatarButton, sortButton, changeTableButton;
    ScreenPoint turnClock, startClock, lookButton;
    ScreenPoint stagePicture, waitHint, dealerMark, resultPanel, playHint;
    ScreenPoint baseScoreLabel, baseSilverLabel;
    ScreenPoint welfareButton, welfareHover, autoFillButton, chargeTip, activityButton, ticketAnimations;
};

// What the application knows when the scene has started.
struct StartContext {
    bool enteredAsPlayer = false;
    bool roomTypeBit1 = false;    // a room that starts by itself
    bool restarted = false;       // the client was restarted by itself
    bool roomTypeBits67 = false;  // a room that lets players change tables
    bool standalone = false;      // the test mode without hall and server
};

ResultPanelModel BuildResultPanel(const RoundResultBlock& result, const TableBlock& table,
                                  const std::string names[kChairs]);

class CLongCardTableModel {
public:
    CLongCardTableModel(ISceneOutput& out, TableBlock& block);

    // Set-up by the scene.
    void SetScreen(int width, int height);
    void SetOwnChair(int chair, bool lookerOn);
    void SetChairName(int chair, const std::string& name);
    void SetScreenReady(bool ready) { screenReady_ = ready; }
    void SetStarted(bool started) { started_ = started; }
    void SetFaceId(int faceId) { faceId_ = faceId; }
    int FaceId() const { return faceId_; }
    void SetRandom(std::function<int(int)> below) { random_ = std::move(below); }

    // Game messages (a 229500 body or the reply of a request with wait); 0 when dropped.
    int RouteGameMessage(const void* body, std::size_t size);
    void OnStatusMessage(std::int32_t subCode, const std::uint8_t* data, std::size_t size);
    void OnPlayMessage(std::int32_t subCode, const std::uint8_t* data, std::size_t size);

    // Engine messages of the scene.
    void OnQueuedEvent(const SceneEvent& event, std::uint32_t ticket);
    void OnReconcile(std::uint32_t ticket);  // 210039
    void OnTileArrived(int index);           // tile code 33
    void OnSeatArrange(int chair);           // seat code 32
    void OnTileClicked(int index);           // 210027
    void OnContinue();                       // 210031
    // What a click on an own hand tile does: throw it, or pick or unpick it for chi.
    void OnTileClick(int index);
    // Engine messages 210001 to 210080 by their four ranges; 1 when the engine may free the
    // data. The queued events come with their tickets through OnQueuedEvent instead.
    int OnGameMessage(std::int32_t code, std::int32_t data);
    int OnButtonEvent(std::int32_t code);
    int OnTurnEvent(std::int32_t code, std::int32_t data);
    int OnSceneEvent(std::int32_t code, std::int32_t data);
    void OnKeyUp(int key);
    void NextAvatar();
    void ToggleKouDetails();
    void UpdateTurnCursor();

    // The scene has started: a running table is rebuilt, a table never entered waits (stand-alone:
    // with a hand of its own, below).
    void OnStarted(const StartContext& context);
    // Stand-alone, without a server: the own hand of the table block holds 20 random tiles, each
    // id once, and it is the own turn of a running game (state word 0x101).
    void DealStandaloneHand();
    // The own avatar as game sub-code 19840334.
    void SendAppearance();
    void OnPlayerChanged(int chair, const std::string& name);

    // Table block and round result (notifications 211040 and 211080, already stored).
    void OnTableData();
    void StartPlay();  // 210028
    int RebuildFromTable(int flag);
    void OnRoundEnd(const RoundResultBlock& result);
    void ResetTable();
    void ClearTable();

    // Tile slots.
    void SetTileSlot(int index, int state, int chair, int tile, int column, int row, int count);
    int FindTileSlot(int state, int chair, int tile) const;
    bool TileSlotsDiffer() const;
    void ReconcileTiles();
    // The free tiles, in tile order, in one row of the wall.
    void LayoutFreeTiles();
    // Lays the seats and the free tiles out again and works out the scene's places
    // (`lookButtonHeight`: the look-request button's height).
    void LayoutScene(int lookButtonHeight = 0);
    // (x * W / 780, y * H / 710).
    ScreenPoint ScalePoint(int x, int y) const { return {x * width_ / 780, y * height_ / 710}; }

    // Turn clock.
    void StartTurnClock(int chair, int seconds);
    void StopTurnClock();
    void OnTurnTimer(bool clockAnimating);  // the clock's 1000 ms timer
    void OnTurnTimeout();
    void AutoAct();
    void UpdateStage(std::uint32_t status);
    void ShowStagePicture(std::uint32_t kind);
    int CountChairsInPlay() const;

    // Buttons and actions.
    void ShowActionButtons(std::uint32_t mask);
    void HideActionButtons();
    bool ButtonVisible(std::uint32_t button) const { return (buttons_ & button) != 0; }
    void SendPeng() { SendMeld(kMeldPeng, 3); }
    void SendKill() { SendMeld(kMeldKill, 4); }
    void SendTuHuo() { SendMeld(kMeldTuHuo, 5); }
    void SendChi(int tileA, int tileB);
    void OnChiButton();
    void SendThrow() { SendPlain(GM_STEAL); }
    void SendOpen() { SendPlain(GM_OPEN); }
    void SendPass();
    void SendKou() { SendPlain(GM_KOU); }
    void SendHu() { SendPlain(GM_HU); }
    void CheckOnline();

    // Players.
    void MarkReady(int chair);
    void RefreshAvatars();
    void OnPlayerLeft(int chair);
    // Notification 229580: the watched hand, for the own chair when the count agrees.
    void RevealHand(int chair, int count, const std::int32_t* ids);
    // The body of notification 229580, read through its bounded reader.
    void OnHandOrder(const void* body, std::size_t size);
    int SeatToChair(int seat) const;
    int ChairToSeat(int chair) const;
    static int PrevChair(int chair) { return (kChairs + chair - 1) % kChairs; }
    static int NextChair(int chair) { return (chair + 1) % kChairs; }

    // State, for the scene and the tests.
    TileArray tiles;
    std::array<CSeatModel, kChairs> seats;
    std::array<TileSlot, kTileCount> tileSlots;
    std::vector<std::int32_t> knownTiles;
    std::vector<std::int32_t> shownTiles;
    std::vector<MeldRecord> seatMelds[kChairs];
    int reconcileCount = 0;
    int lastClockValue = 0;
    int autoPlay = 0;
    int actionPending = 0;
    int stageFrame = -1;  // -1: no stage picture
    TurnClockModel turnClock;
    int timeoutTicks = 0;
    int animationSkips = 0;
    bool waitHint = false;
    bool playHint = false;
    bool lookButton = false;
    bool startButton = false;
    bool startCountdown = false;
    bool changeTableButton = false;
    bool waitingAnimation = false;
    bool dealerMark = false;
    bool halo = false;
    bool kouDetails = false;
    bool throwCursor = false;  // the cursor "出牌", else "标准"
    int ready[kChairs] = {};
    int avatarFrame[kChairs] = {};
    ResultPanelModel resultPanel;
    SceneLayout layout;
    CSerialMessageQueue queue;

private:
    bool IsPlayer() const { return !lookerOn_; }
    const std::string& Name(int chair) const;
    // The name as chat text: a tag in it shows as text.
    std::string ChatName(int chair) const;
    void Line(const char* format, ...);
    int TakeFreeTile();
    int FindCentreTile() const;
    bool Known(int tile) const;
    bool Shown(int tile) const;
    void AddKnown(int tile);
    void AddShown(int tile);
    void Drop(std::int32_t subCode, const std::string& why, bool restore);
    void Post(const SceneEvent& event) { queue.Post(event); }
    void PostTake(int chair, int tile, const char* verb, std::uint32_t verbColour);
    void PostFiveAlikes(int chair, const std::int32_t* kinds, int count);
    void GaveUpLines(int from, int to);
    void ApplyTurnRecord(const TurnRecord& record);
    void TakeTileIntoHand(const SceneEvent& event, std::uint32_t ticket);
    void ShowMeld(const SceneEvent& event, std::uint32_t ticket);
    void ShowTurnedUpTile(const SceneEvent& event, std::uint32_t ticket);
    bool ShowThrownTile(int chair, int tile, std::uint32_t ticket);
    void DiscardCentreTile();
    void CountCheck(const CheckRecord& check, std::uint32_t ticket);
    void OnOpenResult(const OpenRecord& record);
    void OnKouOrBao(const KouRecord& record);
    void OnPassed(const TurnRecord& record);
    void OnActionResult(const TurnRecord& record);
    void OnNextTurn(const TurnRecord& record);
    // The handlers of the play sub-codes; true when an animation took the ticket (and will
    // release the queue at its end).
    bool HandlePlayMessage(std::int32_t subCode, const std::uint8_t* data, std::size_t size, std::uint32_t ticket);
    bool OnTilePlayed(const TurnRecord& record, std::uint32_t ticket);
    void SendMeld(int type, int count);
    void SendPlain(std::int32_t subCode);
    void AutoThrow();
    bool RandomChance(int range, int threshold);
    bool CheckRebuildTiles() const;
    void PlaceTile(int index, int chair, int state, int tile, int column, int row, int count);

    ISceneOutput& out_;
    TableBlock& block_;
    int width_ = 780;
    int height_ = 710;
    int ownChair_ = 0;
    bool lookerOn_ = false;
    bool screenReady_ = false;
    bool started_ = false;
    int faceId_ = 0;
    std::string names_[kChairs];
    std::uint32_t buttons_ = 0;
    std::function<int(int)> random_;
};

}  // namespace lc
