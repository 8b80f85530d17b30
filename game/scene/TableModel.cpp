/*
 * Keeps the table in step with the server: play messages enter through RouteGameMessage, change
 * block_, seats, tiles and tileSlots, and reach the screen through out_. What takes time is split
 * into events on queue; the next one starts when the running ticket is released, at the end of
 * OnQueuedEvent or later through OnReconcile. tileSlots records how the tiles should stand, and
 * ReconcileTiles copies it onto the sprites when they differ. Buttons, clicks and the turn clock
 * end in requests, and the table changes when the server's answer comes back. SetOwnChair goes
 * first, as sides are counted from it.
 */
#include "game/scene/TableModel.h"

#include <algorithm>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "framework/logic/TableRandom.h"
#include "utility/ui/ChatMarkup.h"

namespace lc {

namespace {

constexpr std::uint32_t kNameColour = 255;
constexpr std::uint32_t kKindColour = 0x4B967D;
constexpr std::uint32_t kActorColour = 0xFF0000;
constexpr int kSeatArrange = 32;  // seat code: arrange the hand
constexpr int kAutoFillCheck = 210049;

bool IsChair(int c) { return c >= 0 && c < kChairs; }
bool IsTile(int t) { return t >= 0 && t < kTileCount; }

// The buttons of the row after 过 and 吃, in their order.
constexpr std::uint32_t kRowButtons[] = {ACTION_PENG, ACTION_TUHUO, ACTION_KILL, ACTION_STEAL,
                                         ACTION_THROW, ACTION_HU, ACTION_OPEN};
// The bits of an action word that have a button. ShowActionButtons drops the others, such as
// ACTION_MUST_THROW, which its callers test in the word itself.
constexpr std::uint32_t kActionButtons = ACTION_PENG | ACTION_KILL | ACTION_CHI | ACTION_HU | ACTION_PASS |
                                         ACTION_TUHUO | ACTION_KOU | ACTION_OPEN | ACTION_STEAL | ACTION_THROW;

// Builds the meld of a kind's five tiles from the kind alone, as ids of one kind lie kKindCount
// apart: kind 4 gives 4, 25, 46, 67 and 88. The source stays 0, so ShowMeld adds no further tile
// to the hand for it. The score comes last because it is worked out from the filled record.
MeldRecord FiveAlike(int kind) {
    MeldRecord m;
    std::memset(&m, 0, sizeof m);
    m.type = kMeldTuHuo;
    m.count = kTilesPerKind;
    for (int i = 0; i < kRecordSlots; ++i) {
        m.kinds[i] = kind;
        m.tiles[i] = kind + kKindCount * i;
    }
    m.value = GetMeldScore(m);
    return m;
}

}  // namespace

std::vector<ButtonPlace> PlaceActionButtons(std::uint32_t mask, int width, int height) {
    std::vector<ButtonPlace> out;
    // The starting point scales with the screen but the 50 pixel step does not. At 780 by 710 a
    // mask of pass, peng and hu gives x = 600, 650 and 700.
    const int x = 550 * width / 780, y = 480 * height / 710;
    auto place = [&](std::uint32_t button, int slot) { out.push_back({button, {x + 50 * slot, y}}); };
    if (mask & ACTION_KOU) out.push_back({ACTION_KOU, {530 * width / 780, y}});
    if (mask & ACTION_PASS) place(ACTION_PASS, 1);
    // Place 1 stays reserved for the pass button even when it is absent; from here on, missing
    // buttons leave no gap.
    int slot = 2;
    if (mask & ACTION_CHI) place(ACTION_CHI, slot++);
    for (std::uint32_t b : kRowButtons) {
        if (mask & b) place(b, slot++);
    }
    return out;
}

std::string ChargeTipKey(int userId, int year, int month, int day) {
    char key[64];
    // Month and day are padded to two digits, so the keys of two different days cannot read the
    // same.
    std::snprintf(key, sizeof key, "%dAt%04d%02d%02d", userId, year, month, day);
    return key;
}

std::string ScreenshotName(const std::string& gameCode, int userId, int year, int month, int day, int hour,
                           int minute, int second) {
    char name[160];
    // The time is packed as one decimal number, so 9:07:02 becomes 90702 without a leading zero.
    // Cutting the game code at 64 bytes keeps the whole name within the buffer.
    std::snprintf(name, sizeof name, "%.64s_%d_%d%d_%d", gameCode.c_str(), userId, year, month * 100 + day,
                  hour * 10000 + minute * 100 + second);
    return name;
}

std::string FreeScreenshotName(const std::string& name, const std::function<bool(const std::string&)>& taken) {
    if (!taken(name)) return name;
    std::string candidate;
    // Tries name_2, name_3 and so on. When the search runs out, name_1000 is returned even if it
    // is taken, so the result is known to be free only below that bound.
    for (int n = 2; n <= 1000; ++n) {
        candidate = name + "_" + std::to_string(n);
        if (!taken(candidate)) break;
    }
    return candidate;
}

// Allows 7.5 pixels a byte plus 16 for the margin, multiplying first so that the half is kept: 10
// bytes give 75 + 16 = 91. Bytes are counted, not characters.
int PromptWidth(const std::string& text) { return static_cast<int>(text.size() * 15 / 2 + 16); }

ResultPanelModel BuildResultPanel(const RoundResultBlock& r, const TableBlock& table, const std::string names[kChairs]) {
    ResultPanelModel p;
    p.shown = true;
    p.winner = r.winner;
    // A winner that is not a chair means a drawn round: the list of fans stays empty, while the
    // rows of the chairs are still filled below.
    p.draw = !IsChair(r.winner);
    p.winningValue = r.value;
    p.totalFans = r.totalFans;
    if (!p.draw) {
        // With the base and four further lines the panel is full, so they move closer together:
        // the fifth line lies at 25 * 4 + 25 = 125 instead of 30 * 4 + 25 = 145.
        const bool full = r.baseFan && r.redFans && r.tuHuoFans && r.allTriplesFan && (r.noBlackFan || r.allBlackFan);
        const int d = full ? 25 : 30;
        p.lineSpacing = d;
        if (r.totalFans < 2) p.fans.push_back({6, 25, -1, 0});
        else p.fans.push_back({0, 25, r.baseFan, 35});
        int k = 1;
        auto line = [&](int frame, std::int32_t number) {
            p.fans.push_back({frame, d * k + 25, number, d * k + 35});
            ++k;
        };
        if (r.redFans >= 1) line(5, r.redFans);
        if (r.tuHuoFans >= 1) line(4, r.tuHuoFans);
        if (r.noBlackFan > 0) line(1, r.noBlackFan);
        if (r.allBlackFan > 0) line(2, r.allBlackFan);
        if (r.allTriplesFan > 0) line(3, r.allTriplesFan);
    }
    for (int c = 0; c < kChairs; ++c) {
        ResultPanelModel::Row& row = p.rows[c];
        row.bao = table.state.outOfPlay[c] == 2;
        row.name = names[c];
        row.points = r.end.scoreResults[c];
        // Added in 64 bits, because two 32-bit amounts can overflow: 2000000000 + 500000000 is
        // shown as 2147483647.
        const long long silver = static_cast<long long>(r.end.silverResults[c]) + r.end.fees[c];
        row.silver = static_cast<std::int32_t>(std::clamp<long long>(silver, INT32_MIN, INT32_MAX));
        row.colour = row.points > 0 ? 255 : 0;
    }
    return p;
}

CLongCardTableModel::CLongCardTableModel(ISceneOutput& out, TableBlock& block)
    : seats{{CSeatModel(tiles, 0), CSeatModel(tiles, 1), CSeatModel(tiles, 2)}},
      queue(out),
      out_(out),
      block_(block),
      random_([](int range) { return SharedTableRandom().Next() % range; }) {
    // TakeFreeTile and FindCentreTile answer with the stored index, so it has to equal the tile's
    // place in the array.
    for (int i = 0; i < kTileCount; ++i) tiles[i].index = i;
    SetOwnChair(0, false);
}

void CLongCardTableModel::SetScreen(int width, int height) {
    width_ = width;
    height_ = height;
    for (CSeatModel& s : seats) s.SetScreen(width, height);
}

void CLongCardTableModel::SetOwnChair(int chair, bool lookerOn) {
    // Chairs are the server's numbers, seats are counted from the own chair: with own chair 1,
    // chairs 1, 2 and 0 get sides 0, 1 and 2. A number out of range falls back to chair 0. Tiles
    // take their side from this in PlaceTile, so it must be set before they are placed.
    ownChair_ = IsChair(chair) ? chair : 0;
    lookerOn_ = lookerOn;
    for (int c = 0; c < kChairs; ++c) seats[c].SetSide(ChairToSeat(c));
}

void CLongCardTableModel::SetChairName(int chair, const std::string& name) {
    if (IsChair(chair)) names_[chair] = name;
}

const std::string& CLongCardTableModel::Name(int chair) const {
    // Returned by reference, so the empty name has to outlive the call.
    static const std::string none;
    return IsChair(chair) ? names_[chair] : none;
}

// Chat lines carry colour tags, so names pass through NeutraliseText before they go into one. The
// result panel takes the plain names.
std::string CLongCardTableModel::ChatName(int chair) const { return chat::NeutraliseText(Name(chair)); }

int CLongCardTableModel::SeatToChair(int seat) const {
    return (seat >= 0 && seat < kChairs) ? (ownChair_ + seat) % kChairs : -1;
}

int CLongCardTableModel::ChairToSeat(int chair) const {
    // Adding kChairs keeps the remainder from going negative: with own chair 2, chair 0 gives (0 -
    // 2 + 3) % 3 = 1. SeatToChair is the inverse, and both answer -1 for a number out of range.
    return IsChair(chair) ? (chair - ownChair_ + kChairs) % kChairs : -1;
}

void CLongCardTableModel::Line(const char* format, ...) {
    char text[512];
    va_list args;
    va_start(args, format);
    // A longer line is cut at 511 bytes and still ends with a zero.
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    out_.AppendChat(text);
}

// Status messages drop without a restore, as they do not move tiles. Play messages ask for one,
// because a skipped move would leave the table behind the server's.
void CLongCardTableModel::Drop(std::int32_t subCode, const std::string& why, bool restore) {
    out_.Log("game message " + std::to_string(subCode) + " dropped: " + why);
    if (restore) out_.RestoreTable(1);
}

// ---- routing ----

int CLongCardTableModel::RouteGameMessage(const void* body, std::size_t size) {
    // The result is 1 for a message handled here, 0 for one dropped, and the message's own sub
    // code for one that is ignored.
    if (!screenReady_) return 0;
    GameMessageView m;
    std::string error;
    if (!ReadGameMessage(body, size, m, &error)) {
        out_.Log("game message dropped: " + error);
        return 0;
    }
    switch (RouteOfSubCode(m.head.subCode)) {
    case GameMessageRoute::Status:
        OnStatusMessage(m.head.subCode, m.data, m.size);
        return 1;
    case GameMessageRoute::Play:
        OnPlayMessage(m.head.subCode, m.data, m.size);
        return 1;
    case GameMessageRoute::Ignored:
        break;
    }
    return m.head.subCode;
}

void CLongCardTableModel::OnStatusMessage(std::int32_t subCode, const std::uint8_t* data, std::size_t size) {
    std::string error;
    switch (subCode) {
    case GM_PLAYER_BACK:
    case GM_PLAYER_DROPPED: {
        std::int32_t c = -1;
        if (!ReadChairBody(data, size, c, &error)) return Drop(subCode, error, false);
        if (subCode == GM_PLAYER_DROPPED) {
            Line("<c=%d>[系统]<c=%d>%s掉线了!\r\n", kNameColour, kKindColour, ChatName(c).c_str());
            return;
        }
        Line("<c=%d>[系统]<c=%d>%s重新回到了游戏!\r\n", kNameColour, kKindColour, ChatName(c).c_str());
        // Puts the clock back to the value it was last started with, not the one it had reached: a
        // clock started at 20 that stands at 7 shows 20 again.
        if (turnClock.visible && lastClockValue > 0) turnClock.value = lastClockValue;
        return;
    }
    case GM_PROBE:
        out_.SendGameRequest(GM_PROBE_ANSWER, {}, false);
        return;
    case GM_ONLINE_LIST: {
        OnlineRecord o;
        if (!ReadOnlineList(data, size, o, &error)) return Drop(subCode, error, false);
        Line("<c=%d>[系统]:\r\n", kNameColour);
        for (int c = 0; c < kChairs; ++c) {
            if (o.online[c]) Line("       <c=%d>%s<c=%d>[在线]\r\n", kKindColour, ChatName(c).c_str(), kNameColour);
            else Line("       <c=%d>%s<c=%d>[离线]\r\n", kKindColour, ChatName(c).c_str(), 65280);
        }
        return;
    }
    case GM_RESTORE:
        if (block_.status & STATUS_RUNNING) out_.RestoreTable(0);
        return;
    case GM_APPEARANCE: {
        AppearanceRecord a;
        if (!ReadAppearance(data, size, a, &error)) return Drop(subCode, error, false);
        std::copy(a.avatar, a.avatar + kChairs, block_.avatar);
        // The avatars are already stored in the block at this point; drawing them and marking
        // chairs ready waits until OnStarted has run. A chair that is not ready here keeps an
        // earlier mark.
        if (!started_) return;
        RefreshAvatars();
        for (int c = 0; c < kChairs; ++c) {
            if (a.ready[c]) MarkReady(c);
        }
        return;
    }
    default:
        return;  // 19840332 and the others of the range
    }
}

namespace {

// The play messages whose handlers act at once rather than through queued events.
bool ActsAtOnce(std::int32_t subCode) {
    return subCode == GM_TURN_TO_OPEN || subCode == GM_KOU || subCode == GM_BAO || subCode == GM_PASS ||
           subCode == GM_THROW || subCode == GM_WAIT_HINT;
}

}  // namespace

void CLongCardTableModel::OnPlayMessage(std::int32_t subCode, const std::uint8_t* data, std::size_t size) {
    // While events of earlier messages still play, a message that would act at once waits
    // behind them, so that messages change the table in the order they came.
    if (queue.Busy() && ActsAtOnce(subCode)) {
        SceneEvent e;
        e.code = EV_DEFERRED_MESSAGE;
        e.subCode = subCode;
        // The event runs after this call has returned, so it carries its own copy of the bytes.
        e.body.assign(data, data + size);
        Post(e);
        return;
    }
    // Ticket 0 says that no queued event is behind the call, so an animation started from here
    // holds nothing up.
    HandlePlayMessage(subCode, data, size, 0);
}

// True means that an animation has taken over the ticket and the caller must not release it. The
// other outcomes, a dropped message included, give false, and the caller goes on.
bool CLongCardTableModel::HandlePlayMessage(std::int32_t subCode, const std::uint8_t* data, std::size_t size,
                                            std::uint32_t ticket) {
    std::string error;
    switch (subCode) {
    case GM_TURN_TO_OPEN: {
        std::int32_t c = -1;
        if (!ReadChairBody(data, size, c, &error)) return Drop(subCode, error, true), false;
        out_.PlayEffect("起牌.wav");
        block_.state.openingChair = c;
        out_.ShowActionWord(c, 2, true);
        return false;
    }
    case GM_OPEN:
    case GM_STEAL: {
        OpenRecord o;
        if (!ReadOpenRecord(data, size, o, &error)) return Drop(subCode, error, true), false;
        OnOpenResult(o);
        return false;
    }
    case GM_KOU:
    case GM_BAO: {
        KouRecord k;
        if (!ReadKouRecord(data, size, k, &error)) return Drop(subCode, error, true), false;
        OnKouOrBao(k);
        return false;
    }
    case GM_PASS:
    case GM_ACTION:
    case GM_NEXT_TURN:
    case GM_THROW: {
        // These four share one record layout, so it is read in one place and split by sub code
        // afterwards.
        TurnRecord t;
        if (!ReadTurnRecord(data, size, t, &error)) return Drop(subCode, error, true), false;
        // A turned-up or thrown tile must be a tile of a chair.
        if ((subCode == GM_NEXT_TURN || subCode == GM_THROW) && (!IsTile(t.tile) || !IsChair(t.tileOwner))) {
            return Drop(subCode, "tile or its owner out of range", true), false;
        }
        if (subCode == GM_PASS) OnPassed(t);
        else if (subCode == GM_ACTION) OnActionResult(t);
        else if (subCode == GM_NEXT_TURN) OnNextTurn(t);
        else return OnTilePlayed(t, ticket);
        return false;
    }
    case GM_WAIT_HINT:
        waitHint = true;
        return false;
    default:
        return false;
    }
}

// ---- play messages ----

void CLongCardTableModel::PostTake(int chair, int tile, const char* verb, std::uint32_t verbColour) {
    SceneEvent take;
    take.code = EV_TAKE_TILE;
    take.chair = chair;
    take.tile = tile;
    Post(take);
    char text[256];
    std::snprintf(text, sizeof text, "<c=%d>%s <c=%d>%s:<c=%d>%s\r\n", kNameColour, ChatName(chair).c_str(), verbColour,
                  verb, kKindColour, GetKindName(GetTileKind(tile)));
    SceneEvent line;
    line.code = EV_CHAT_LINE;
    line.line = text;
    Post(line);
}

void CLongCardTableModel::PostFiveAlikes(int chair, const std::int32_t* kinds, int count) {
    // One event for each kind, so that the melds are shown one after another.
    for (int i = 0; i < count; ++i) {
        SceneEvent e;
        e.code = EV_SHOW_MELD;
        e.chair = chair;
        e.meld = FiveAlike(kinds[i]);
        Post(e);
    }
}

void CLongCardTableModel::GaveUpLines(int from, int to) {
    int c = from;
    // Walks from one chair towards the other through PrevChair and names those passed, without the
    // last. Equal chairs give no line, and the count stops the walk when the end is not a chair.
    for (int i = 0; i < kChairs && IsChair(c) && c != to; ++i) {
        Line(" <c=%d>%s<c=255>放弃了起牌!\r\n", kActorColour, ChatName(c).c_str());
        c = PrevChair(c);
    }
}

void CLongCardTableModel::OnOpenResult(const OpenRecord& o) {
    // Read before UpdateStage below can replace the status, since the word depends on whether the
    // opening was still going on. Otherwise the dealer gets 9 and another chair 0.
    int word = o.chair == block_.dealer ? 9 : 0;
    if (block_.status & STATUS_OPENING) {
        out_.PlayEffect("起牌.wav");
        word = 2;
    }
    out_.ShowActionWord(o.chair, word, true);
    // The order of the events matters: tiles join the hand first, the five-alikes are then taken
    // out of it, and the turn follows once the hand is complete.
    if (o.tile != -1) PostTake(o.chair, o.tile, "起", 0);
    for (int i = 0; i < o.stolenCount; ++i) PostTake(o.chair, o.stolen[i], "偷", 0);
    PostFiveAlikes(o.chair, o.fiveKinds, o.fiveCount);
    SceneEvent e;
    e.code = EV_APPLY_TURN;
    // The other chairs' action words become 0, which ShowActionButtons takes as no change.
    std::memset(&e.turn, 0, sizeof e.turn);
    e.turn.turnChair = o.nextChair;
    if (IsChair(o.nextChair)) e.turn.actions[o.nextChair] = o.nextActions;
    e.turn.status = o.status;
    UpdateStage(static_cast<std::uint32_t>(o.status) | STATUS_RUNNING);
    // Compares the whole status, not a single bit, so a steal status combined with other bits gets
    // the throw wait.
    e.turn.seconds = static_cast<std::uint32_t>(o.status) == STATUS_STEAL ? block_.stealWait : block_.throwWait;
    Post(e);
}

void CLongCardTableModel::OnKouOrBao(const KouRecord& k) {
    const int c = k.Chair();
    const bool kou = k.Kind() == 1;
    block_.state.outOfPlay[c] = kou ? 1 : 2;
    // Copies the evaluation part of the record alone; the bytes of the chair's record outside that
    // range keep their values.
    std::memcpy(reinterpret_cast<char*>(&block_.chairs[c]) + ChairRecord::kEvaluationOffset,
                reinterpret_cast<const char*>(&k.evaluation) + ChairRecord::kEvaluationOffset,
                ChairRecord::kEvaluationSize);
    if (kou) {
        out_.PlayEffect("扣牌.wav");
        out_.ShowActionWord(c, 6, true);
        Line(" <c=%d>%s扣牌了!\r\n", kActorColour, ChatName(c).c_str());
    } else {
        out_.PlayEffect("包牌.wav");
        Line(" <c=%d>%s包牌了!\r\n", kActorColour, ChatName(c).c_str());
    }
    seats[c].SetDeclaredLook(!kou);
    if (c == ownChair_) {
        const ChairRecord& e = k.evaluation;
        Line(" <c=%d>%d卯%d杀,最大七卯陀数:%lld\r\n", kNameColour, e.meldGroups + e.groups, e.extra,
             static_cast<long long>(e.valueSoFar) + e.score);
    }
    // The status itself is unchanged, but one chair fewer is in play, which can be enough to move
    // the stage on. It therefore has to follow the change to outOfPlay above.
    UpdateStage(static_cast<std::uint32_t>(block_.status));
}

void CLongCardTableModel::OnPassed(const TurnRecord& t) {
    out_.PlayEffect("过牌.wav");
    // Must come before StartTurnClock, which overwrites the current chair that this walk starts
    // from.
    if (t.status == STATUS_OPENING) GaveUpLines(block_.currentChair, t.turnChair);
    StartTurnClock(t.turnChair, t.seconds);
    if (IsPlayer() && t.turnChair == ownChair_) ShowActionButtons(static_cast<std::uint32_t>(t.actions[ownChair_]));
}

void CLongCardTableModel::OnActionResult(const TurnRecord& t) {
    if (t.status == STATUS_OPENING && IsChair(t.turnChair)) GaveUpLines(block_.currentChair, t.turnChair);
    // Type 0 means that no meld was made; the tiles taken and the turn are still posted below.
    // With a meld, the buttons and a picking in progress go before the hand changes.
    if (t.meld.type) {
        HideActionButtons();
        SceneEvent e;
        e.code = EV_SHOW_MELD;
        e.chair = t.actingChair;
        e.meld = t.meld;
        Post(e);
    }
    // A kill has its own word. For another meld the source decides: 0 when no extra tile belongs
    // to it, otherwise the tile id plus one, as ShowMeld reads it.
    const char* verb = t.meld.type == kMeldKill ? "杀起" : t.meld.source == 0 ? "吐火" : "杀成吐火";
    for (int i = 0; i < t.takenCount; ++i) PostTake(t.actingChair, t.taken[i], verb, kActorColour);
    PostFiveAlikes(t.actingChair, t.fiveKinds, t.fiveCount);
    SceneEvent e;
    e.code = EV_APPLY_TURN;
    e.turn = t;
    Post(e);
}

void CLongCardTableModel::OnNextTurn(const TurnRecord& t) {
    HideActionButtons();
    // The tile goes first because showing it moves the old centre tile to the discards, which the
    // count check then counts. The turn is applied last, so buttons appear on a table that has
    // been compared with the server's.
    SceneEvent up;
    up.code = EV_TURNED_UP_TILE;
    up.chair = t.tileOwner;
    up.tile = t.tile;
    Post(up);
    SceneEvent check;
    check.code = EV_COUNT_CHECK;
    ReadCheckRecord(t, check.check);
    Post(check);
    SceneEvent apply;
    apply.code = EV_APPLY_TURN;
    apply.turn = t;
    Post(apply);
}

bool CLongCardTableModel::OnTilePlayed(const TurnRecord& t, std::uint32_t ticket) {
    HideActionButtons();
    const bool animating = ShowThrownTile(t.tileOwner, t.tile, ticket);
    if (IsPlayer() && t.turnChair == ownChair_ &&
        static_cast<std::uint32_t>(t.actions[ownChair_]) == ACTION_ANSWER_AT_ONCE) {
        // Applying the record now would send the answer at once. The delay leaves the thrown tile
        // on view first, and OnContinue then sends the same request; clock and stage are left as
        // they are in this case.
        out_.PostAfter(2000, EV_CONTINUE, 0);
    } else {
        ApplyTurnRecord(t);
    }
    return animating;
}

void CLongCardTableModel::ApplyTurnRecord(const TurnRecord& t) {
    StartTurnClock(t.turnChair, t.seconds);
    UpdateStage(static_cast<std::uint32_t>(t.status) | STATUS_RUNNING);
    if (!IsPlayer()) return;
    const std::uint32_t word = static_cast<std::uint32_t>(t.actions[ownChair_]);
    // The server wants an answer without a choice, so it is sent straight away and no buttons are
    // shown.
    if (t.turnChair == ownChair_ && word == ACTION_ANSWER_AT_ONCE) {
        out_.SendGameRequest(GM_NEXT_TURN, {}, true);
        return;
    }
    ShowActionButtons(word);
    // Comes after ShowActionButtons, which clears the hint and sets the buttons tested here. A
    // hand without a kind held once or twice has nothing to throw: a hand of three 5s, for
    // example. It then declares kou, unless hu is on offer.
    if (word & ACTION_MUST_THROW) {
        if (seats[ownChair_].FirstKindHeldOnceOrTwice() >= 0) playHint = true;
        else if (!ButtonVisible(ACTION_HU)) SendKou();
    }
    // StartTurnClock set the cursor from the status before this turn; UpdateStage has replaced it
    // since.
    UpdateTurnCursor();
}

// ---- queued events ----

void CLongCardTableModel::OnQueuedEvent(const SceneEvent& e, std::uint32_t ticket) {
    if (ticket == 0 || ticket != queue.Running()) {
        out_.Log("game event " + std::to_string(e.code) + " from before a reset dropped");
        return;
    }
    // Cases that return have taken the ticket with them and release it themselves, at once on bad
    // input or after their animation. Cases that break are finished and are released below,
    // unknown codes included, so that they cannot hold up the queue.
    switch (e.code) {
    case EV_TAKE_TILE:
        return TakeTileIntoHand(e, ticket);
    case EV_SHOW_MELD:
        return ShowMeld(e, ticket);
    case EV_TURNED_UP_TILE:
        return ShowTurnedUpTile(e, ticket);
    case EV_CHAT_LINE:
        out_.AppendChat(e.line);
        break;
    case EV_APPLY_TURN:
        ApplyTurnRecord(e.turn);
        break;
    case EV_COUNT_CHECK:
        return CountCheck(e.check, ticket);
    case EV_DEFERRED_MESSAGE:
        if (HandlePlayMessage(e.subCode, e.body.data(), e.body.size(), ticket)) return;  // its animation releases
        break;
    default:
        break;
    }
    queue.Release(ticket);
}

void CLongCardTableModel::OnReconcile(std::uint32_t ticket) {
    // The tiles are put right before the release, because the release may start the next event on
    // them. With ticket 0 it is a plain repair.
    ReconcileTiles();
    if (ticket) queue.Release(ticket);
}

int CLongCardTableModel::TakeFreeTile() {
    for (TileModel& t : tiles) {
        if (t.state == TILE_FREE) {
            // Marked at once, so that a second call before PlaceTile cannot give out the same
            // sprite.
            t.state = TILE_TAKEN;
            return t.index;
        }
    }
    return -1;
}

int CLongCardTableModel::FindCentreTile() const {
    // Thrown and turned-up tiles count alike. At most one is expected at the centre, which is why
    // DiscardCentreTile runs before a new one is put there.
    for (const TileModel& t : tiles) {
        if (t.state == TILE_THROWN || t.state == TILE_TURNED_UP) return t.index;
    }
    return -1;
}

bool CLongCardTableModel::Known(int tile) const {
    return std::find(knownTiles.begin(), knownTiles.end(), tile) != knownTiles.end();
}

bool CLongCardTableModel::Shown(int tile) const {
    return std::find(shownTiles.begin(), shownTiles.end(), tile) != shownTiles.end();
}

void CLongCardTableModel::AddKnown(int tile) {
    // Hidden tiles share the id -1, so recording it would make the next hidden tile look like a
    // repeat. AddShown keeps the same rule.
    if (tile >= 0) knownTiles.push_back(tile);
}

void CLongCardTableModel::AddShown(int tile) {
    if (tile >= 0) shownTiles.push_back(tile);
}

// Gives the tile its chair, side and place and makes it a member of that chair's seat (states in
// a seat: hand, meld, discard), refreshing what its click sends.
void CLongCardTableModel::PlaceTile(int index, int chair, int state, int tile, int column, int row, int count) {
    TileModel& t = tiles[index];
    t.chair = chair;
    t.side = ChairToSeat(chair);
    t.state = state;
    t.tile = tile;
    t.faceUp = tile >= 0;
    t.column = column;
    t.row = row;
    t.columnCount = count;
    // Callers that want the tile movable set this again after the call.
    t.movable = 0;
    const bool member = IsChair(chair) && (state == TILE_IN_HAND || state == TILE_IN_MELD || state == TILE_DISCARDED);
    // A tile that goes to the centre, becomes free or changes chair leaves its old seat first, or
    // that seat would go on counting and arranging it.
    if (t.seat >= 0 && (!member || t.seat != chair)) seats[t.seat].RemoveTile(index);
    if (member) seats[chair].AddTile(index);
    t.click = (state == TILE_IN_HAND && t.side == 0) ? CLICK_THROW : CLICK_NONE;
}

void CLongCardTableModel::TakeTileIntoHand(const SceneEvent& e, std::uint32_t ticket) {
    // A known id may be taken once; a second take of it would put one tile in two places. Hidden
    // tiles are exempt, as they share one id.
    if (!IsChair(e.chair) || (e.tile >= 0 && Known(e.tile))) {
        out_.Log("tile " + std::to_string(e.tile) + " is already in a hand");
        queue.Release(ticket);
        return;
    }
    CSeatModel& seat = seats[e.chair];
    // Read before the tile joins the seat, so that it gets the column after the last one: with
    // columns 0 to 4 in use it goes to 5.
    const int column = seat.HighestHandColumn() + 1;
    SetTileSlot(FindTileSlot(TILE_FREE, -1, -1), TILE_IN_HAND, e.chair, e.tile, column, 0, 0);
    AddKnown(e.tile);
    out_.PlayEffect("偷牌.wav");
    const int index = TakeFreeTile();
    if (index < 0) {
        out_.Log("no free tile left for a tile taken into a hand");
        queue.Release(ticket);
        return;
    }
    const ScreenPoint to = seat.GetTilePosition(column, 0, TILE_IN_HAND, 0);
    PlaceTile(index, e.chair, TILE_IN_HAND, e.tile, column, 0, 0);
    TileModel& t = tiles[index];
    t.movable = e.chair == ownChair_ && IsPlayer();
    // The ticket travels with the tile. OnTileArrived passes it on to OnReconcile, and until then
    // the queue stays busy.
    t.flight = ticket;
    t.x = to.x;
    t.y = to.y;
    out_.FlyTile(index, to, 30);
}

void CLongCardTableModel::OnTileArrived(int index) {
    if (index < 0 || index >= kTileCount) return;
    TileModel& t = tiles[index];
    const std::uint32_t ticket = t.flight;
    // Cleared, so a second arrival of the same tile carries ticket 0 and releases nothing.
    t.flight = 0;
    if (t.seat >= 0) out_.PostAfter(500, kSeatArrange, 0, t.seat);
    out_.PostAfter(500, EV_RECONCILE, static_cast<std::int32_t>(ticket));
}

void CLongCardTableModel::OnSeatArrange(int chair) {
    if (IsChair(chair)) seats[chair].Arrange();
}

void CLongCardTableModel::ShowMeld(const SceneEvent& e, std::uint32_t ticket) {
    const MeldRecord& m = e.meld;
    if (!IsChair(e.chair) || CheckActionMeld(m) == false) {
        out_.Log("meld out of range");
        queue.Release(ticket);
        return;
    }
    const int c = e.chair;
    // The same type with the same first tile counts as the same meld, so a repeated report does
    // not take the tiles out of the hand a second time.
    for (const MeldRecord& shown : seatMelds[c]) {
        if (shown.type == m.type && shown.tiles[0] == m.tiles[0]) {
            queue.Release(ticket);  // shown already
            return;
        }
    }
    seatMelds[c].push_back(m);
    CSeatModel& seat = seats[c];
    // Looked up once, before the loop below can turn this tile into part of the meld.
    const int centre = FindCentreTile();
    if (centre >= 0 && IsChair(tiles[centre].chair)) {
        const ScreenPoint p = seats[tiles[centre].chair].CentrePoint();
        tiles[centre].x = p.x;
        tiles[centre].y = p.y;
    }
    // The new meld takes the next column, and the raised count moves the hand over when it is
    // arranged below.
    const int column = seat.meldCount++;
    struct Look {
        int type;
        const char* voice;
        int word;
    } static const looks[] = {{kMeldChi, "吃牌.wav", 8}, {kMeldPeng, "碰牌.wav", 1}, {kMeldKill, "杀牌.wav", 5},
                              {kMeldTuHuo, "吐火.wav", 3}};
    for (const Look& look : looks) {
        if (look.type != m.type) continue;
        out_.PlayVoice(c, look.voice);
        out_.ShowActionWord(c, look.word, true);
    }
    // The source holds a tile id plus one, with 0 for none: 31 stands for id 30. Unless that tile
    // is in a hand already, it joins this one here, so that the loop below can find it there.
    if (m.source != 0 && !Known(m.source - 1)) {
        const int id = m.source - 1;
        SetTileSlot(FindTileSlot(TILE_FREE, -1, -1), TILE_IN_HAND, c, id, -1, -1, 3);
        AddKnown(id);
        const int index = TakeFreeTile();
        if (index >= 0) {
            PlaceTile(index, c, TILE_IN_HAND, id, -1, -1, 3);
            tiles[index].movable = 1;
        }
    }
    for (int i = 0; i < m.count; ++i) {
        const int tile = m.tiles[i];
        // The claimed tile comes from the centre and the others from the hand; both end up in the
        // same column.
        const bool fromCentre = centre >= 0 && tiles[centre].tile == tile;
        const int index = fromCentre ? centre : seat.FindInHand(tile);
        // The screen cannot show this meld, so the table is asked for anew. The ticket is released
        // all the same, or later events would wait without end.
        if (index < 0) {
            out_.Log("meld tile " + std::to_string(tile) + " not found in the hand");
            out_.RestoreTable(0);
            queue.Release(ticket);
            return;
        }
        if (fromCentre) halo = false;
        const int slot = fromCentre ? FindTileSlot(TILE_THROWN, -1, -1) : FindTileSlot(TILE_IN_HAND, c, tile);
        // The first tile gets the highest row: three tiles take rows 2, 1 and 0. Slot and sprite
        // are given the same values, so the later comparison finds them equal.
        SetTileSlot(slot, TILE_IN_MELD, c, tile, column, m.count - i - 1, m.count);
        AddShown(tile);
        PlaceTile(index, c, TILE_IN_MELD, tile, column, m.count - i - 1, m.count);
        // Three tiles get depths 1490, 1495 and 1500. ReconcileTiles derives the same from the
        // row, 1500 - 5 * row, and RebuildFromTable from its own count, so the three places have
        // to change together.
        tiles[index].z = 1505 + 5 * (i - m.count);
    }
    seat.Arrange();
    // The two types with a longer display get ten times the wait. The ticket goes along and is
    // released by OnReconcile.
    out_.PostAfter(m.type == kMeldTuHuo || m.type == kMeldKill ? 1000 : 100, EV_RECONCILE,
                   static_cast<std::int32_t>(ticket));
}

void CLongCardTableModel::ShowTurnedUpTile(const SceneEvent& e, std::uint32_t ticket) {
    // Runs even when the event itself is rejected below, since the old centre tile has to leave
    // either way.
    DiscardCentreTile();
    if (!IsChair(e.chair) || !IsTile(e.tile)) {
        queue.Release(ticket);
        return;
    }
    SetTileSlot(FindTileSlot(TILE_FREE, -1, -1), TILE_TURNED_UP, e.chair, e.tile, 0, 0, 3);
    AddShown(e.tile);
    const int index = TakeFreeTile();
    if (index < 0) {
        out_.Log("no free tile left for the turned-up tile");
        queue.Release(ticket);
        return;
    }
    PlaceTile(index, e.chair, TILE_TURNED_UP, e.tile, 0, 0, 3);
    TileModel& t = tiles[index];
    t.z = 10000;
    out_.PlayVoice(e.chair, std::to_string(GetTileKind(e.tile)) + ".wav");
    const ScreenPoint at = seats[e.chair].CentrePoint();
    t.x = at.x;
    t.y = at.y;
    halo = true;
    // The ticket goes with the animation and is not released here.
    out_.ShowCentreTile(index, at, ticket);
}

bool CLongCardTableModel::ShowThrownTile(int chair, int tile, std::uint32_t ticket) {
    DiscardCentreTile();
    // The tile lies on the table already, so nothing is animated, and false lets the caller
    // release its ticket.
    if (Shown(tile)) return false;
    // For another chair the id is usually not among its slots, as its hand is hidden; FindTileSlot
    // then gives one of that chair's hidden slots, which takes the id here.
    SetTileSlot(FindTileSlot(TILE_IN_HAND, chair, tile), TILE_THROWN, chair, tile, 0, 0, 3);
    AddShown(tile);
    CSeatModel& seat = seats[chair];
    const int index = seat.FindInHand(tile);
    if (index < 0) return false;
    out_.PlayVoice(chair, std::to_string(GetTileKind(tile)) + ".wav");
    PlaceTile(index, chair, TILE_THROWN, tile, 0, 0, 3);
    TileModel& t = tiles[index];
    t.sourceSide = seat.Side();
    // In the hand the tile may have been tinted or dimmed by picking or by the declared look,
    // which must not go with it to the centre.
    t.backColour = kNoColour;
    t.alpha = 1.0;
    t.z = 10000;
    const ScreenPoint at = seat.CentrePoint();
    t.x = at.x;
    t.y = at.y;
    halo = true;
    out_.ShowCentreTile(index, at, ticket);
    // Closes the gap that the tile left in the hand.
    seat.Arrange();
    return ticket != 0;
}

void CLongCardTableModel::DiscardCentreTile() {
    // The slot is moved before the sprite, because CountDiscards counts the seat's sprites: done
    // the other way round, the slot would get a column one too high.
    for (int i = 0; i < kTileCount; ++i) {
        const TileSlot& s = tileSlots[i];
        if ((s.state == TILE_THROWN || s.state == TILE_TURNED_UP) && IsChair(s.chair)) {
            SetTileSlot(i, TILE_DISCARDED, s.chair, s.tile, seats[s.chair].CountDiscards(), 0, 3);
            break;
        }
    }
    const int index = FindCentreTile();
    if (index < 0 || !IsChair(tiles[index].chair)) return;
    TileModel& t = tiles[index];
    CSeatModel& seat = seats[t.chair];
    // Read before PlaceTile adds this tile. With four discards so far it becomes column 4 at depth
    // 1004, and later discards lie above earlier ones.
    const int column = seat.CountDiscards();
    PlaceTile(index, t.chair, TILE_DISCARDED, t.tile, column, 0, 3);
    t.z = 1000 + column;
    halo = false;
    const ScreenPoint to = seat.GetTilePosition(column, 0, TILE_DISCARDED, 3);
    t.x = to.x;
    t.y = to.y;
    out_.DiscardTile(index, to);
}

void CLongCardTableModel::CountCheck(const CheckRecord& check, std::uint32_t ticket) {
    for (int c = 0; c < kChairs; ++c) {
        CSeatModel& seat = seats[c];
        const int have[3] = {seat.CountInHand(), seat.CountDiscards(), seat.CountMeldTiles()};
        const int want[3] = {check.inHand[c], check.discards[c], check.meldTiles[c]};
        for (int i = 0; i < 3; ++i) {
            // A count of zero or less is not compared, so an empty group in the record does not
            // trigger a restore.
            if (want[i] > 0 && want[i] != have[i]) {
                out_.Log("tile counts of chair " + std::to_string(c) + " differ from the server's");
                out_.RestoreTable(1);
                // Released on a mismatch too, so that the queue keeps moving while the table is
                // being restored. The first difference is enough to ask for it.
                queue.Release(ticket);
                return;
            }
        }
    }
    queue.Release(ticket);
}

// ---- tile slots ----

void CLongCardTableModel::SetTileSlot(int index, int state, int chair, int tile, int column, int row, int count) {
    // Takes the -1 that FindTileSlot returns for no match and ignores it, so callers can pass the
    // result on unchecked.
    if (index < 0 || index >= kTileCount) return;
    tileSlots[index] = {tile, chair, state, column, row, count};
}

int CLongCardTableModel::FindTileSlot(int state, int chair, int tile) const {
    // A free slot is found by state alone. A hand slot is sought by its exact id first and then
    // among the chair's hidden ones: when chair 1 throws id 30 and its slots hold -1, the first of
    // those is returned. For other states the arguments are ignored and the centre slot is
    // returned.
    if (state == TILE_FREE || state == TILE_IN_HAND) {
        if (state == TILE_IN_HAND && tile != -1) {
            for (int i = 0; i < kTileCount; ++i) {
                const TileSlot& s = tileSlots[i];
                if (s.state == TILE_IN_HAND && s.chair == chair && s.tile == tile) return i;
            }
        }
        for (int i = 0; i < kTileCount; ++i) {
            const TileSlot& s = tileSlots[i];
            if (s.state == state && (state == TILE_FREE || (s.chair == chair && s.tile == -1))) return i;
        }
        return -1;
    }
    for (int i = 0; i < kTileCount; ++i) {
        if (tileSlots[i].state == TILE_THROWN || tileSlots[i].state == TILE_TURNED_UP) return i;
    }
    return -1;
}

bool CLongCardTableModel::TileSlotsDiffer() const {
    // A slot can answer for one tile. Without this mark, twenty hidden tiles of a chair would all
    // match its first hidden slot, and a missing one would go unnoticed.
    bool used[kTileCount] = {};
    for (const TileModel& t : tiles) {
        bool found = false;
        for (int i = 0; i < kTileCount && !found; ++i) {
            const TileSlot& s = tileSlots[i];
            // Columns and rows are left out of the comparison, because arranging a hand moves
            // tiles without changing the table.
            if (used[i] || s.state != t.state || s.chair != t.chair || s.tile != t.tile) continue;
            if (t.side != ChairToSeat(s.chair) || (t.faceUp != 0) != (t.tile != -1)) continue;
            used[i] = found = true;
        }
        if (!found) return true;
    }
    return false;
}

void CLongCardTableModel::ReconcileTiles() {
    if (TileSlotsDiffer()) {
        // Three repairs are made between two resets of the table. At the fourth difference the
        // server is asked for the table instead, so a lasting fault does not cause endless
        // repairs.
        if (reconcileCount > 2) {
            out_.Log("tiles still differ from the table after repairs");
            out_.RestoreTable(0);
            return;
        }
        ++reconcileCount;
        for (int i = 0; i < kTileCount; ++i) {
            const TileSlot& s = tileSlots[i];
            // Slot i is copied onto sprite i whatever that sprite showed before, since a sprite is
            // not bound to a tile. What PlaceTile leaves alone, such as tint, locks and flight, is
            // reset after it.
            PlaceTile(i, s.chair, s.state, s.tile, s.column, s.row, s.columnCount);
            TileModel& t = tiles[i];
            t.locked = t.hover = t.dragging = 0;
            t.movable = s.state == TILE_IN_HAND && s.chair == ownChair_ && IsPlayer();
            t.backColour = kNoColour;
            t.alpha = 1.0;
            t.flight = 0;
        }
        for (int c = 0; c < kChairs; ++c) {
            seats[c].Arrange();
            if (block_.state.outOfPlay[c] == 1) seats[c].SetDeclaredLook(false);
            if (block_.state.outOfPlay[c] == 2) seats[c].SetDeclaredLook(true);
        }
        LayoutFreeTiles();
    }
    // Runs whether or not there was a difference, so tiles left part way by an animation reach
    // their final place.
    for (TileModel& t : tiles) {
        if (t.state == TILE_FREE || !IsChair(t.chair)) continue;
        const CSeatModel& seat = seats[t.chair];
        const ScreenPoint p = (t.state == TILE_THROWN || t.state == TILE_TURNED_UP)
                                  ? seat.CentrePoint()
                                  : seat.GetTilePosition(t.column, t.row, t.state, t.columnCount);
        t.x = p.x;
        t.y = p.y;
        if (t.state == TILE_IN_MELD) t.z = 1500 - 5 * t.row;
        t.shown = true;
    }
}

void CLongCardTableModel::LayoutFreeTiles() {
    int free = 0;
    for (TileModel& t : tiles) {
        if (t.state != TILE_FREE) continue;
        // Each free tile lies 2 pixels further left, which makes the pile look thick: on a width
        // of 780 they stand at 435, 433, 431 and so on.
        t.x = width_ / 2 + 45 - 2 * free++;
        t.y = height_ / 3;
    }
}

void CLongCardTableModel::LayoutScene(int lookButtonHeight) {
    for (CSeatModel& seat : seats) seat.Layout();
    LayoutFreeTiles();
    // Most points keep a fixed distance from an edge, others are a fraction of the screen: at 780
    // by 710 the music button is at (762, 692) and the result panel at (390, 304).
    const int w = width_, h = height_;
    SceneLayout& l = layout;
    l.startButton = ScalePoint(670, 600);
    l.musicButton = {w - 18, h - 18};
    l.screenshotButton = {w - 52, h - 18};
    l.avatarButton = {w - 88, h - 18};
    l.sortButton = {w - 124, h - 18};
    l.changeTableButton = {w - 40, h - 90};
    const CSeatModel& own = seats[ownChair_];
    // Without a current chair the clock keeps its last place; the dealer mark below does the same
    // without a dealer.
    if (IsChair(block_.currentChair)) l.turnClock = seats[block_.currentChair].ClockPoint();
    l.startClock = own.ClockPoint();
    // Half the button's height above the avatar's top, so the button's lower edge meets the
    // avatar.
    l.lookButton = {own.AvatarPoint().x, own.AvatarTop() - lookButtonHeight / 2};
    l.stagePicture = {w / 2, h / 7};
    l.waitHint = {w / 2, h / 2};
    if (IsChair(block_.dealer)) l.dealerMark = seats[block_.dealer].DealerMarkPoint();
    l.resultPanel = {w / 2, 3 * h / 7};
    l.playHint = {own.Anchor().x, own.Anchor().y - 136};
    l.baseScoreLabel = ScalePoint(660, 600);
    l.baseSilverLabel = {l.baseScoreLabel.x, l.baseScoreLabel.y + 30};
    l.welfareButton = {50, h - 180};
    l.welfareHover = {176, h - 200};
    l.autoFillButton = {w - 40, h - 50};
    l.chargeTip = {w - 124, h - 50};
    l.activityButton = {40, h - 200};
    l.ticketAnimations = {160, h - 200};
}

// ---- table block ----

void CLongCardTableModel::ResetTable() {
    // Seats let go of their tiles before the tiles are overwritten below, as that also wipes the
    // tile's own note of its seat.
    for (CSeatModel& s : seats) {
        s.ClearTiles();
        s.kouLook = 0;
    }
    for (int n = 0; n < kTileCount; ++n) {
        TileModel& t = tiles[n];
        t = TileModel{};
        t.index = n;
        t.column = 0;
        t.row = 0;
        t.columnCount = 3;
        // The pile is stacked downwards: the first tile has the highest depth and each further one
        // lies 2 pixels to the left, 495, 493 and so on at a width of 780.
        t.z = 2000 - n;
        t.x = width_ / 2 - 2 * n + 105;
        t.y = height_ / 3;
        tileSlots[n] = TileSlot{};
    }
    stageFrame = -1;
    halo = dealerMark = false;
    resultPanel.shown = false;
    // Events already handed on now carry a stale ticket, so OnQueuedEvent drops them instead of
    // applying them to the cleared table.
    queue.Reset();
    actionPending = 0;
    reconcileCount = 0;
}

void CLongCardTableModel::ClearTable() {
    // Goes first, because it ends a picking on tiles that the reset is about to wipe.
    HideActionButtons();
    startButton = false;
    ResetTable();
}

void CLongCardTableModel::OnTableData() {
    for (auto& melds : seatMelds) melds.clear();
    shownTiles.clear();
    knownTiles.clear();
    ClearTable();
    RefreshAvatars();
    out_.AppendChat("\r\n");
    Line("【第%d局】庄：<c=255>%s <>\r\n         基础银：<c=255>%d<> 两\r\n", block_.dealNumber,
         ChatName(block_.dealer).c_str(), block_.silverPerUnit);
    out_.PlayEffect("洗牌.wav");
    const ChairRecord& own = block_.chairs[ownChair_];
    for (int i = 0; i < 20; ++i) {
        for (int k = 0; k < kChairs; ++k) {
            // Tiles are dealt in rounds of one for each chair, so round 2 gives chair 1 sprite 7.
            // The factor 3 has to match kChairs. Sixty sprites go to the hands and the rest stay
            // in the pile.
            const int j = 3 * i + k;
            // An id is given for the own hand of a player alone; a looker-on and the other chairs
            // get hidden tiles.
            const int id = (k == ownChair_ && IsPlayer() && i < own.tileCount) ? own.tiles[i] : -1;
            AddKnown(id);
            SetTileSlot(j, TILE_IN_HAND, k, id, i, 0, 3);
            PlaceTile(j, k, TILE_IN_HAND, id, i, 0, 3);
            const ScreenPoint p = seats[k].DealPosition(i);
            tiles[j].x = p.x;
            tiles[j].y = p.y;
            // Kept out of sight until StartPlay shows the hands.
            tiles[j].shown = false;
        }
    }
    out_.PlayDeal();
}

void CLongCardTableModel::StartPlay() {
    // This raises stageFrame from -1, and from then on UpdateStage accepts changes of the status.
    ShowStagePicture(2);
    for (int c = 0; c < kChairs; ++c) {
        for (int i : seats[c].Members()) tiles[i].shown = true;
        if (c != ownChair_) seats[c].Layout();
    }
    seats[ownChair_].EnableHand();
    seats[ownChair_].Arrange();
    turnClock.visible = true;
    StartTurnClock(block_.currentChair, block_.qipaiWait);
    dealerMark = true;
    // The current chair may differ from the dealer when chairs before it have already declined to
    // open; they are named here.
    GaveUpLines(block_.dealer, block_.currentChair);
    if (!IsPlayer()) lookButton = true;
    else ShowActionButtons(static_cast<std::uint32_t>(block_.chairs[ownChair_].allowed));
}

// Every tile of the block fits the 105 sprites once: no id twice, no more tiles than sprites.
bool CLongCardTableModel::CheckRebuildTiles() const {
    bool seen[kTileCount] = {};
    int total = 0;
    auto add = [&](int id) {
        // Hidden tiles count towards the total, since each needs a sprite, but they cannot be
        // checked for repeats.
        ++total;
        if (id < 0) return true;
        if (seen[id]) return false;
        seen[id] = true;
        return true;
    };
    const TableState& st = block_.state;
    for (int c = 0; c < kChairs; ++c) {
        const ChairRecord& cr = block_.chairs[c];
        for (int j = 0; j < cr.tileCount; ++j) {
            if (!add(cr.tiles[j])) return false;
        }
        for (int j = 0; j < st.playedCount[c]; ++j) {
            if (!add(st.played[c][j])) return false;
        }
        for (int k = 0; k < st.meldCount[c]; ++k) {
            for (int t = 0; t < st.melds[c][k].count; ++t) {
                if (!add(st.melds[c][k].tiles[t])) return false;
            }
        }
    }
    // Uses the same condition as the rebuild, which places the offered tile under it too.
    if (st.offeredTile >= 0 && IsChair(st.offeringChair) && !add(st.offeredTile)) return false;
    return total <= kTileCount;
}

int CLongCardTableModel::RebuildFromTable(int flag) {
    if (!(block_.status & STATUS_RUNNING)) return 0;
    // Checked before anything is cleared, so a bad block leaves the screen as it is. The rebuild
    // also relies on it: it uses the result of TakeFreeTile without testing for -1.
    if (!CheckRebuildTiles()) {
        out_.Log("table block holds a tile twice or more tiles than there are: not rebuilt");
        return 0;
    }
    ClearTable();
    // With another flag the table is rebuilt without repeating the heading of the deal in the
    // chat.
    if (flag == 0) {
        out_.AppendChat("\r\n");
        Line("【第%d局】庄：<c=255>%s <>\r\n         基础银：<c=255>%d<> 两\r\n", block_.dealNumber,
             ChatName(block_.dealer).c_str(), block_.silverPerUnit);
    }
    RefreshAvatars();
    ShowStagePicture(static_cast<std::uint32_t>(block_.status));
    const TableState& st = block_.state;
    // Fills a slot and a sprite with the same values and notes the id, so the next reconciliation
    // finds no difference. A depth of 0 leaves the sprite's own, which suits a hand, as Arrange
    // runs afterwards.
    auto build = [&](int chair, int state, int id, int column, int row, int count, int z) {
        SetTileSlot(FindTileSlot(TILE_FREE, -1, -1), state, chair, id, column, row, count);
        if (state == TILE_IN_HAND) AddKnown(id);
        else AddShown(id);
        const int index = TakeFreeTile();
        PlaceTile(index, chair, state, id, column, row, count);
        if (z) tiles[index].z = z;
    };
    for (int c = 0; c < kChairs; ++c) {
        const ChairRecord& cr = block_.chairs[c];
        for (int j = 0; j < cr.tileCount; ++j) build(c, TILE_IN_HAND, cr.tiles[j], j, 0, 3, 0);
        for (int j = 0; j < st.playedCount[c]; ++j) build(c, TILE_DISCARDED, st.played[c][j], j, 0, 3, 1000 + j);
        for (int k = 0; k < st.meldCount[c]; ++k) {
            const MeldRecord& m = st.melds[c][k];
            seatMelds[c].push_back(m);
            for (int t = 0; t < m.count; ++t) {
                build(c, TILE_IN_MELD, m.tiles[t], k, m.count - 1 - t, m.count, 1505 - 5 * m.count + 5 * t);
            }
        }
        // Set before Arrange, because the place of the hand depends on the number of melds beside
        // it.
        seats[c].meldCount = st.meldCount[c];
        seats[c].Arrange();
        if (st.outOfPlay[c] == 1) seats[c].SetDeclaredLook(false);
        if (st.outOfPlay[c] == 2) seats[c].SetDeclaredLook(true);
    }
    if (st.offeredTile >= 0 && IsChair(st.offeringChair)) {
        const int c = st.offeringChair;
        // The offered tile is entered as turned up even if a chair threw it; the centre lookups
        // treat the two states alike.
        SetTileSlot(FindTileSlot(TILE_FREE, -1, -1), TILE_TURNED_UP, c, st.offeredTile, 0, 0, 3);
        AddShown(st.offeredTile);
        const int index = TakeFreeTile();
        PlaceTile(index, c, TILE_TURNED_UP, st.offeredTile, 0, 0, 3);
        const ScreenPoint at = seats[c].CentrePoint();
        tiles[index].z = 10000;
        tiles[index].x = at.x;
        tiles[index].y = at.y;
        halo = true;
    }
    turnClock.visible = true;
    const std::uint32_t status = static_cast<std::uint32_t>(block_.status);
    // The first matching stage decides, so opening wins over steal and steal over throw. The clock
    // starts with the stage's full wait.
    const int seconds = (status & STATUS_OPENING) ? block_.qipaiWait
                        : (status & STATUS_STEAL) ? block_.stealWait
                        : (status & STATUS_THROW) ? block_.throwWait
                                                  : block_.pgchWait;
    StartTurnClock(block_.currentChair, seconds);
    if (!IsPlayer()) {
        lookButton = true;
        return 1;
    }
    // A hand that is out of play keeps the declared look it was given above.
    if (st.outOfPlay[ownChair_] == 0) seats[ownChair_].EnableHand();
    const ChairRecord& own = block_.chairs[ownChair_];
    const std::uint32_t word = static_cast<std::uint32_t>(own.allowed);
    if (word == ACTION_ANSWER_AT_ONCE) {
        out_.SendGameRequest(GM_NEXT_TURN, {}, true);
        return 1;
    }
    ShowActionButtons(word);
    if (word & ACTION_MUST_THROW) {
        if (seats[ownChair_].FirstKindHeldOnceOrTwice() >= 0) playHint = true;
        else if (!ButtonVisible(ACTION_HU)) SendKou();
    } else if (own.declared) {
        // The own answer has been given already, so the table only waits. With the action pending,
        // the timeout reports the wait instead of choosing a move, and automatic play stays quiet.
        waitHint = true;
        actionPending = 1;
    }
    UpdateTurnCursor();
    return 1;
}

void CLongCardTableModel::OnRoundEnd(const RoundResultBlock& r) {
    for (auto& melds : seatMelds) melds.clear();
    shownTiles.clear();
    knownTiles.clear();
    const bool draw = !IsChair(r.winner);
    if (draw) Line("【第%d局】荒牌。\r\n", block_.dealNumber);
    else Line("【第%d局】胡：<c=255>%s <>\r\n", block_.dealNumber, ChatName(r.winner).c_str());
    StopTurnClock();
    lookButton = false;
    // Switched off by hand, since neither the current chair nor the status changes here.
    throwCursor = false;
    // Chairs have to report ready anew for the next round.
    std::fill(ready, ready + kChairs, 0);
    resultPanel = BuildResultPanel(r, block_, names_);
    if (draw) {
        out_.PlayEffect("黄牌.wav");
    } else {
        out_.PlayVoice(r.winner, "胡牌.wav");
        out_.ShowActionWord(r.winner, 4, false);
    }
    for (int c = 0; c < kChairs; ++c) seats[c].RevealHand(r.hands[c], r.tileCounts[c]);
    HideActionButtons();
    startButton = true;
    out_.PostAfter(100, kAutoFillCheck, 0);
}

// ---- turn clock ----

void CLongCardTableModel::StartTurnClock(int chair, int seconds) {
    // A negative time means that the turn moves on while the clock keeps its value.
    if (seconds >= 0) {
        turnClock.value = seconds;
        lastClockValue = seconds;
    }
    turnClock.chair = chair;
    // The chair of the clock is also the chair to move, so the throw cursor, the layout and the
    // check on a clicked tile follow it.
    block_.currentChair = chair;
    if (chair == ownChair_ && IsPlayer()) out_.FlashCaption();
    UpdateTurnCursor();
}

void CLongCardTableModel::UpdateTurnCursor() {
    throwCursor = block_.currentChair == ownChair_ && (block_.status & STATUS_THROW);
}

void CLongCardTableModel::StopTurnClock() { turnClock.visible = false; }

void CLongCardTableModel::OnTurnTimer(bool clockAnimating) {
    if (!turnClock.visible) return;
    // While the clock's animation still runs, two ticks are skipped and the third one counts.
    if (clockAnimating && ++animationSkips < 3) return;
    animationSkips = 0;
    if (turnClock.value > 0) {
        timeoutTicks = 0;
        --turnClock.value;
        if (turnClock.value == 2) out_.PlayEffect("警告.wav");
        if (!IsPlayer()) return;
        // Reached by the step from 1 to 0, so the timeout move is made once; later ticks at 0 take
        // the branch further down.
        if (turnClock.value == 0) {
            OnTurnTimeout();
            return;
        }
        // Automatic play pauses on values that end in 0 or 9: after a start at 20 nothing happens
        // at 19, and the first move is possible at 18.
        const int last = turnClock.value % 10;
        if (autoPlay && !actionPending && last != 0 && last != 9 && block_.currentChair == ownChair_) AutoAct();
        return;
    }
    // The third tick at 0 sends the probe. Comparing for equality keeps it to one probe, until a
    // new clock value sets the count back.
    if ((block_.status & STATUS_RUNNING) && IsPlayer() && ++timeoutTicks == 3) {
        out_.SendGameRequest(GM_PROBE, {}, false);
        out_.PostAfter(3000, EV_STUCK_PROBE, 0);
    }
}

void CLongCardTableModel::OnTurnTimeout() {
    const std::uint32_t status = static_cast<std::uint32_t>(block_.status);
    // An answer that is already on its way is not replaced; the server is just told that the time
    // ran out. Otherwise the first match decides: a kill or a five-alike is declared even when
    // passing is possible, and a throw is made when nothing else is left.
    if ((status & STATUS_ANSWER) && actionPending) {
        out_.SendGameRequest(GM_ANSWER_TIMEOUT, {}, true);
    } else if (ButtonVisible(ACTION_KILL)) {
        SendKill();
    } else if (ButtonVisible(ACTION_TUHUO)) {
        SendTuHuo();
    } else if (ButtonVisible(ACTION_PASS)) {
        SendPass();
    } else if (status & STATUS_THROW) {
        if (ButtonVisible(ACTION_HU)) SendHu();
        else AutoThrow();
    } else if (ButtonVisible(ACTION_KOU) && block_.currentChair == ownChair_) {
        SendKou();
    }
}

void CLongCardTableModel::AutoThrow() {
    const int index = seats[ownChair_].AutoThrowTile();
    // Posted as a click, so the tile goes through the same checks as one clicked by hand.
    if (index >= 0) out_.PostAfter(0, EV_TILE_CLICKED, index);
    else SendKou();
}

bool CLongCardTableModel::RandomChance(int range, int threshold) {
    // True for threshold up to range - 1 out of range draws: 97 of 100 leaves 97, 98 and 99, a
    // chance of 3 in 100, and 20 leaves 80 in 100. The ends are settled without drawing, with
    // range - 1 itself already giving false.
    if (range <= 0 || threshold >= range - 1) return false;
    if (threshold <= 0) return true;
    return random_(range) >= threshold;
}

void CLongCardTableModel::AutoAct() {
    // The first offered action that also wins its draw is taken. One that loses falls through to
    // the next, and a later tick can draw for it again.
    if (ButtonVisible(ACTION_HU)) return SendHu();
    if (ButtonVisible(ACTION_KOU) && RandomChance(100, 97)) return SendKou();
    if (ButtonVisible(ACTION_OPEN) && RandomChance(100, 20)) return SendOpen();
    if (ButtonVisible(ACTION_STEAL) || ButtonVisible(ACTION_THROW)) return SendThrow();
    if (ButtonVisible(ACTION_KILL)) return SendKill();
    if (ButtonVisible(ACTION_TUHUO)) return SendTuHuo();
    if (ButtonVisible(ACTION_PENG)) return SendPeng();
    if (ButtonVisible(ACTION_CHI) && RandomChance(100, 50)) {
        // Starts the picking that AutoPick chooses from. It also takes the chi button away, so if
        // no pair is found, the next tick goes on to the pass button.
        OnChiButton();
        const ChiPicks p = seats[ownChair_].AutoPick();
        if (p.a >= 0 && p.b >= 0) SendChi(tiles[p.a].tile, tiles[p.b].tile);
        return;
    }
    if (ButtonVisible(ACTION_PASS)) return SendPass();
    if (playHint) AutoThrow();
}

void CLongCardTableModel::UpdateStage(std::uint32_t status) {
    // Until a stage picture has been shown the call changes nothing, the status included.
    if (stageFrame < 0) return;
    const int f = stageFrame;
    if (status & STATUS_STEAL) {
        // Stages move forward only. A steal shows frame 1 from frame 0; a later status shows frame
        // 2, or 3 when no more than one chair is still in play.
        if (f < 1) ShowStagePicture(STATUS_STEAL);
    } else if (!(status & STATUS_OPENING)) {
        const int inPlay = CountChairsInPlay();
        if (f < 2) ShowStagePicture(inPlay <= 1 ? 0x20000000u : 0u);
        else if (f == 2 && inPlay == 1) ShowStagePicture(0x20000000u);
    }
    block_.status = static_cast<std::int32_t>(status);
}

void CLongCardTableModel::ShowStagePicture(std::uint32_t kind) {
    if (kind == 2) stageFrame = 0;
    else if (kind == STATUS_STEAL) stageFrame = 1;
    else if (kind == 0x20000000u) {
        stageFrame = 3;
        out_.PlayEffect("表演阶段.wav");
    } else stageFrame = 2;
}

int CLongCardTableModel::CountChairsInPlay() const {
    return static_cast<int>(std::count(block_.state.outOfPlay, block_.state.outOfPlay + kChairs, 0));
}

// ---- buttons and actions ----

void CLongCardTableModel::ShowActionButtons(std::uint32_t mask) {
    // A word of 0 leaves the present buttons and hints alone. Any other word clears the hints
    // first, so callers set playHint or waitHint after this call.
    if (mask == 0) return;
    HideActionButtons();
    buttons_ = mask & kActionButtons;
}

void CLongCardTableModel::HideActionButtons() {
    // Cleared here too, which is why the senders of a meld set it after hiding the buttons.
    actionPending = 0;
    buttons_ = 0;
    waitHint = playHint = false;
    // Ending a picking makes the hand clickable again, which must not happen to a hand that has
    // been declared out of play.
    if (IsPlayer() && block_.state.outOfPlay[ownChair_] == 0) seats[ownChair_].CancelPicking();
}

void CLongCardTableModel::SendPlain(std::int32_t subCode) {
    HideActionButtons();
    out_.SendGameRequest(subCode, {}, true);
}

void CLongCardTableModel::SendPass() {
    // The space key leads here whatever is on screen, so the button decides whether passing is
    // possible.
    if (!ButtonVisible(ACTION_PASS)) return;
    SendPlain(GM_PASS);
}

void CLongCardTableModel::SendMeld(int type, int count) {
    HideActionButtons();
    const int centre = FindCentreTile();
    if (!IsPlayer() || centre < 0) return;
    const int offered = tiles[centre].tile;
    MeldRecord m;
    std::memset(&m, 0, sizeof m);
    m.type = type;
    m.count = count;
    for (int& t : m.tiles) t = -1;
    // The offered tile goes first, then tiles of its kind from the hand until the count is
    // reached: offered 12 with 33 and 54 in the hand gives 12, 33, 54. Places that stay empty hold
    // -1.
    m.tiles[0] = offered;
    const int kind = GetTileKind(offered);
    int filled = 1;
    for (int i : seats[ownChair_].Members()) {
        if (filled >= count) break;
        if (tiles[i].state == TILE_IN_HAND && tiles[i].tile >= 0 && GetTileKind(tiles[i].tile) == kind) {
            m.tiles[filled++] = tiles[i].tile;
        }
    }
    for (int i = 0; i < count; ++i) m.kinds[i] = GetTileKind(m.tiles[i]);
    actionPending = 1;
    out_.SendGameRequest(GM_ACTION, MeldBody(m), true);
}

void CLongCardTableModel::OnChiButton() {
    const int centre = FindCentreTile();
    if (!IsPlayer() || centre < 0) return;
    // The cancel button takes the place of the chi button while tiles are picked; event 210013
    // swaps them back.
    buttons_ = (buttons_ & ~ACTION_CHI) | BUTTON_CANCEL_CHI;
    seats[ownChair_].StartPicking(tiles[centre].tile);
}

void CLongCardTableModel::SendChi(int a, int b) {
    const int centre = FindCentreTile();
    if (!IsPlayer() || centre < 0) return;
    const int offered = tiles[centre].tile;
    const int ka = GetTileKind(a), kb = GetTileKind(b), kt = GetTileKind(offered);
    MeldRecord tests[2];
    ClearGroupRecords(tests, 2);
    int n = 0;
    // CanChiTile gets the two tiles as groups: ids 12 and 33 are both kind 12 and form one pair,
    // while kinds 12 and 6 go in as two singles.
    if (ka == kb && ka != -1) {
        tests[n].type = kGroupPair;
        tests[n].count = 2;
        tests[n].kinds[0] = ka;
        tests[n++].kinds[1] = kb;
    } else {
        for (int k : {ka, kb}) {
            tests[n].type = kGroupSingle;
            tests[n].count = 1;
            tests[n++].kinds[0] = k;
        }
    }
    if (!CanChiTile(offered, tests, n)) {
        // The tiles do not fit the offered one, so the picks are dropped and the picking stays
        // open for another choice.
        seats[ownChair_].ClearPicks();
        return;
    }
    MeldRecord m;
    std::memset(&m, 0, sizeof m);
    // Three tiles of one kind are sent as a peng even though they were picked through the chi
    // button.
    m.type = (ka == kt && kb == kt) ? kMeldPeng : kMeldChi;
    m.count = 3;
    m.kinds[0] = kt;
    m.tiles[0] = offered;
    m.kinds[1] = ka;
    m.tiles[1] = a;
    m.kinds[2] = kb;
    m.tiles[2] = b;
    HideActionButtons();
    actionPending = 1;
    out_.SendGameRequest(GM_ACTION, MeldBody(m), true);
}

void CLongCardTableModel::OnTileClicked(int index) {
    if (index < 0 || index >= kTileCount || !IsPlayer()) return;
    // Tested again at this point, because a click can arrive as a posted event after the turn has
    // moved on. The tile stays in the hand until the server's throw message comes back.
    if (!(block_.status & STATUS_THROW) || block_.currentChair != ownChair_) return;
    if (tiles[index].seat != ownChair_ || !seats[ownChair_].CanThrow(index)) return;
    out_.SendGameRequest(GM_THROW, ThrowBody(tiles[index].tile), true);
}

void CLongCardTableModel::OnContinue() { out_.SendGameRequest(GM_NEXT_TURN, {}, true); }

void CLongCardTableModel::OnTileClick(int index) {
    if (index < 0 || index >= kTileCount || tiles[index].seat != ownChair_) return;
    CSeatModel& seat = seats[ownChair_];
    // The tile itself stores what a click on it means; placing it and picking change that value,
    // so the same tile can throw, be picked or be put back.
    switch (tiles[index].click) {
    case CLICK_THROW:
        if (tiles[index].movable && !tiles[index].locked) OnTileClicked(index);
        return;
    case CLICK_PICK:
        // True means that the second tile was chosen, so both picks are set.
        if (seat.Pick(index)) SendChi(tiles[seat.picks.a].tile, tiles[seat.picks.b].tile);
        return;
    case CLICK_UNPICK:
        seat.Unpick(index);
        return;
    default:
        return;
    }
}

int CLongCardTableModel::OnGameMessage(std::int32_t code, std::int32_t data) {
    // Some queued codes fall into these ranges, such as EV_APPLY_TURN and EV_COUNT_CHECK. They
    // have no effect on this path, which carries no ticket to check.
    if (code >= 210001 && code <= 210019) return OnButtonEvent(code);
    if (code >= 210026 && code <= 210033) return OnTurnEvent(code, data);
    if (code >= 210034 && code <= 210080) return OnSceneEvent(code, data);
    return 1;  // 210020 to 210025 come through OnQueuedEvent; other codes are not the scene's
}

int CLongCardTableModel::OnButtonEvent(std::int32_t code) {
    switch (code) {
    case 210003: OnChiButton(); break;
    case 210004: SendPeng(); break;
    case 210005: SendKill(); break;
    case 210006: SendTuHuo(); break;
    case 210007: SendThrow(); break;
    case 210008: SendOpen(); break;
    case 210009: SendPass(); break;
    case 210010: SendKou(); break;
    case 210012: SendHu(); break;
    case 210013:
        if (IsPlayer()) {
            seats[ownChair_].CancelPicking();
            buttons_ = (buttons_ & ~BUTTON_CANCEL_CHI) | ACTION_CHI;
        }
        break;
    case 210014: ToggleKouDetails(); break;
    case 210002:
    case 210015:
    case 210016:
    case 210017:
    case 210018: out_.SceneService(code, 0); break;
    default: break;  // 210001, 210011 and 210019 make no move
    }
    return 1;
}

int CLongCardTableModel::OnTurnEvent(std::int32_t code, std::int32_t data) {
    switch (code) {
    case EV_TILE_CLICKED:
        OnTileClicked(data);
        return 0;
    case EV_START_PLAY:
        StartPlay();
        return 1;
    case EV_CHI_PICKED: {
        const ChiPicks& p = seats[ownChair_].picks;
        if (p.a >= 0 && p.b >= 0) SendChi(tiles[p.a].tile, tiles[p.b].tile);
        return 0;
    }
    case EV_CONTINUE:
        OnContinue();
        return 1;
    default:
        return 1;
    }
}

int CLongCardTableModel::OnSceneEvent(std::int32_t code, std::int32_t data) {
    switch (code) {
    case EV_STUCK_PROBE: out_.SendGameRequest(GM_STUCK_CLOCK, {}, false); break;
    case EV_ONLINE_QUERY: out_.SendGameRequest(GM_ONLINE_LIST, {}, false); break;
    case 210038: UpdateTurnCursor(); break;
    case EV_RECONCILE: OnReconcile(static_cast<std::uint32_t>(data)); break;
    case 210040: OnKeyUp(data); break;
    case 210043:
        // The flag is read by the next Arrange, so the hand is arranged straight after the change.
        seats[ownChair_].keepOrder ^= 1;
        seats[ownChair_].Arrange();
        break;
    case 210044: NextAvatar(); break;
    case 210045:
        if (!IsPlayer() && (block_.status & STATUS_RUNNING)) {
            // Hidden with the request, so that a looker-on does not ask twice.
            lookButton = false;
            out_.SceneService(code, data);
        }
        break;
    case 210034:
    case EV_COUNT_CHECK:  // queued: comes through OnQueuedEvent
    case 210080: break;
    default: out_.SceneService(code, data); break;
    }
    return 1;
}

void CLongCardTableModel::OnKeyUp(int key) {
    if (key == 32) SendPass();
}

void CLongCardTableModel::NextAvatar() {
    int frame = (avatarFrame[ownChair_] + 1) % 18;
    // Frame 0 is skipped, so the choice runs from 1 to 17 and then back to 1.
    if (frame == 0) frame = 1;
    avatarFrame[ownChair_] = frame;
    faceId_ = frame;
}

void CLongCardTableModel::ToggleKouDetails() {
    if (!IsPlayer()) return;
    if (kouDetails) {
        kouDetails = false;
        return;
    }
    kouDetails = true;
    const ChairRecord& r = block_.chairs[ownChair_];
    // The counts come from the record, so they are held within the size of its array before they
    // serve as loop bounds; the tile count below is treated the same way.
    const int records = std::clamp(r.meldGroups + r.groups, 0, kChairMelds);
    for (int i = 0; i < records; ++i) {
        const MeldRecord& m = r.melds[i];
        Line("%d:", i + 1);
        for (int t = 0; t < std::clamp(static_cast<int>(m.count), 0, kRecordSlots); ++t) {
            Line(" <c=%d>%s", kKindColour, GetKindName(m.kinds[t]));
        }
        Line("  <c=0>坨数:<c=255>%d\r\n", m.value);
    }
    for (int k = 0; k < kKindCount; ++k) {
        Line(" <c=%d>%s<c=0>剩余<c=%d>%d<c=0>张\r\n", kKindColour, GetKindName(k), kActorColour, r.unseen[k]);
    }
}

void CLongCardTableModel::CheckOnline() {
    // Asks for a sign of life first and for the list of chairs 3000 later.
    out_.SendGameRequest(GM_PROBE, {}, false);
    out_.PostAfter(3000, EV_ONLINE_QUERY, 0);
}

// ---- players ----

void CLongCardTableModel::OnStarted(const StartContext& context) {
    started_ = true;
    // A looker-on, or a player entering a game, gets the running table rebuilt. A player at a new
    // game gets the ready mark or the start button instead.
    if (context.enteredAsPlayer || !IsPlayer()) {
        if (block_.status & STATUS_RUNNING) RebuildFromTable(0);
    } else {
        if (context.roomTypeBit1 && !context.restarted) {
            ready[ownChair_] = 1;
            waitingAnimation = !(block_.status & STATUS_RUNNING);
        } else {
            startCountdown = true;
            changeTableButton = context.roomTypeBits67;
            startButton = true;
        }
        if (context.standalone) DealStandaloneHand();
        avatarFrame[ownChair_] = faceId_ & 0xFFFF;
        SendAppearance();
    }
    UpdateTurnCursor();
}

void CLongCardTableModel::DealStandaloneHand() {
    // The first 20 places of a shuffle: ids drawn with repeats would put one tile in two places.
    std::array<std::int32_t, kTileCount> ids;
    for (int i = 0; i < kTileCount; ++i) ids[i] = i;
    ChairRecord& own = block_.chairs[ownChair_];
    constexpr int kHand = 20;
    for (int i = 0; i < kHand; ++i) {
        // Swaps place i with one from i to the end, so a drawn id cannot come up again: the first
        // draw is from all 105, the twentieth from the 86 left.
        std::swap(ids[i], ids[i + random_(kTileCount - i)]);
        own.tiles[i] = ids[i];
    }
    own.tileCount = kHand;
    // Puts the table straight into the throw stage, where a tile can be clicked.
    block_.status = STATUS_RUNNING | STATUS_THROW;
}

void CLongCardTableModel::SendAppearance() { out_.SendGameRequest(GM_APPEARANCE, AppearanceBody(ownChair_, faceId_), true); }

void CLongCardTableModel::OnPlayerChanged(int chair, const std::string& name) {
    if (!IsChair(chair)) return;
    names_[chair] = name;
    SendAppearance();
}

void CLongCardTableModel::MarkReady(int chair) {
    if (IsChair(chair)) ready[chair] = 1;
}

void CLongCardTableModel::OnPlayerLeft(int chair) {
    if (!IsChair(chair)) return;
    names_[chair].clear();
    ready[chair] = 0;
    block_.avatar[chair] = 0;
    RefreshAvatars();
}

void CLongCardTableModel::OnHandOrder(const void* body, std::size_t size) {
    HandOrder h;
    std::string error;
    if (!ReadHandOrder(body, size, h, &error)) {
        out_.Log("hand order dropped: " + error);
        return;
    }
    RevealHand(h.chair, h.count, h.tiles);
}

void CLongCardTableModel::RevealHand(int chair, int count, const std::int32_t* ids) {
    if (chair != ownChair_ || count < 0 || count > kHandSlots || !ids) return;
    CSeatModel& seat = seats[ownChair_];
    // The order applies to the hand as it stands; if a tile has been taken or thrown in the
    // meantime, it is ignored. The ids are checked before the first one is set, so the hand
    // changes as a whole or not at all.
    if (seat.CountInHand() != count) return;
    for (int i = 0; i < count; ++i) {
        if (ids[i] < -1 || ids[i] >= kTileCount) return;
    }
    seat.SetHandIds(ids, count);
    seat.Arrange();
    if (!IsPlayer()) lookButton = false;
}

void CLongCardTableModel::RefreshAvatars() {
    for (int c = 0; c < kChairs; ++c) {
        const int v = block_.avatar[c];
        if (c != ownChair_ || !IsPlayer()) {
            // A negative value other than -2 leaves the frame as it was.
            if (v >= 0) avatarFrame[c] = v;
            else if (v == -2) avatarFrame[c] = 18;
        } else if (faceId_ != 0) {
            // The player's own choice wins over the block. Without one, the block's value is taken
            // over and becomes the choice that SendAppearance reports.
            avatarFrame[c] = faceId_;
        } else if (v >= 0) {
            faceId_ = v;
            avatarFrame[c] = v;
        }
    }
}

}  // namespace lc
