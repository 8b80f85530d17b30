/*
 * Decides what the player list shows, working on table records, user ids and raw notice bodies
 * without touching a window. Rows are filtered by ShowsRecord, placed by InsertPosition and filled
 * from CellsOf. Each notice function checks its body against the records and names the user and
 * cells to redraw. SilverCellUpdate is the only one that also changes the table records. When a
 * notice is refused, the caller's CellUpdate keeps its old content.
 */
#include "framework/panes/PlayerRows.h"

#include <algorithm>

#include "framework/hall/RecordView.h"
#include "utility/base/Log.h"

namespace playerlist {

const char kNameColumn[] = "用户名";
const char kLevelColumn[] = "级别";
const char kScoreColumn[] = "积分";
const char kSilverColumn[] = "银子";
const char kWatchedColumn[] = "旁观对象";

const char* ColumnSpec(bool silverFirst) {
    return silverFirst ? "用户名|140|0|银子|80|0|级别|60|0|积分|60|0|旁观对象|100|0|"
                       : "用户名|140|0|级别|60|0|积分|80|0|银子|60|0|旁观对象|100|0|";
}

bool ShowsRecord(const Viewer& viewer, const PlayerRecord& record) {
    if (viewer.SeesOnlyOwnRow() && record.userId != viewer.userId) return false;
    return record.userId != 0 && record.userName[0] != '\0';
}

int InsertPosition(const CTableRecords& records, const std::vector<std::int32_t>& rows, const PlayerRecord& record) {
    const int end = static_cast<int>(rows.size());
    // A looker-on's chair is the one being watched, so it must not take part in the chair ordering
    // below.
    if (record.lookerOn) return end;
    for (int i = 0; i < end; ++i) {
        if (records.IsLookerOn(rows[static_cast<std::size_t>(i)])) return i;
        const int chair = records.GetPlayerChair(rows[static_cast<std::size_t>(i)]);
        // With rows for chairs 0 and 2, a record of chair 1 stops at the second row and gets
        // position 1. The test for a negative chair lets rows of unknown users pass without ending
        // the search.
        if (chair >= 0 && chair > record.chair) return i;
    }
    return end;
}

RowCells CellsOf(const CTableRecords& records, const PlayerRecord& record) {
    RowCells cells;
    cells.name = record.UserName();
    cells.level = FieldText(record.levelText, sizeof record.levelText);
    cells.score = std::to_string(record.score);
    cells.silver = std::to_string(record.silver);
    cells.lookerOn = record.lookerOn != 0;
    // For a looker-on the record's chair names the watched seat; a seated player's watched cell
    // stays empty.
    if (cells.lookerOn) cells.watched = records.GetChairPlayerName(record.chair);
    return cells;
}

namespace {

const std::size_t kScoreEntries = 20, kScoreEntrySize = 52;

bool ValidChair(std::int32_t chair) { return chair >= 0 && chair < kChairCount; }

// The user id at 0 and the chair at chairOffset, or false (logged) for a short body or a chair
// outside the table.
bool UserAndChair(const NotifyBody& body, std::size_t chairOffset, const char* code, std::int32_t& userId,
                  std::int32_t& chair) {
    const RecordView rec(body.data, body.length);
    if (!rec.Int(0, userId) || !rec.Int(chairOffset, chair)) {
        WriteLog("notification %s: body of %u bytes too short for the player list", code, static_cast<unsigned>(body.length));
        return false;
    }
    if (!ValidChair(chair)) {
        WriteLog("notification %s: chair %d outside the table", code, chair);
        return false;
    }
    return true;
}

// Guards against a notice that arrives after the chair has changed hands. User id 0 is refused
// because it would otherwise match an empty chair.
bool ChairHolds(const CTableRecords& records, std::int32_t chair, std::int32_t userId) {
    return userId != 0 && records.ChairRecord(chair).userId == userId;
}

}  // namespace

std::vector<std::int32_t> ScoreRowsToRefresh(const CTableRecords& records, const Viewer& viewer, const NotifyBody& body) {
    std::vector<std::int32_t> users;
    const RecordView rec(body.data, body.length);
    std::int32_t count = 0;
    if (!rec.Int(0, count) || count <= 0) return users;
    std::size_t n = static_cast<std::size_t>(count);
    // The lengths are unsigned, so a body shorter than the header must leave before the
    // subtraction, which would wrap to a huge entry count.
    if (body.length < kScoreEntries) return users;
    // The announced count is capped by what the body holds: 4 announced in 124 bytes gives (124 -
    // 20) / 52 = 2 entries.
    n = std::min(n, (body.length - kScoreEntries) / kScoreEntrySize);
    if (viewer.SeesOnlyOwnRow()) {
        // Entries are indexed by chair, so the own entry is read directly: chair 2 starts at 20 +
        // 2 * 52 = 124.
        const int chair = records.GetPlayerChair(viewer.userId);
        if (chair >= 0 && static_cast<std::size_t>(chair) < n &&
            rec.IntOr(kScoreEntries + static_cast<std::size_t>(chair) * kScoreEntrySize, 0) == viewer.userId) {
            users.push_back(viewer.userId);
        }
        return users;
    }
    for (std::size_t i = 0; i < n; ++i) {
        const std::int32_t id = rec.IntOr(kScoreEntries + i * kScoreEntrySize, 0);
        if (id != 0 && records.FindPlayerRecord(id)) users.push_back(id);
    }
    return users;
}

bool SilverCellUpdate(CTableRecords& records, const NotifyBody& body, CellUpdate& update) {
    std::int32_t userId = 0, chair = 0, silver = 0;
    if (!UserAndChair(body, 4, "211420", userId, chair)) return false;
    // The silver is read before anything is stored, so a body that ends before offset 16 leaves
    // the record as it was.
    if (!RecordView(body.data, body.length).Int(16, silver)) return false;
    // The store is refused when the chair holds another user, which is why no ChairHolds check
    // precedes it.
    if (!records.SetChairSilver(chair, userId, silver)) return false;
    update = CellUpdate{userId, true, false};
    return true;
}

bool RechargeCellUpdate(const CTableRecords& records, int gameId, const NotifyBody& body, CellUpdate& update) {
    std::int32_t userId = 0, chair = 0;
    if (!UserAndChair(body, 112, "230000", userId, chair) || !ChairHolds(records, chair, userId)) return false;
    const RecordView rec(body.data, body.length);
    // The notice must carry 2 at offset 4 and this game's id at 12. The fallback -1 turns a
    // missing kind into a refusal.
    if (rec.IntOr(4, -1) != 2 || rec.IntOr(12, -1) != gameId) return false;
    const std::int32_t currency = rec.IntOr(8, -1);
    if (currency != 0 && currency != 1) return false;
    // Currency 0 marks the silver cell and 1 the score cell. The records are not changed here; the
    // update only says which cell to rewrite.
    update = CellUpdate{userId, currency == 0, currency == 1};
    return true;
}

// Here the chair is only checked for range; the user needs a record but is not compared with the
// chair's holder.
bool ResultScoreCellUpdate(const CTableRecords& records, const NotifyBody& body, CellUpdate& update) {
    std::int32_t userId = 0, chair = 0;
    if (!UserAndChair(body, 8, "230002", userId, chair) || !records.FindPlayerRecord(userId)) return false;
    update = CellUpdate{userId, false, true};
    return true;
}

bool ChairCellsUpdate(const CTableRecords& records, const NotifyBody& body, CellUpdate& update) {
    std::int32_t userId = 0, chair = 0;
    if (!UserAndChair(body, 152, "230001", userId, chair) || !ChairHolds(records, chair, userId)) return false;
    update = CellUpdate{userId, true, true};
    return true;
}

std::string LevelItem(const std::string& level) { return "级别：" + level; }
std::string ScoreItem(const std::string& score) { return "积分：" + score + "分"; }
std::string SilverItem(const std::string& silver) { return "银子：" + silver + "两"; }

// The record lookup refuses ids that have left the table, such as a selection that outlived its
// row.
bool CanCall(const CTableRecords& records, const Viewer& viewer, std::int32_t selected) {
    return viewer.lookerOnFlag == 0 && selected != viewer.userId && !records.IsLookerOn(selected) &&
           records.FindPlayerRecord(selected) != nullptr;
}

// The own row returns early, so it is bold but never coloured, whatever the marking setting.
RowLook LookOf(const CTableRecords& records, std::int32_t ownId, std::int32_t rowUser, bool marking, const RowColors& colors) {
    RowLook look;
    if (rowUser == ownId) {
        look.bold = true;
        return look;
    }
    if (!marking) return look;
    // The order sets the precedence: a friend who is also an acquaintance gets the friendly
    // colour, and the look flag counts only for users who are neither.
    if (records.IsPlayerFriend(rowUser)) {
        look.color = colors.friendly;
    } else if (records.IsPlayerAcquaintance(rowUser)) {
        look.color = colors.known;
    } else if (records.GetPlayerLookFlag(rowUser)) {
        look.color = colors.unwelcome;
    } else {
        return look;
    }
    look.colored = true;
    return look;
}

bool LookAllowedSet::Contains(std::int32_t id) const { return std::find(m_ids.begin(), m_ids.end(), id) != m_ids.end(); }

void LookAllowedSet::Add(std::int32_t id) {
    if (!Contains(id)) m_ids.push_back(id);
}

void LookAllowedSet::Remove(std::int32_t id) { m_ids.erase(std::remove(m_ids.begin(), m_ids.end(), id), m_ids.end()); }

}  // namespace playerlist
