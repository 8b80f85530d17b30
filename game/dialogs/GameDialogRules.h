// The game dialogs' decisions that need no window: the quit request's counts, label and button
// places, the quit vote's reason, the auto-fill amount and the player detail's fields.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "framework/hall/PlayerRecord.h"
#include "framework/hall/TableRecords.h"

namespace gamedlg {

// Quit requests made from each chair in this run of the client.
const int kMaxQuitRequests = 2;
int QuitRequestCount(int chair);
void CountQuitRequest(int chair);
void ResetQuitRequests();  // for tests

// "请求退出(%d)" with the requests left (never below 0).
std::string QuitRequestLabel(int madeSoFar);
// The chat's line of a quit request, the requester's name written as text.
std::string QuitRequestLine(const std::string& requester);

// Where the quit request's buttons go (96-DPI pixels): with the force-quit lock set the force
// button is hidden and the other two move in.
struct ButtonPlace {
    int id;
    int x, y, width, height;
};
std::vector<ButtonPlace> QuitRequestLayout(bool forceQuitLocked);
const int kQuitReasonChars = 60;
// The requester's reason as the vote shows it: at most 63 bytes, cut on a character boundary,
// up to its first NUL.
std::string QuitVoteReason(const char* text, std::size_t length);

// The auto-fill amount as typed: a decimal number with blanks and a sign allowed in front, as
// atoi reads it; what does not parse, a negative amount and what is above INT_MAX count as 0.
int ParseAutoFillAmount(const std::string& text);

// The record the player detail shows: a looker-on's record gets the name of the player at the
// chair it watches as its watched player (cut to the field on a character boundary); any other
// record, and one whose chair holds no player (or is no chair), stays as the hall sent it.
PlayerRecord DetailRecord(const PlayerRecord& record, const CTableRecords& table);
// The player detail's fields (control id, text).
std::vector<std::pair<int, std::string>> PlayerDetailFields(const PlayerRecord& record);
// "%.2f%%" of part / games x 100; whenNone for no games.
std::string Rate(int part, long long games, const char* whenNone);

}  // namespace gamedlg
