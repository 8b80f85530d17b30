// What the game's panes decide, portable: the score pane's tab strip (geometry and hit test), its
// return to the banner, its rows and round columns; the chat pane's commands and links; the
// player list's look-permission item and the game's lines about looking and quitting.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "framework/hall/TableRecords.h"
#include "game/rules/TableBlocks.h"
#include "platform/compat/compat.h"

namespace gamepanes {

// ---- The score and banner pane ----

const int kBannerTab = 0;
const int kScoreTab = 1;

// The strip of tabs drawn by the pane: each tab a trapezoid h/2 wider at its foot on each side,
// the next one starting h/2 after the previous one's top right corner.
class TabStrip {
public:
    void SetHeight(int height) { m_height = height; }
    int Height() const { return m_height; }
    void Add(int width, const std::string& caption);
    int Count() const { return static_cast<int>(m_widths.size()); }
    const std::string& Caption(int tab) const { return m_captions[static_cast<std::size_t>(tab)]; }
    int Width(int tab) const { return m_widths[static_cast<std::size_t>(tab)]; }
    // The x of the tab's top left corner.
    int Left(int tab) const;
    // The four corners: foot left, top left, top right, foot right.
    std::vector<POINT> Trapezoid(int tab) const;
    // The tab under the point: the unselected tabs in order (each without the part the next one
    // covers), else the selected one; -1 without tabs.
    int HitTest(int x, int y, int selected) const;

private:
    int m_height = 20;
    std::vector<int> m_widths;
    std::vector<std::string> m_captions;
};

// Which tab shows, and the timer that brings the banner back after the score list was shown.
class ReturnToBanner {
public:
    ReturnToBanner(int delaySeconds, int returns) : m_delay(delaySeconds), m_returnsLeft(returns) {}
    int Selected() const { return m_selected; }
    int ReturnsLeft() const { return m_returnsLeft; }
    int DelayMs() const { return m_delay * 1000; }
    void Select(int tab) { m_selected = tab; }
    // The mouse over a tab: true when the selection changed. startTimer: the return timer is to
    // be set (the score list chosen and returns left, which it uses up one).
    bool Hover(int tab, bool& startTimer);
    // The return timer fired: true when the banner is to show (and the timer stop); stop: the
    // timer is to be killed.
    bool Fire(bool bannerLoaded, bool mouseInside, bool& stop);

private:
    int m_selected = kScoreTab;
    int m_delay;
    int m_returnsLeft;
};

// The players of the score list: the chair records with a user id above 0 and a name, in chair
// order, at most three.
std::vector<std::int32_t> ScoreRowUsers(const CTableRecords& records);
// Deals played when entering: the deal number, less the one under way.
int DealsPlayed(const lc::TableBlock& table);
// A round's score of chair i (0 to 2): its silver result and its fee.
std::int32_t RoundScore(const lc::GameEndRecord& end, int chair);
std::string RoundCaption(int round);

// ---- The operation pane ----

// The two shown buttons (settings, close) of the skin's size, side by side with equal gaps,
// centred in height.
void OperateButtonPlaces(int width, int height, int buttonWidth, int buttonHeight, POINT& settings, POINT& close);

// ---- The chat pane ----

enum class ChatInput { Send, Clear, CheckOnline, AutoPlay, Local };
// What a typed line is: a line to send, one of the commands, or a local line (the text after
// its '/', shown as markup and not sent). Commands are compared exactly.
ChatInput ClassifyChatInput(const std::string& text, std::string& local);
extern const char kAutoPlayLine[];

// A "file:///" link (ignoring case) and the screenshot folder it may open: true when the link is
// a folder link; folder is then the one path it may open (empty when the link names another place).
bool FolderLink(const std::string& link, const std::string& screenshotFolder, std::string& folder);

// ---- The player list pane ----

// The look-permission item of a clicked user: enabled only for a looker-on watching the user's
// chair while the user is seated; its text names the looker-on when the user is seated.
struct LookItem {
    bool enabled = false;
    bool renamed = false;
    std::string text;
};
LookItem LookItemFor(const CTableRecords& records, int ownLookerOnFlag, int ownChair, std::int32_t clicked,
                     const std::string& clickedName, bool allowed);

std::string LookLine(const std::string& decider, bool allow, const std::string& other);
std::string QuitAnswerLine(const std::string& own, bool agree, const std::string& requester);
std::string StartedLine(const std::string& displayName);

}  // namespace gamepanes
