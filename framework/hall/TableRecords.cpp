/*
 * Keeps a table's header, block, seated players, lookers-on, texts and rooms up to date from the
 * messages of the hall and the server. OnEnterTableData fills them from one hand-over, and later
 * methods replace or adjust single records. Announced numbers of player records are cut by
 * WholeRecords to what the data holds. Lookups by user id search the chairs first and then the
 * lookers-on. m_seat describes the own user and has to be set before the hand-over, which compares
 * records with it. The room methods use the own chair's record to decide whether a neighbouring
 * room is open.
 */
#include "framework/hall/TableRecords.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>

#include "framework/common/Helpers.h"
#include "framework/hall/RecordView.h"
#include "platform/compat/Gbk.h"

namespace {

// Table header fields read by the hand-over.
const std::size_t kHeaderTextFlag = 320;
const std::size_t kHeaderRoomCount = 328;
const std::size_t kHeaderTextSize = 64;
// Table block fields.
const std::size_t kBlockTable = 0;
// After a hand-over or a new chair list this field holds our own count, no longer the one that was
// sent.
const std::size_t kBlockPlayers = 8;
const std::size_t kBlockLookersOn = 12;
// The hand-over.
const std::size_t kHandOverRecords = kTableHeaderSize + kTableBlockSize;  // 620
// Room block head.
const std::size_t kRoomHeadCount = 8;
// Kind 0 limits rooms by score and kind 1 by silver; FindAdjacentRoom applies no limit for other
// kinds.
const std::size_t kRoomHeadKind = 12;

// Under the room type filter of OnEnterTableData, players with this status are left out, except on
// the own chair.
const std::int32_t kStatusSkipped = 12;

bool ValidChair(std::int32_t chair) { return chair >= 0 && chair < kChairCount; }

// How many whole records of size fit from offset on, at most wanted (negative -> 0).
std::size_t WholeRecords(std::size_t length, std::size_t offset, std::int64_t wanted, std::size_t size) {
    // Testing the offset first keeps the unsigned subtraction below from wrapping. With length
    // 1000, offset 620 and size 320, 380 bytes remain and one record fits, however many are
    // wanted.
    if (wanted <= 0 || offset > length) return 0;
    const std::size_t fit = (length - offset) / size;
    return static_cast<std::uint64_t>(wanted) < fit ? static_cast<std::size_t>(wanted) : fit;
}

// Keeps the first problem only, as later ones are often just its consequences.
void Note(HandOverResult& result, const char* problem) {
    if (result.problem.empty()) result.problem = problem;
}

}  // namespace

// Zero or negative seconds give 0, and 1 to 59 are raised to a full minute, so 5 gives 60000. From
// 2147484 seconds on, the product passes 2147483647 and is held there.
unsigned NoticeTimerPeriodMs(std::int32_t seconds) {
    if (seconds <= 0) return 0;
    if (seconds < 60) seconds = 60;
    // SetTimer periods stay below 2^31 ms.
    const std::int64_t ms = static_cast<std::int64_t>(seconds) * 1000;
    return ms > 0x7FFFFFFF ? 0x7FFFFFFFu : static_cast<unsigned>(ms);
}

CTableRecords::CTableRecords() = default;

// There is no range check here: offset + 4 must lie inside the header.
std::int32_t CTableRecords::HeaderInt(std::size_t offset) const { return GetInt(m_header.data(), offset); }
void CTableRecords::SetHeaderInt(std::size_t offset, std::int32_t v) { PutInt(m_header.data(), offset, v); }
// Reads a field of 64 bytes, so offset + 64 must lie inside the header. A text that fills the
// field needs no NUL.
std::string CTableRecords::HeaderText(std::size_t offset) const {
    return FieldText(reinterpret_cast<const char*>(m_header.data() + offset), kHeaderTextSize);
}

std::int32_t CTableRecords::GetBlockTable() const { return GetInt(m_block.data(), kBlockTable); }
std::int32_t CTableRecords::GetBlockPlayerCount() const { return GetInt(m_block.data(), kBlockPlayers); }
std::int32_t CTableRecords::GetBlockLookerOnCount() const { return GetInt(m_block.data(), kBlockLookersOn); }

// Takes the hand-over apart in the order header, block, players, lookers-on, text table, rooms.
// Only a call after the game was entered or data shorter than header and block stops it at once.
// Later faults are noted in the result while the parts that do fit are still stored.
HandOverResult CTableRecords::OnEnterTableData(const void* data, std::size_t length) {
    HandOverResult result;
    if (m_gameEntered) {
        result.problem = "hand-over after the game was entered";
        return result;
    }
    const RecordView rec(data, length);
    if (!rec.Has(0, kHandOverRecords)) {
        result.problem = "hand-over shorter than its header and block";
        return result;
    }
    rec.Bytes(0, m_header.data(), kTableHeaderSize);
    rec.Bytes(kTableHeaderSize, m_block.data(), kTableBlockSize);

    const std::int32_t players = GetBlockPlayerCount();
    const std::int32_t lookersOn = GetBlockLookerOnCount();
    // A negative count is noted but does not end the call: WholeRecords gives 0 for it, and
    // countsFit below then rules out the texts and rooms.
    if (players < 0 || lookersOn < 0) Note(result, "negative record count");

    // Players, placed by their chair.
    const std::size_t playerFit = WholeRecords(length, kHandOverRecords, players, PlayerRecord::kSize);
    if (static_cast<std::int64_t>(playerFit) < players) Note(result, "player records reach past the data");
    // Bit 6 must be set and bit 1 clear for the filter to apply.
    const bool filterStatus = (GetRoomType() & ROOM_TYPE_BIT6) && !(GetRoomType() & ROOM_TYPE_BIT1);
    int stored = 0;
    for (std::size_t i = 0; i < playerFit; ++i) {
        PlayerRecord r;
        ReadPlayerRecord(rec.Data() + kHandOverRecords + i * PlayerRecord::kSize, PlayerRecord::kSize, r);
        if (!ValidChair(r.chair)) {
            Note(result, "player record with a chair outside 0 to 7");
            continue;
        }
        // The own chair is exempt, since the match at the end needs the own record.
        if (filterStatus && r.chair != m_seat.chair && r.status == kStatusSkipped) continue;
        // The place comes from the record's chair and not from its position in the data; a later
        // record for the same chair replaces the earlier one.
        m_chairs[static_cast<std::size_t>(r.chair)] = r;
        ++stored;
    }
    result.playersStored = stored;

    // Lookers-on, from the first further record on.
    const std::int64_t lookerOffset64 =
        static_cast<std::int64_t>(kHandOverRecords) + static_cast<std::int64_t>(players > 0 ? players : 0) * 320;
    // The offset counts the announced players, not those that fit, so it may point past the data.
    // It is worked out in 64 bits, as a large count times 320 can overflow 32. An offset past the
    // end becomes length + 1, for which WholeRecords returns 0. With 3 players the lookers-on
    // start at 620 + 960 = 1580.
    const std::size_t lookerOffset = lookerOffset64 > static_cast<std::int64_t>(length)
                                         ? length + 1
                                         : static_cast<std::size_t>(lookerOffset64);
    std::int64_t lookerWanted = lookersOn;
    // Only the number stored is capped. The text offset below still steps over all announced
    // records: with 70 lookers-on it moves on by 70 * 320 = 22400 bytes, although 64 are kept.
    if (lookerWanted > kLookerOnCount) {
        Note(result, "more than 64 looker-on records");
        lookerWanted = kLookerOnCount;
    }
    const std::size_t lookerFit = WholeRecords(length, lookerOffset, lookerWanted, PlayerRecord::kSize);
    if (static_cast<std::int64_t>(lookerFit) < lookerWanted) Note(result, "looker-on records reach past the data");
    for (std::size_t i = 0; i < lookerFit; ++i)
        ReadPlayerRecord(rec.Data() + lookerOffset + i * PlayerRecord::kSize, PlayerRecord::kSize, m_further[i]);
    result.lookersOnStored = static_cast<int>(lookerFit);

    // Text table and rooms sit after all the records the block announced.
    const std::int64_t textOffset = lookerOffset64 + static_cast<std::int64_t>(lookersOn > 0 ? lookersOn : 0) * 320;
    const bool countsFit = players >= 0 && lookersOn >= 0 && textOffset <= static_cast<std::int64_t>(length);
    // The 0 is a mere filler: each read that uses textAt is guarded by countsFit.
    const std::size_t textAt = countsFit ? static_cast<std::size_t>(textOffset) : 0;
    if (HeaderInt(kHeaderTextFlag) != 0) {
        if (countsFit && rec.Has(textAt, kTextTableSize)) {
            ReadTextTable(rec.Data() + textAt);
            result.textTableRead = true;
        } else {
            Note(result, "text table reaches past the data");
        }
    }

    // From here on GetBlockPlayerCount reports the stored records. The offsets above were taken
    // from the local copy of the announced count, so they are not affected.
    PutInt(m_block.data(), kBlockPlayers, stored);

    const std::int32_t roomCount = HeaderInt(kHeaderRoomCount);
    if (roomCount > 0) {
        // The rooms come after the space of the text table even when the header's flag says that
        // there is no table to read.
        const std::size_t roomAt = textAt + kTextTableSize;
        std::int32_t headCount = 0;
        if (!countsFit || !rec.Int(roomAt + kRoomHeadCount, headCount)) {
            Note(result, "room block reaches past the data");
        } else if (roomCount > kMaxRooms) {
            Note(result, "more than 32 rooms");
        } else if (headCount != roomCount) {
            Note(result, "room block count differs from the header's");
        } else if (!rec.Has(roomAt + kRoomHeadSize, static_cast<std::size_t>(roomCount) * kRoomRecordSize)) {
            Note(result, "room records reach past the data");
        } else {
            // The old list is dropped only once the whole block is known to fit, so a faulty block
            // leaves the earlier rooms and their kind in place.
            m_rooms.clear();
            m_roomKind = rec.IntOr(roomAt + kRoomHeadKind, 0);
            for (std::int32_t i = 0; i < roomCount; ++i) {
                const std::size_t at = roomAt + kRoomHeadSize + static_cast<std::size_t>(i) * kRoomRecordSize;
                RoomRecord room;
                room.roomId = rec.IntOr(at, 0);
                room.silverLow = rec.IntOr(at + 4, 0);
                room.silverHigh = rec.IntOr(at + 8, 0);
                room.scoreLow = rec.IntOr(at + 12, 0);
                room.scoreHigh = rec.IntOr(at + 16, 0);
                m_rooms.push_back(room);
            }
            result.roomsRead = true;
        }
    }

    const PlayerRecord* own = FindPlayerRecord(m_seat.userId);
    // A match needs the own user's record to agree with m_seat in both its looker-on state and its
    // chair. An own user id of 0 finds no record and gives 0.
    result.matched = own && own->lookerOn == m_seat.lookerOn && own->chair == m_seat.chair ? 1 : 0;
    return result;
}

void CTableRecords::ReadTextTable(const BYTE* bytes) {
    // One byte more than the table, because the table may fill its space without a NUL.
    char text[kTextTableSize + 1];
    std::memcpy(text, bytes, kTextTableSize);
    text[kTextTableSize] = '\0';
    // What follows the 60th separator is dropped.
    char* parts[kMaxTextParts];
    char* rest = nullptr;
    const int n = SplitByBar(text, parts, kMaxTextParts, &rest);
    // Stops at the first empty part: from the parts A, B, empty, C only the indices 0 and 1 are
    // stored. Indices that the new table does not reach keep their earlier text.
    for (int index = 0; index < n && parts[index][0] != '\0'; ++index) m_texts[index] = parts[index];
}

int CTableRecords::AddLookerOn(const void* data, std::size_t length) {
    PlayerRecord r;
    if (!ReadPlayerRecord(data, length, r) || r.userId == 0) return -1;
    int freeSlot = -1;
    for (int i = 0; i < kLookerOnCount; ++i) {
        // A user already in the list keeps the slot, even when an earlier one is free. If slot 0
        // is empty and slot 5 holds the user, the record goes to slot 5.
        if (m_further[static_cast<std::size_t>(i)].userId == r.userId) {
            freeSlot = i;
            break;
        }
        // Remembers the first empty slot but searches on, as the user may still turn up further
        // back. When nothing is free the result stays -1 and nothing is stored.
        if (freeSlot < 0 && m_further[static_cast<std::size_t>(i)].IsEmpty()) freeSlot = i;
    }
    if (freeSlot >= 0) m_further[static_cast<std::size_t>(freeSlot)] = r;
    return freeSlot;
}

// User id 0 stands for nobody and must not match an empty record. A user who is in both arrays is
// found at the chair. The pointer leads into the live arrays, so later changes show through it.
const PlayerRecord* CTableRecords::FindPlayerRecord(std::int32_t userId) const {
    if (userId == 0) return nullptr;
    for (const PlayerRecord& r : m_chairs)
        if (r.userId == userId) return &r;
    for (const PlayerRecord& r : m_further)
        if (r.userId == userId) return &r;
    return nullptr;
}

const BYTE* CTableRecords::WireForm(const PlayerRecord* r) const {
    if (!r) return nullptr;
    // m_wire has one slot per record, chairs first: looker-on 3 uses slot 8 + 3 = 11. The address
    // test relies on m_chairs lying before m_further in the object. The bytes are a snapshot,
    // rewritten by the next request for the same record.
    const std::size_t slot = r >= m_further.data() ? kChairCount + static_cast<std::size_t>(r - m_further.data())
                                                   : static_cast<std::size_t>(r - m_chairs.data());
    WritePlayerRecord(*r, m_wire[slot].data());
    return m_wire[slot].data();
}

const BYTE* CTableRecords::FindPlayerRecordBytes(std::int32_t userId) const {
    return WireForm(FindPlayerRecord(userId));
}

const BYTE* CTableRecords::ChairRecordBytes(int chair) const {
    return ValidChair(chair) ? WireForm(&m_chairs[static_cast<std::size_t>(chair)]) : nullptr;
}

PlayerRecord* CTableRecords::FindMutable(std::int32_t userId) {
    // Shares the search of the const lookup. Casting const away is valid because this method runs
    // on a non-const object.
    return const_cast<PlayerRecord*>(static_cast<const CTableRecords*>(this)->FindPlayerRecord(userId));
}

// Decided by the array that holds the record, not by the record's own lookerOn field.
int CTableRecords::IsLookerOn(std::int32_t userId) const {
    const PlayerRecord* r = FindPlayerRecord(userId);
    return r && r >= m_further.data() && r < m_further.data() + kLookerOnCount ? 1 : 0;
}

int CTableRecords::IsPlayerMember(std::int32_t userId) const {
    const PlayerRecord* r = FindPlayerRecord(userId);
    return r && r->IsMember() ? 1 : 0;
}

int CTableRecords::IsPlayerFriend(std::int32_t userId) const {
    const PlayerRecord* r = FindPlayerRecord(userId);
    return r ? r->friendFlag : 0;
}

int CTableRecords::GetPlayerLookFlag(std::int32_t userId) const {
    const PlayerRecord* r = FindPlayerRecord(userId);
    return r ? r->unwelcomeFlag : 0;
}

int CTableRecords::IsPlayerAcquaintance(std::int32_t userId) const {
    const PlayerRecord* r = FindPlayerRecord(userId);
    return r ? r->acquaintanceFlag : 0;
}

// An unknown user gives 0, which is the same answer as a record whose portrait number is 0.
int CTableRecords::GetPlayerPortrait(std::int32_t userId) const {
    const PlayerRecord* r = FindPlayerRecord(userId);
    return r ? r->portrait : 0;
}

// Unknown users give -1, because 0 is a real chair.
int CTableRecords::GetPlayerChair(std::int32_t userId) const {
    const PlayerRecord* r = FindPlayerRecord(userId);
    return r ? r->chair : -1;
}

std::string CTableRecords::GetPlayerName(std::int32_t userId) const {
    const PlayerRecord* r = FindPlayerRecord(userId);
    return r ? r->UserName() : std::string();
}

std::string CTableRecords::GetPlayerDisplayName(std::int32_t userId) const {
    const PlayerRecord* r = FindPlayerRecord(userId);
    return r ? r->DisplayName() : std::string();
}

std::string CTableRecords::GetChairPlayerName(int chair) const {
    return ValidChair(chair) ? m_chairs[static_cast<std::size_t>(chair)].UserName() : std::string();
}

std::string CTableRecords::GetChairPlayerDisplayName(int chair) const {
    return ValidChair(chair) ? m_chairs[static_cast<std::size_t>(chair)].DisplayName() : std::string();
}

std::string CTableRecords::GetTextByIndex(int index) const {
    const auto it = m_texts.find(index);
    return it != m_texts.end() ? it->second : std::string();
}

// The position in the list is the chair. The whole chair array is rebuilt, so chairs beyond the
// list end up empty.
int CTableRecords::SetChairsFromPlayerList(const void* body, std::size_t length) {
    // 4 table, 8 count n, 12 n user ids in chair order, 64 n user infos.
    const RecordView rec(body, length);
    std::int32_t table = 0, count = 0;
    // Asking for the 64-byte head also turns away a null body, which matters because WholeRecords
    // works from the raw length.
    if (!rec.Int(4, table) || !rec.Int(8, count) || !rec.Has(0, 64)) return 0;
    // With at most 8 chairs, the last user id lies at 12 + 28 = 40 and so inside the head.
    const std::size_t n = WholeRecords(length, 64, count < kChairCount ? count : kChairCount, kUserInfoSize);
    // The own seat moves to the position where the own user id stands; if it is not listed, the
    // chair stays as it was.
    for (std::size_t i = 0; i < n; ++i)
        if (rec.IntOr(12 + 4 * i, 0) == m_seat.userId && m_seat.userId != 0) m_seat.chair = static_cast<std::int32_t>(i);
    m_seat.table = table;
    PutInt(m_block.data(), kBlockTable, table);
    PutInt(m_block.data(), kBlockPlayers, static_cast<std::int32_t>(n));
    m_chairs.fill(PlayerRecord());
    for (std::size_t i = 0; i < n; ++i)
        UserInfoToPlayerRecord(rec.Data() + 64 + i * kUserInfoSize, kUserInfoSize, m_texts, m_chairs[i]);
    return 1;
}

// Unlike the player list, this one names the own chair itself, and each user info is placed by the
// chair it carries.
int CTableRecords::SetChairsFromSeatList(const void* body, std::size_t length) {
    // 8 table, 12 the user's chair, 16 count n, 68 n user infos placed by their chair.
    const RecordView rec(body, length);
    std::int32_t table = 0, chair = 0, count = 0;
    if (!rec.Int(8, table) || !rec.Int(12, chair) || !rec.Int(16, count) || !rec.Has(0, 68)) return 0;
    // Comes before the first change, so a refused message leaves the seat and the chairs
    // untouched.
    if (!ValidChair(chair)) return 0;
    const std::size_t n = WholeRecords(length, 68, count, kUserInfoSize);
    m_seat.table = table;
    m_seat.chair = chair;
    PutInt(m_block.data(), kBlockTable, table);
    PutInt(m_block.data(), kBlockPlayers, static_cast<std::int32_t>(n));
    m_chairs.fill(PlayerRecord());
    for (std::size_t i = 0; i < n; ++i) {
        PlayerRecord r;
        UserInfoToPlayerRecord(rec.Data() + 68 + i * kUserInfoSize, kUserInfoSize, m_texts, r);
        // Infos with a chair outside the range are dropped, and a later info for the same chair
        // wins.
        if (ValidChair(r.chair)) m_chairs[static_cast<std::size_t>(r.chair)] = r;
    }
    return 1;
}

// Refreshes the chairs by position without clearing them first: chairs that the message does not
// reach keep their records. Private data after the infos is copied out for the game.
int CTableRecords::SetTableState(const void* body, std::size_t length, BYTE* tableData, std::size_t capacity) {
    // 8 count n, 60 n user infos, then the game's private table data.
    const RecordView rec(body, length);
    std::int32_t count = 0;
    if (!rec.Int(8, count) || !rec.Has(0, 60)) return 0;
    const std::size_t whole = WholeRecords(length, 60, count, kUserInfoSize);
    const std::size_t placed = whole < static_cast<std::size_t>(kChairCount) ? whole : kChairCount;
    for (std::size_t i = 0; i < placed; ++i) {
        PlayerRecord r;
        UserInfoToPlayerRecord(rec.Data() + 60 + i * kUserInfoSize, kUserInfoSize, m_texts, r);
        // The own record is kept as it is; the others are overwritten.
        if (r.userId != m_seat.userId) m_chairs[i] = r;
    }
    // The private data can be located only when all announced infos are present. The offset steps
    // over all of them, even those beyond the 8 chairs: with a count of 10 it starts after 10
    // infos.
    if (count >= 0 && static_cast<std::int64_t>(whole) == count) {
        const std::size_t used = 60 + whole * kUserInfoSize;
        if (length > used) {
            // Left-over bytes mean a game in progress, which only a player resumes, not a
            // looker-on. Without such bytes the flag keeps its value.
            m_resuming = m_seat.lookerOn == 0 ? 1 : 0;
            // Data longer than the caller's buffer is cut to its capacity.
            const std::size_t n = length - used < capacity ? length - used : capacity;
            if (tableData && n) std::memcpy(tableData, rec.Data() + used, n);
        }
    }
    return 1;
}

int CTableRecords::UpdateChairNames(const void* body, std::size_t length) {
    // 8 entries of 52 bytes: user id, then the name.
    const RecordView rec(body, length);
    int changed = 0;
    for (int chair = 0; chair < kChairCount; ++chair) {
        const std::size_t at = static_cast<std::size_t>(chair) * 52;
        std::int32_t id = 0;
        char name[49];
        // A short body ends the loop, but names set for earlier chairs stay.
        if (!rec.Int(at, id) || !rec.Bytes(at + 4, name, 48)) break;
        // The 48 bytes may come without a NUL, hence the buffer of 49.
        name[48] = '\0';
        PlayerRecord& r = m_chairs[static_cast<std::size_t>(chair)];
        // The id must still be that of the chair's player, so a name for somebody who has left is
        // not given to the next one.
        if (r.userId > 0 && r.userId == id) {
            SetFieldText(r.userName, sizeof r.userName, name);
            changed = 1;
        }
    }
    return changed;
}

// Updates players by user id wherever they are, at a chair or looking on. Ids without a record are
// passed over.
int CTableRecords::SetPlayerScores(const void* body, std::size_t length) {
    const RecordView rec(body, length);
    std::int32_t count = 0;
    if (!rec.Int(0, count)) return 0;
    // Entries of 52 bytes follow a head of 20. A body of 124 bytes that announces 3 entries yields
    // (124 - 20) / 52 = 2.
    const std::size_t n = WholeRecords(length, 20, count, 52);
    int changed = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const RecordView entry = rec.Sub(20 + i * 52, 52);
        PlayerRecord* r = FindMutable(entry.IntOr(0, 0));
        if (!r) continue;
        r->score = entry.IntOr(8, 0);
        r->silver = entry.IntOr(12, 0);
        r->levelIndex = entry.IntOr(16, 0);
        char level[33];
        // Cannot fail, as the entry is exactly 52 bytes long and the text fills its bytes 20 to
        // 51.
        entry.Bytes(20, level, 32);
        level[32] = '\0';
        SetFieldText(r->levelText, sizeof r->levelText, level);
        changed = 1;
    }
    return changed;
}

// Replaces whoever held the chair and returns its number, or -1 with nothing changed. The block's
// player count is not adjusted.
int CTableRecords::SeatPlayer(const void* info, std::size_t length) {
    PlayerRecord r;
    if (!UserInfoToPlayerRecord(info, length, m_texts, r) || r.userId == 0 || !ValidChair(r.chair)) return -1;
    m_chairs[static_cast<std::size_t>(r.chair)] = r;
    return r.chair;
}

// Resets the first record found, which is the chair's when the user is in both arrays. The block's
// player count stays as it is.
int CTableRecords::ClearPlayerRecord(std::int32_t userId) {
    PlayerRecord* r = FindMutable(userId);
    if (!r) return 0;
    *r = PlayerRecord();
    return 1;
}

int CTableRecords::SetChairSilver(int chair, std::int32_t userId, std::int32_t silver) {
    if (!ValidChair(chair) || userId == 0) return 0;
    PlayerRecord& r = m_chairs[static_cast<std::size_t>(chair)];
    // Chair and user must agree, so a late message cannot change the silver of the chair's next
    // player.
    if (r.userId != userId) return 0;
    r.silver = silver;
    return 1;
}

// Applies the result of a game chair by chair and returns the chairs it changed, in rising order.
// A record that is too short gives an empty list.
std::vector<int> CTableRecords::ApplyGameResult(const void* record, std::size_t length) {
    std::vector<int> changed;
    const RecordView rec(record, length);
    std::int32_t count = 0;
    // The length is checked once for all chairs, so the reads in the loop stay inside the record:
    // the last level text ends at 416 + 8 * 16 = 544.
    if (!rec.Has(0, 560) || !rec.Int(8, count)) return changed;
    const int n = std::max(0, std::min<int>(count, kChairCount));
    for (int c = 0; c < n; ++c) {
        PlayerRecord& r = m_chairs[static_cast<std::size_t>(c)];
        // Empty chairs are skipped, so they are missing from the returned list too.
        if (r.IsEmpty()) continue;
        const std::size_t at = 4 * static_cast<std::size_t>(c);
        r.levelIndex = rec.IntOr(384 + at, 0);
        char level[17];
        rec.Bytes(416 + 16 * static_cast<std::size_t>(c), level, 16);
        level[16] = '\0';
        SetFieldText(r.levelText, sizeof r.levelText, level);
        // Each new value is the sum of two ints in the record. For chair 2 the score comes from
        // offsets 168 and 296, say 1000 + (-50) = 950. Adding as unsigned makes an overflow wrap,
        // where a signed sum would be undefined.
        r.score = static_cast<std::int32_t>(static_cast<std::uint32_t>(rec.IntOr(160 + at, 0)) +
                                            static_cast<std::uint32_t>(rec.IntOr(288 + at, 0)));
        r.silver = static_cast<std::int32_t>(static_cast<std::uint32_t>(rec.IntOr(192 + at, 0)) +
                                             static_cast<std::uint32_t>(rec.IntOr(320 + at, 0)));
        changed.push_back(c);
    }
    return changed;
}

bool CTableRecords::AddChairSilver(int chair, std::int32_t change, std::int32_t& silver) {
    if (chair < 0 || chair >= static_cast<int>(m_chairs.size())) return false;
    PlayerRecord& r = m_chairs[static_cast<std::size_t>(chair)];
    // The sum is formed in 64 bits and then held to the 32-bit range: 2000000000 + 500000000 gives
    // 2147483647. The caller gets the stored value, but silver is left alone when the chair is out
    // of range.
    const std::int64_t sum = static_cast<std::int64_t>(r.silver) + change;
    r.silver = static_cast<std::int32_t>(std::max<std::int64_t>(INT32_MIN, std::min<std::int64_t>(INT32_MAX, sum)));
    silver = r.silver;
    return true;
}

// Serves two messages that differ only in where the chair stands. Tag, game, chair and user must
// all match before the value replaces the silver or the score.
int CTableRecords::SetAmount(const void* body, std::size_t length, std::size_t chairOffset) {
    // 0 user id, 4 must be 2, 8 kind (0 silver, 1 score), 12 game id, 24 the value.
    const RecordView rec(body, length);
    std::int32_t userId = 0, tag = 0, kind = 0, gameId = 0, value = 0, chair = 0;
    if (!rec.Int(0, userId) || !rec.Int(4, tag) || !rec.Int(8, kind) || !rec.Int(12, gameId) ||
        !rec.Int(24, value) || !rec.Int(chairOffset, chair))
        return 0;
    if (tag != 2 || gameId != m_seat.gameId || !ValidChair(chair)) return 0;
    PlayerRecord& r = m_chairs[static_cast<std::size_t>(chair)];
    if (r.userId != userId || userId == 0) return 0;
    if (kind == 0) {
        r.silver = value;
    } else if (kind == 1) {
        r.score = value;
    } else {
        return 0;
    }
    return 1;
}

// With the chair at 112 the body needs at least 116 bytes; the variant below needs 156.
int CTableRecords::SetPlayerAmount(const void* body, std::size_t length) { return SetAmount(body, length, 112); }
int CTableRecords::SetPlayerAmountAt(const void* body, std::size_t length) { return SetAmount(body, length, 152); }

int CTableRecords::AddPlayerScore(const void* body, std::size_t length) {
    // 0 user id, 8 chair, 12 a signed amount.
    const RecordView rec(body, length);
    std::int32_t userId = 0, chair = 0, amount = 0;
    if (!rec.Int(0, userId) || !rec.Int(8, chair) || !rec.Int(12, amount) || !ValidChair(chair)) return 0;
    PlayerRecord& r = m_chairs[static_cast<std::size_t>(chair)];
    if (r.userId != userId || userId == 0) return 0;
    // 64 bits hold the sum of two 32-bit values, so the limits can be tested after adding:
    // 2147483600 + 100 ends as 2147483647.
    std::int64_t sum = static_cast<std::int64_t>(r.score) + amount;
    if (sum > std::numeric_limits<std::int32_t>::max()) sum = std::numeric_limits<std::int32_t>::max();
    if (sum < std::numeric_limits<std::int32_t>::min()) sum = std::numeric_limits<std::int32_t>::min();
    r.score = static_cast<std::int32_t>(sum);
    return 1;
}

// Shared by the clothing and member messages. The search covers lookers-on as well, so their
// records can change too if the chair matches. It returns 1 only for a real change, so a repeated
// message gives 0.
int CTableRecords::ChangeByChair(const void* body, std::size_t length, bool member) {
    // 0 user id, 4 chair, 8 the value; the record found by user id must have that chair.
    const RecordView rec(body, length);
    std::int32_t userId = 0, chair = 0, value = 0;
    if (!rec.Int(0, userId) || !rec.Int(4, chair) || !rec.Int(8, value) || !ValidChair(chair)) return 0;
    PlayerRecord* r = FindMutable(userId);
    if (!r || r->chair != chair) return 0;
    if (member) {
        // Touches bit 0 only: flags 6 become 7 for any non-zero value, and 7 goes back to 6 for 0.
        const std::int32_t flags = value ? (r->flags | 1) : (r->flags & ~1);
        if (flags == r->flags) return 0;
        r->flags = flags;
        return 1;
    }
    // Negative clothing values are refused.
    if (value < 0 || value == r->clothing) return 0;
    r->clothing = value;
    return 1;
}

int CTableRecords::SetPlayerClothing(const void* body, std::size_t length) { return ChangeByChair(body, length, false); }
int CTableRecords::SetPlayerMember(const void* body, std::size_t length) { return ChangeByChair(body, length, true); }

// Gives one number per occupied chair, in chair order. Empty chairs leave no gap, so a position
// here is not a chair number, and two players with the same portrait give it twice.
std::vector<std::int32_t> CTableRecords::ChairPortraitNumbers() const {
    std::vector<std::int32_t> numbers;
    for (const PlayerRecord& r : m_chairs)
        if (!r.IsEmpty()) numbers.push_back(r.portrait);
    return numbers;
}

int CTableRecords::CurrentRoomIndex() const {
    for (std::size_t i = 0; i < m_rooms.size(); ++i)
        if (m_rooms[i].roomId == m_seat.roomId) return static_cast<int>(i);
    return -1;
}

// Returns the id of the room before or after the current one in the hand-over's order, or -1 if
// there is none or the player does not qualify. BuildRoomSwitch refuses -1, so the result can be
// passed straight on.
std::int32_t CTableRecords::FindAdjacentRoom(int direction, bool tableTimerRunning) const {
    if (tableTimerRunning) return -1;
    const int current = CurrentRoomIndex();
    if (current < 0) return -1;
    // A direction of 0 counts as forward. From index 0, going back gives -1, which the range test
    // below refuses.
    const int target = direction < 0 ? current - 1 : current + 1;
    if (target < 0 || target >= static_cast<int>(m_rooms.size())) return -1;
    const RoomRecord& room = m_rooms[static_cast<std::size_t>(target)];
    if (m_roomKind == 0 || m_roomKind == 1) {
        // Kinds 0 and 1 need the own record, so without a valid chair no room is offered.
        if (!ValidChair(m_seat.chair)) return -1;
        const PlayerRecord& own = m_chairs[static_cast<std::size_t>(m_seat.chair)];
        const std::int32_t value = m_roomKind == 0 ? own.score : own.silver;
        const std::int32_t low = m_roomKind == 0 ? room.scoreLow : room.silverLow;
        const std::int32_t high = m_roomKind == 0 ? room.scoreHigh : room.silverHigh;
        // The lower limit is excluded and the upper one included: with limits 100 and 200, a value
        // of 100 is refused while 101 and 200 pass.
        if (!(value > low && value <= high)) return -1;
    }
    return room.roomId;
}

// Fills the record that asks for a move from the present seat to the target room. It needs the
// current room to be in the list, but does not look the target up. When it returns false the
// record is untouched.
bool CTableRecords::BuildRoomSwitch(std::int32_t target, bool tableTimerRunning,
                                    std::array<BYTE, kRoomSwitchSize>& record) const {
    if (target == -1 || tableTimerRunning || CurrentRoomIndex() < 0) return false;
    // Clears what the caller's array held before, so bytes that no field below covers are zero.
    record.fill(0);
    PutInt(record.data(), 0, m_roomKind);
    PutInt(record.data(), 4, m_seat.userId);
    PutInt(record.data(), 8, m_seat.gameId);
    PutInt(record.data(), 12, m_seat.roomId);
    PutInt(record.data(), 16, m_seat.table);
    PutInt(record.data(), 20, m_seat.chair);
    PutInt(record.data(), 24, target);
    return true;
}
