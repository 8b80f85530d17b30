// Who sits at the table: the hall's table hand-over, the player records by chair and of the
// lookers-on, the table header and block, the text table and the room list, with the look-ups
// and the updates that the server's notifications make.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "framework/hall/PlayerRecord.h"
#include "platform/compat/compat.h"

const int kChairCount = 8;
const int kLookerOnCount = 64;
const int kMaxRooms = 32;
const std::size_t kTableHeaderSize = 444;
const std::size_t kTableBlockSize = 176;
const std::size_t kTextTableSize = 360;
const int kMaxTextParts = 60;
const std::size_t kRoomHeadSize = 128;
const std::size_t kRoomRecordSize = 64;
const std::size_t kRoomSwitchSize = 160;

// Room type bits (command-line field 13, set by the hall for the room). The hall gives them no
// names; each line says what the client does with it.
enum : std::int32_t {
    ROOM_TYPE_BIT1 = 0x2,   // the own chair starts ready; no table change
    ROOM_TYPE_BIT3 = 0x8,   // a seated player gets the fixed seat panel height
    ROOM_TYPE_BIT6 = 0x40,  // leaving waits for request 201125; the enter detail is sent; players
                            // of the skipped status in other chairs are not stored
    ROOM_TYPE_BIT7 = 0x80,  // with bit 6 and without bit 1: the table can be changed
};

struct RoomRecord {
    std::int32_t roomId = 0;
    std::int32_t silverLow = 0, silverHigh = 0;
    std::int32_t scoreLow = 0, scoreHigh = 0;
};

// The user's place, from the hall's command line (fields 0, 2, 5, 6, 7, 8); a server player
// list may move the user to another table and chair.
struct TableSeat {
    std::int32_t gameId = 0;
    std::int32_t roomId = 0;
    std::int32_t userId = 0;
    std::int32_t table = -1;
    std::int32_t chair = -1;
    std::int32_t lookerOn = 0;
};

// What a hand-over stored, and why it stored less than it announced.
struct HandOverResult {
    int matched = 0;           // 1 when the user's own record matches the seat
    int playersStored = 0;
    int lookersOnStored = 0;
    bool textTableRead = false;
    bool roomsRead = false;
    std::string problem;       // empty when the record held all it announced
};

class CTableRecords {
public:
    CTableRecords();

    TableSeat& Seat() { return m_seat; }
    const TableSeat& Seat() const { return m_seat; }

    // Table header (444 bytes): the fields of the command line that live in it, the texts and
    // the numbers the framework reads.
    std::int32_t GetRoomOptions() const { return HeaderInt(16); }
    std::int32_t GetRoomType() const { return HeaderInt(292); }
    std::int32_t GetField14() const { return HeaderInt(308); }
    void SetRoomOptions(std::int32_t v) { SetHeaderInt(16, v); }
    void SetRoomType(std::int32_t v) { SetHeaderInt(292, v); }
    void SetField14(std::int32_t v) { SetHeaderInt(308, v); }
    std::int32_t GetNoticeFileNumber() const { return HeaderInt(12); }
    std::int32_t GetHallId() const { return HeaderInt(276); }
    std::int32_t GetNoticePeriod() const { return HeaderInt(280); }
    std::int32_t GetEnterRecordValue() const { return HeaderInt(304); }
    std::string GetPlaceName() const { return HeaderText(20); }
    std::string GetWebBase() const { return HeaderText(84); }
    std::string GetNoticeHost() const { return HeaderText(148); }
    std::string GetRoomName() const { return HeaderText(212); }
    const BYTE* Header() const { return m_header.data(); }

    bool IsLeaveForbidden() const { return (GetRoomOptions() & 0x4000) != 0; }
    bool IsRoomOptionBit2() const { return (GetRoomOptions() & 0x4) != 0; }
    bool IsRoomTypeBit1() const { return (GetRoomType() & ROOM_TYPE_BIT1) != 0; }
    bool IsRoomTypeBit3() const { return (GetRoomType() & ROOM_TYPE_BIT3) != 0; }
    bool IsRoomTypeBit6() const { return (GetRoomType() & ROOM_TYPE_BIT6) != 0; }
    bool IsRoomTypeBit7() const { return (GetRoomType() & ROOM_TYPE_BIT7) != 0; }

    // Table block (176 bytes).
    std::int32_t GetBlockTable() const;
    std::int32_t GetBlockPlayerCount() const;
    std::int32_t GetBlockLookerOnCount() const;

    // The table hand-over (hall record kind 1, deciphered). Ignored once the game was entered.
    HandOverResult OnEnterTableData(const void* data, std::size_t length);
    void SetGameEntered() { m_gameEntered = true; }
    bool IsGameEntered() const { return m_gameEntered; }

    // Hall record kind 4: a new looker-on, in the first empty further record (or over the
    // record of the same user). The slot used, or -1 when the record is refused or all are used.
    int AddLookerOn(const void* data, std::size_t length);

    // Look-ups: the chair records first, then the further records. User id 0 names no one.
    const PlayerRecord* FindPlayerRecord(std::int32_t userId) const;
    int IsLookerOn(std::int32_t userId) const;
    int IsPlayerMember(std::int32_t userId) const;
    int IsPlayerFriend(std::int32_t userId) const;
    int GetPlayerLookFlag(std::int32_t userId) const;
    int IsPlayerAcquaintance(std::int32_t userId) const;
    int GetPlayerPortrait(std::int32_t userId) const;
    int GetPlayerChair(std::int32_t userId) const;
    std::string GetPlayerName(std::int32_t userId) const;
    std::string GetPlayerDisplayName(std::int32_t userId) const;
    std::string GetChairPlayerName(int chair) const;
    std::string GetChairPlayerDisplayName(int chair) const;
    std::string GetTextByIndex(int index) const;
    // The same records in their 320-byte wire form (as the hall sent them), or null; the bytes
    // show the record as it is at the call.
    const BYTE* FindPlayerRecordBytes(std::int32_t userId) const;
    const BYTE* ChairRecordBytes(int chair) const;
    const PlayerRecord& ChairRecord(int chair) const { return m_chairs[static_cast<std::size_t>(chair)]; }
    const PlayerRecord& FurtherRecord(int i) const { return m_further[static_cast<std::size_t>(i)]; }
    const TextTable& Texts() const { return m_texts; }

    // Updates from the server's notifications and answers (body and its length). Each returns
    // 1 when it changed the records, 0 when the body was refused or changed nothing.
    int SetChairsFromPlayerList(const void* body, std::size_t length);   // 211028
    int SetChairsFromSeatList(const void* body, std::size_t length);     // 211700
    // Enter-game answer 200510: the private table data after the infos goes to tableData (cut
    // to its capacity) and sets the resuming flag.
    int SetTableState(const void* body, std::size_t length, BYTE* tableData, std::size_t capacity);
    int UpdateChairNames(const void* body, std::size_t length);          // 211910
    int SetPlayerAmount(const void* body, std::size_t length);           // 230000
    int SetPlayerAmountAt(const void* body, std::size_t length);         // 230001
    int AddPlayerScore(const void* body, std::size_t length);            // 230002
    int SetPlayerClothing(const void* body, std::size_t length);         // 211430
    int SetPlayerMember(const void* body, std::size_t length);           // 211440
    // 211030: 0 count n, from 20 n entries of 52 bytes (user id, 8 score, 12 silver, 16 level
    // index, 20 level text of at most 15 characters); entries of unknown users are skipped.
    int SetPlayerScores(const void* body, std::size_t length);
    // 211011: the chair record of the user info's chair, cleared and filled from the info. The
    // chair, or -1 when the info is short or names no chair.
    int SeatPlayer(const void* info, std::size_t length);
    // Clears the record of the user (all of it); 0 when there is none.
    int ClearPlayerRecord(std::int32_t userId);
    // 211420: the chair's silver, only when the chair holds the user; 0 otherwise.
    int SetChairSilver(int chair, std::int32_t userId, std::int32_t silver);
    // A deal's 560-byte game-end record: for each chair below its count (at offset 8, at most 8)
    // that holds a player, the level index (384 + 4c), level text (416 + 16c), score (160 + 4c plus
    // the result at 288 + 4c) and silver (192 + 4c plus 320 + 4c). The chairs it changed, or an
    // empty list for a short record.
    std::vector<int> ApplyGameResult(const void* record, std::size_t length);
    // Adds change to the silver of the chair's record (0 to 2), held within 32 bits; false for
    // another chair.
    bool AddChairSilver(int chair, std::int32_t change, std::int32_t& silver);

    int IsResumingGame() const { return m_resuming; }
    void SetResumingFlag(int v) { m_resuming = v; }

    // Portrait numbers of the chair records that hold a player, chair order.
    std::vector<std::int32_t> ChairPortraitNumbers() const;

    // Rooms.
    const std::vector<RoomRecord>& Rooms() const { return m_rooms; }
    std::int32_t GetRoomKind() const { return m_roomKind; }
    // The id of the previous (direction < 0) or next room that the user may move to, else -1.
    std::int32_t FindAdjacentRoom(int direction, bool tableTimerRunning) const;
    // The room-switch record (hall record kind 15) for a move to target; false when there is
    // no target, the table timer runs or the current room is not in the list.
    bool BuildRoomSwitch(std::int32_t target, bool tableTimerRunning,
                         std::array<BYTE, kRoomSwitchSize>& record) const;

private:
    std::int32_t HeaderInt(std::size_t offset) const;
    void SetHeaderInt(std::size_t offset, std::int32_t v);
    std::string HeaderText(std::size_t offset) const;
    PlayerRecord* FindMutable(std::int32_t userId);
    const BYTE* WireForm(const PlayerRecord* record) const;
    void ReadTextTable(const BYTE* bytes);
    int SetAmount(const void* body, std::size_t length, std::size_t chairOffset);
    int ChangeByChair(const void* body, std::size_t length, bool member);
    int CurrentRoomIndex() const;

    TableSeat m_seat;
    std::array<BYTE, kTableHeaderSize> m_header{};
    std::array<BYTE, kTableBlockSize> m_block{};
    std::array<PlayerRecord, kChairCount> m_chairs{};
    std::array<PlayerRecord, kLookerOnCount> m_further{};
    mutable std::array<std::array<BYTE, PlayerRecord::kSize>, kChairCount + kLookerOnCount> m_wire{};
    TextTable m_texts;
    std::vector<RoomRecord> m_rooms;
    std::int32_t m_roomKind = 0;
    int m_resuming = 0;
    bool m_gameEntered = false;
};

// The notice-download period from the table header, in milliseconds: 0 (off) for 0 or less,
// at least one minute otherwise.
unsigned NoticeTimerPeriodMs(std::int32_t seconds);
