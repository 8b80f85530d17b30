/*
 * Works out what the game dialogs show and accept, apart from any window. The quit request
 * counters are the only state kept between calls: they are read for the label, raised when a
 * request is made, and last as long as the process. The other functions turn their arguments into
 * texts, numbers or positions, bounding record fields and outside text by length before use.
 */
#include "game/dialogs/GameDialogRules.h"

#include <climits>
#include <cstdio>
#include <cstring>

#include "framework/common/Helpers.h"
#include "platform/compat/Gbk.h"
#include "utility/ui/ChatMarkup.h"

namespace gamedlg {

namespace {

const int kChairs = 8;
int g_quitRequests[kChairs] = {};

std::string Number(long long n) {
    char text[32];
    std::snprintf(text, sizeof text, "%lld", n);
    return text;
}

// A text field of the record up to its NUL (the reader has terminated it).
template <std::size_t N>
std::string Field(const char (&text)[N]) {
    return std::string(text, strnlen(text, N));
}

}  // namespace

// A chair outside 0 to 7 reads as no requests, and counting for it does nothing, so callers may
// pass a chair they have not checked.
int QuitRequestCount(int chair) { return chair >= 0 && chair < kChairs ? g_quitRequests[chair] : 0; }

void CountQuitRequest(int chair) {
    if (chair >= 0 && chair < kChairs) ++g_quitRequests[chair];
}

void ResetQuitRequests() { std::memset(g_quitRequests, 0, sizeof g_quitRequests); }

std::string QuitRequestLabel(int madeSoFar) {
    // The counter itself may run past the limit; only the number shown stops at 0.
    const int left = madeSoFar >= kMaxQuitRequests ? 0 : kMaxQuitRequests - madeSoFar;
    return "请求退出(" + Number(left) + ")";
}

std::string QuitRequestLine(const std::string& requester) {
    return " <c=2906200>" + chat::NeutraliseText(requester) + "请求退出 \r\n";
}

std::vector<ButtonPlace> QuitRequestLayout(bool forceQuitLocked) {
    // The ids must match the dialog's controls. Id 1 is left out here because the dialog hides
    // that button, so its place does not matter.
    if (forceQuitLocked) return {{1912, 62, 115, 82, 25}, {2, 187, 115, 80, 25}};
    return {{1912, 22, 115, 82, 25}, {1, 127, 115, 80, 25}, {2, 227, 115, 80, 25}};
}

std::string QuitVoteReason(const char* text, std::size_t length) {
    if (!text) return std::string();
    // The text need not end in a NUL: the search stops at the given length, and the cut then works
    // on the length found.
    const std::size_t end = strnlen(text, length);
    return std::string(text, gbk::CutLength(text, end, 63));
}

int ParseAutoFillAmount(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    // One sign at most is consumed, so "+-5" stops at the second sign and gives 0.
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // Tested after each digit, so the value is at most INT_MAX before the next multiplication
        // and cannot overflow a long long, however many digits follow.
        if (value > INT_MAX) return 0;
    }
    return negative ? 0 : static_cast<int>(value);
}

std::string Rate(int part, long long games, const char* whenNone) {
    // Keeps the division from running on zero games; the caller chooses the text for that case.
    if (games == 0) return whenNone;
    char text[48];
    std::snprintf(text, sizeof text, "%.2f%%", static_cast<double>(part) / static_cast<double>(games) * 100.0);
    return text;
}

PlayerRecord DetailRecord(const PlayerRecord& record, const CTableRecords& table) {
    PlayerRecord shown = record;
    const std::string name = record.lookerOn ? table.GetChairPlayerName(record.chair) : std::string();
    if (name.empty()) return shown;
    // One byte is kept back for the NUL. Clearing the field first supplies it and leaves nothing
    // of a longer old name behind.
    const std::size_t length = gbk::CutLength(name.c_str(), name.size(), sizeof shown.lookText - 1);
    std::memset(shown.lookText, 0, sizeof shown.lookText);
    std::memcpy(shown.lookText, name.data(), length);
    return shown;
}

std::vector<std::pair<int, std::string>> PlayerDetailFields(const PlayerRecord& r) {
    // Widened before adding, so that the sum is formed as a long long. The same total serves both
    // rates: 1 win in 4 games gives "25.00%".
    const long long games = static_cast<long long>(r.wins) + r.losses + r.draws;
    char title[kWealthTitleSize];
    return {{1040, Field(r.userName)},
            {1042, Field(r.secondName)},
            {1043, GetWealthTitle(r.silver, title)},
            {1044, Number(r.silver) + "两"},
            {1047, Field(r.levelText)},
            {1049, Number(r.score)},
            {1045, Number(r.experienceMinutes)},
            {1048, Rate(r.disconnections, games, "0.00%")},
            {1046, Number(r.netSpeed)},
            {1050, Number(r.wins)},
            {1051, Number(r.losses)},
            {1052, Number(r.draws)},
            {1053, Rate(r.wins, games, "100%")},
            {1054, r.friendFlag ? "是" : ""},
            {1055, r.unwelcomeFlag ? "是" : ""},
            {1056, Field(r.lookText)}};
}

}  // namespace gamedlg
