/*
 * Makes the panes' decisions without touching a window: numbers, strings and records go in, and
 * points, flags or finished text come out. In TabStrip both the outline and the hit test start
 * from Left, so they stay aligned. ReturnToBanner keeps the selected tab and a count of returns,
 * which Hover spends and Fire acts on. The chat lines built here pass player names through
 * chat::NeutraliseText, so a name cannot act as markup.
 */
#include "game/panes/PaneRules.h"

#include <algorithm>
#include <cstdio>

#include "platform/compat/Gbk.h"
#include "utility/ui/ChatMarkup.h"

namespace gamepanes {

// The two vectors grow together, so one tab number indexes both.
void TabStrip::Add(int width, const std::string& caption) {
    m_widths.push_back(width);
    m_captions.push_back(caption);
}

int TabStrip::Left(int tab) const {
    // With height 24 and widths 60 and 40, tab 0 starts at 12 and tab 1 at 12 + 60 + 12 = 84.
    int x = m_height / 2;
    for (int i = 0; i < tab && i < Count(); ++i) x += m_widths[static_cast<std::size_t>(i)] + m_height / 2;
    return x;
}

std::vector<POINT> TabStrip::Trapezoid(int tab) const {
    const int x = Left(tab), w = Width(tab), h = m_height;
    // Neighbouring feet overlap by h/2. In the same strip tab 0's foot ends at 84 while tab 1's
    // begins at 72.
    return {POINT{x - h / 2, h}, POINT{x, 0}, POINT{x + w, 0}, POINT{x + w + h / 2, h}};
}

namespace {

// Crossing test: true for a point inside the polygon.
bool Inside(const std::vector<POINT>& polygon, int x, int y) {
    bool inside = false;
    // j starts at the last corner, so the edge that closes the polygon is tested too.
    for (std::size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
        const POINT& a = polygon[i];
        const POINT& b = polygon[j];
        // Only edges with one end below y and the other not count. Horizontal edges drop out, and
        // a corner shared by two edges is not counted twice.
        if ((a.y > y) != (b.y > y)) {
            // x of the edge at height y, compared without division.
            const long long lhs = static_cast<long long>(x - a.x) * (b.y - a.y);
            const long long rhs = static_cast<long long>(b.x - a.x) * (y - a.y);
            // Multiplying by a negative b.y - a.y turns the inequality round, hence the two
            // directions.
            if ((b.y > a.y) ? lhs < rhs : lhs > rhs) inside = !inside;
        }
    }
    return inside;
}

}  // namespace

int TabStrip::HitTest(int x, int y, int selected) const {
    if (m_widths.empty()) return -1;
    const int h = m_height;
    for (int i = 0; i < Count(); ++i) {
        // The selected tab is the fallback at the end, so an unselected tab wins where the two
        // overlap.
        if (i == selected) continue;
        const int left = Left(i), w = Width(i);
        // Without the lower right part that the next tab covers.
        const std::vector<POINT> shape = {POINT{left - h / 2, h}, POINT{left, 0}, POINT{left + w, 0},
                                          POINT{left + w + h / 4, h / 2}, POINT{left + w, h}};
        // With height 24, tab 0 (12 to 72) has its right edge cut from (78, 12) back to (72, 24).
        // At y 20 that edge is at x 74, so the point (77, 20) misses tab 0.
        if (Inside(shape, x, y)) return i;
    }
    return selected;
}

bool ReturnToBanner::Hover(int tab, bool& startTimer) {
    startTimer = false;
    // Moving within the shown tab ends here and uses up no return.
    if (tab < 0 || tab == m_selected) return false;
    m_selected = tab;
    // A return is spent when the timer starts, not when it fires. With 3 returns the fourth hover
    // on the score tab starts no timer.
    if (tab != kBannerTab && m_returnsLeft > 0) {
        startTimer = true;
        --m_returnsLeft;
    }
    return true;
}

bool ReturnToBanner::Fire(bool bannerLoaded, bool mouseInside, bool& stop) {
    stop = false;
    if (m_selected == kBannerTab) {
        stop = true;
        return false;
    }
    // stop stays false, so the timer keeps running and the next tick tries again.
    if (!bannerLoaded || mouseInside) return false;
    m_selected = kBannerTab;
    stop = true;
    return true;
}

std::vector<std::int32_t> ScoreRowUsers(const CTableRecords& records) {
    std::vector<std::int32_t> users;
    for (int chair = 0; chair < kChairCount && users.size() < 3; ++chair) {
        const PlayerRecord& r = records.ChairRecord(chair);
        // A skipped chair uses up no row, so the three rows can come from chairs 0, 2 and 3.
        if (r.userId > 0 && r.userName[0] != '\0') users.push_back(r.userId);
    }
    return users;
}

// Deal 3 with a non-zero status gives 2 played; with status 0 it gives 3.
int DealsPlayed(const lc::TableBlock& table) { return table.dealNumber - (table.status != 0 ? 1 : 0); }

std::int32_t RoundScore(const lc::GameEndRecord& end, int chair) {
    const std::size_t c = static_cast<std::size_t>(chair);
    // Adding as unsigned makes an overflow wrap, where signed addition would be undefined. -40 and
    // -5 still give -45.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(end.silverResults[c]) + static_cast<std::uint32_t>(end.fees[c]));
}

std::string RoundCaption(int round) {
    char caption[32];
    std::snprintf(caption, sizeof caption, "第%d局", round);
    return caption;
}

void OperateButtonPlaces(int width, int height, int buttonWidth, int buttonHeight, POINT& settings, POINT& close) {
    // Width 300 and buttons of 56 leave 188, so the gap is 62 and close starts at 124 + 56 = 180.
    // The remainder of the division widens the right gap.
    const int x = (width - 2 * buttonWidth) / 3;
    const int y = (height - buttonHeight) / 2;
    settings = POINT{x, y};
    close = POINT{2 * x + buttonWidth, y};
}

const char kAutoPlayLine[] = "<c=255>要你命3000...启动完毕!Good Luck!\r\n";

ChatInput ClassifyChatInput(const std::string& text, std::string& local) {
    // Cleared first, so text left from an earlier call cannot pass for a local line.
    local.clear();
    if (text.empty() || text[0] != '/') return ChatInput::Send;
    if (text == "/clear") return ChatInput::Clear;
    if (text == "/check online") return ChatInput::CheckOnline;
    if (text == "/Fcqfzu0951") return ChatInput::AutoPlay;
    local = text.substr(1);
    return ChatInput::Local;
}

namespace {

bool EqualsIgnoringAsciiCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (gbk::AsciiLower(a[i]) != gbk::AsciiLower(b[i])) return false;
    }
    return true;
}

}  // namespace

bool FolderLink(const std::string& link, const std::string& screenshotFolder, std::string& folder) {
    folder.clear();
    if (link.size() <= 8 || !EqualsIgnoringAsciiCase(link.substr(0, 8), "file:///")) return false;
    std::string form = "file:///" + screenshotFolder;
    std::replace(form.begin(), form.end(), '\\', '/');
    // The whole link must match, so one that begins with the folder and goes on with "../" leaves
    // folder empty. The caller gets the configured path, never the link's own text.
    if (EqualsIgnoringAsciiCase(link, form)) folder = screenshotFolder;
    return true;
}

LookItem LookItemFor(const CTableRecords& records, int ownLookerOnFlag, int ownChair, std::int32_t clicked,
                     const std::string& clickedName, bool allowed) {
    LookItem item;
    const bool lookerOn = records.IsLookerOn(clicked) != 0;
    const bool seated = ownLookerOnFlag == 0;
    item.enabled = lookerOn && seated && records.GetPlayerChair(clicked) == ownChair;
    if (lookerOn && seated) {
        item.renamed = true;
        // The menu's buffer held 256 bytes: the name is cut on a character boundary to fit.
        const std::string name = clickedName.substr(0, gbk::CutLength(clickedName.c_str(), clickedName.size(), 240));
        // The text names what a click would do, so a looker-on who is allowed now gets 禁止. The
        // fixed words take 8 bytes, which with 240 for the name makes 248.
        item.text = (allowed ? "禁止" : "允许") + name + "看牌";
    }
    return item;
}

std::string LookLine(const std::string& decider, bool allow, const std::string& other) {
    // Here the word states the decision taken, the reverse of the menu text above. The colour tag
    // is added outside the neutralised names, so it still works as markup.
    return " <c=2906200>" + chat::NeutraliseText(decider) + (allow ? "允许" : "禁止") + chat::NeutraliseText(other) + "看牌 \r\n";
}

std::string QuitAnswerLine(const std::string& own, bool agree, const std::string& requester) {
    return " <c=2906200>" + chat::NeutraliseText(own) + (agree ? "答应" : "拒绝") + chat::NeutraliseText(requester) +
           "的退出请求 \r\n";
}

std::string StartedLine(const std::string& displayName) {
    return "<c=8421504> " + chat::NeutraliseText(displayName) + " 已经开始\r\n";
}

}  // namespace gamepanes
