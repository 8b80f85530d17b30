// What the player list pane decides: its columns, which records it shows and where their rows
// stand, the texts of a row's cells, the rows that notices refresh, the menu's texts and the
// colours of the custom draw. Portable; the pane (GamePlayerView.h) applies them to its list.
// Rows are found by user id, never by position.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "framework/hall/TableRecords.h"
#include "framework/notify/NotifyPanes.h"
#include "platform/compat/compat.h"

namespace playerlist {

// The column captions.
extern const char kNameColumn[];
extern const char kLevelColumn[];
extern const char kScoreColumn[];
extern const char kSilverColumn[];
extern const char kWatchedColumn[];

// The column layout: silver second in rooms with option bit 0x4, else fourth.
const char* ColumnSpec(bool silverFirst);

// Who the list is for.
struct Viewer {
    std::int32_t userId = 0;
    int lookerOnFlag = 0;
    bool roomTypeBit3 = false;
    // In rooms that seat players at random, a player sees only the own row.
    bool SeesOnlyOwnRow() const { return roomTypeBit3 && lookerOnFlag == 0; }
};

// Whether the record gets a row: a user id, a name, and in rooms that seat at random (for a
// player) only the own record.
bool ShowsRecord(const Viewer& viewer, const PlayerRecord& record);

// The position of the record's new row among the rows (their user ids in order, the record's own
// row already taken out): a looker-on at the end; a seated player before the first looker-on or
// player of a higher chair; rows whose user has no record are passed over.
int InsertPosition(const CTableRecords& records, const std::vector<std::int32_t>& rows, const PlayerRecord& record);

// The cells of a row, by column caption.
struct RowCells {
    std::string name, level, score, silver, watched;
    bool lookerOn = false;
};
RowCells CellsOf(const CTableRecords& records, const PlayerRecord& record);

// 211030: the users whose rows are refreshed (each has a record; the pane refreshes those that
// have a row). A player in a room that seats at random refreshes only the own row, and only when
// the entry at the own chair carries the own id. Entries are bounded by the body.
std::vector<std::int32_t> ScoreRowsToRefresh(const CTableRecords& records, const Viewer& viewer, const NotifyBody& body);

// The cell notices: the user whose row changes and which cells; false when nothing changes
// (short body, chair outside 0 to 7, the chair's record holding another user, another game).
struct CellUpdate {
    std::int32_t userId = 0;
    bool silver = false, score = false;
};
bool SilverCellUpdate(CTableRecords& records, const NotifyBody& body, CellUpdate& update);    // 211420
bool RechargeCellUpdate(const CTableRecords& records, int gameId, const NotifyBody& body, CellUpdate& update);  // 230000
bool ResultScoreCellUpdate(const CTableRecords& records, const NotifyBody& body, CellUpdate& update);  // 230002
bool ChairCellsUpdate(const CTableRecords& records, const NotifyBody& body, CellUpdate& update);       // 230001

// The menu's cell lines: "级别：%s", "积分：%s分", "银子：%s两".
std::string LevelItem(const std::string& level);
std::string ScoreItem(const std::string& score);
std::string SilverItem(const std::string& silver);
// The call item is enabled only for another seated player while the user is seated.
bool CanCall(const CTableRecords& records, const Viewer& viewer, std::int32_t selected);

// The custom draw of a row's cells.
struct RowColors {
    COLORREF known = 0xA3835C;
    COLORREF friendly = 0x808040;
    COLORREF unwelcome = 0x303030;
};
struct RowLook {
    bool bold = false;
    bool colored = false;
    COLORREF color = 0;
};
RowLook LookOf(const CTableRecords& records, std::int32_t ownId, std::int32_t rowUser, bool marking, const RowColors& colors);

// The ids allowed to look at the own cards.
class LookAllowedSet {
public:
    bool Contains(std::int32_t id) const;
    void Add(std::int32_t id);
    void Remove(std::int32_t id);
    std::size_t Count() const { return m_ids.size(); }
    void Clear() { m_ids.clear(); }

private:
    std::vector<std::int32_t> m_ids;
};

}  // namespace playerlist
