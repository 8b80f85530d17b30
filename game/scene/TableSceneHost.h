// What the table scene asks of the game application: its game requests and the table restore,
// the chat pane, who sits where, the room, the game data (table block and round result) and the
// settings. The application implements it; the scene holds it for its whole life.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/rules/TableBlocks.h"
#include "game/scene/ExchangeServices.h"

namespace lc {

// Room-type bits the scene reads.
enum : std::uint32_t {
    ROOM_STARTS_BY_ITSELF = 0x2,
    ROOM_CHANGE_TABLE_A = 0x40,
    ROOM_CHANGE_TABLE_B = 0x80,
};

// The game's user settings the scene reads and changes (section GAMESET).
struct SceneSettings {
    int soundEffect = 0;
    int music = 0;
    int faceId = 0;
    int colorTag = 0;
};

class ITableSceneHost {
public:
    virtual ~ITableSceneHost() = default;

    // ---- Requests ----
    // Game request 229510 with the sub-code's data. With wait the reply's game message (its
    // 40-byte head and data, empty when the reply holds none) lands in *reply. Non-zero when the
    // request went out (and, with wait, was answered).
    virtual int SendGameRequest(std::int32_t subCode, const std::vector<std::uint8_t>& data, bool wait,
                                std::vector<std::uint8_t>* reply) = 0;
    // Reads the table again (request 201140) into the game data and rebuilds the scene from it
    // (CLongCardTable::RebuildFromTable with the flag); non-zero when the table block was read.
    virtual int RestoreTable(int flag) = 0;
    // The start request 201160; on failure non-zero is not returned and *error holds the reply text.
    virtual int SendStart(std::string* error) = 0;
    // The request to look at the watched player's tiles (229550).
    virtual int SendLookRequest() = 0;
    // Requests 400009 (welfare record) and 400012 (exchange tickets) at the scene's start.
    virtual void QueryWelfareRecord() = 0;
    virtual void QueryExchangeTickets() = 0;
    // What the ticket exchange activity uses of the application (its requests 401003 and 401002,
    // boxes, status text, the own user and the table view's size); without them its panels show
    // but ask and send nothing.
    virtual ExchangeServices ExchangeActivityServices() { return ExchangeServices(); }
    // The change-table request 201300; non-zero when the server took it.
    virtual int ChangeTable() = 0;
    // Takes the amount of silver from the safe box: the protection-password query (200043), the
    // keypad when the server asks for it, then the take (200041), with their status texts and
    // message boxes. Non-zero when the silver was taken.
    virtual int TakeSilver(std::int64_t amount) = 0;
    // The welfare record of notification 400009 arrived: the welfare logic may apply for a grant
    // on its own, and the welfare button is refreshed.
    virtual void OnWelfareRecord(const std::int32_t record[9]) = 0;

    // ---- Panes and window ----
    // A chat-markup line into the chat pane (pane message 0x85B5).
    virtual void AppendChat(const std::string& markup) = 0;
    // The main window's caption flashes (the own turn).
    virtual void FlashCaption() = 0;
    // The main window comes to the front, maximised.
    virtual void BringToFront() = 0;
    // The pay page (UI event 210018 of the charge tip).
    virtual void OpenPayPage() = 0;
    // The round's game-end record goes to the player list (at the round end).
    virtual void ShowGameEndInPlayerList() = 0;
    // A modeless count-down box of the game with the text and its two buttons (an empty caption:
    // no button) for the seconds.
    virtual void ShowCountdownBox(const std::string& text, int seconds, const std::string& first,
                                  const std::string& second) = 0;
    // The idle player is sent away: the main window's timer 1005 and its 10-second box.
    virtual void SendIdlePlayerAway() = 0;
    // The welfare button (210016) and the auto-fill button (210017).
    virtual void OnWelfareButton() = 0;
    virtual void OpenAutoFillDialog() = 0;

    // ---- Who sits where ----
    virtual int OwnChair() const = 0;
    virtual bool IsLookerOn() const = 0;
    virtual bool IsEnteredAsPlayer() const = 0;
    virtual bool IsRestarted() const = 0;
    virtual bool IsSmallScreen() const = 0;
    // The test mode without hall and server.
    virtual bool IsStandalone() const = 0;
    // The chair's player's name (empty for an empty chair) and its display name.
    virtual std::string ChairPlayerName(int chair) const = 0;
    virtual std::string ChairPlayerDisplayName(int chair) const = 0;
    // The chair's player's level name, shown under the seat's name box (empty for an empty chair).
    virtual std::string ChairLevelName(int chair) const = 0;
    virtual bool IsChairFemale(int chair) const = 0;
    virtual int UserId() const = 0;
    virtual std::uint32_t RoomType() const = 0;
    // The table has been ended by a player's forced leave.
    virtual bool IsForcedEnd() const = 0;
    // The own player record's silver.
    virtual std::int64_t OwnSilver() const = 0;
    // The table view's one-second timer runs.
    virtual bool IsTableTimerRunning() const = 0;

    // ---- Game data ----
    // The table block the game data holds (the scene changes it as the play messages say).
    virtual TableBlock& Table() = 0;
    virtual const RoundResultBlock& RoundResult() const = 0;

    // ---- Settings ----
    virtual SceneSettings Settings() const = 0;
    virtual void SetMusicSetting(int on) = 0;
    virtual void SetFaceIdSetting(int faceId) = 0;
    // Section FIXDEPOSIT of the user's data file: "AutoFix" (the level to fill up to) and
    // "bAutoFix" (the fill is on), each 0 when missing.
    struct AutoFill {
        std::int64_t threshold = 0;
        int enabled = 0;
    };
    virtual AutoFill ReadAutoFill() const = 0;
    // A profile integer of the game's settings file (the charge tip's section BeTipCharge) and
    // its write.
    virtual int ReadSettingInt(const char* section, const std::string& key, int fallback) const = 0;
    virtual void WriteSetting(const char* section, const std::string& key, const std::string& value) = 0;
};

}  // namespace lc
