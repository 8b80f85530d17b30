// The main frame's decisions, apart from its window: where a server message goes, the texts
// and options of its boxes, the close road, the seat panel height, the maximised placement and
// the skin menu commands.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "framework/dialogs/CountdownRules.h"
#include "platform/compat/WindowMessages.h"
#include "platform/compat/compat.h"

const UINT kHallWatchMs = 1000;
const UINT kDelayedCloseMs = 3000;
const int kLatencyReportSeconds = 60;

enum class ServerRoute { Drop, Disconnected, Dispatch };
// Messages of an older connection are dropped; codes 1 (closed) and 2 (error) of the current
// one are the disconnection.
ServerRoute RouteServerMessage(DWORD messageConnectionId, DWORD currentConnectionId, DWORD code);


// The prompt after the connection closed: the seat's place for a seated player while a game
// runs, the short text otherwise.
CountdownBox DisconnectPrompt(bool tableTimerRunning, int lookerOn, const std::string& placeName,
                              const std::string& roomName);
// "<name> has left" status text (kind 6).
std::string PlayerLeftText(const std::string& displayName);
// The box of the idle kick.
CountdownBox IdleKickBox();

// The default leave confirmation: the box to show, and whether its result lets the user go.
CountdownBox LeaveConfirmationBox(bool leaveForbidden);
int LeaveConfirmed(bool leaveForbidden, int boxResult);

// The close road, step by step; the frame supplies the steps.
class ICloseSteps {
public:
    virtual ~ICloseSteps() = default;
    virtual bool LeaveCostsPenalty() = 0;  // request 201130 answered 210030
    virtual int ConfirmLeave() = 0;        // 1: the user confirms
    virtual int LeaveTable(std::string& refusal) = 0;  // request 201125; 1: refused, with its text
    virtual void SendLeaveTable() = 0;     // request 201120, not waited for
    virtual void ShowRefusal(const std::string& text) = 0;
    virtual void ReportExitToHall() = 0;
    virtual void StopCommThread() = 0;
};
// True when the frame goes on to close; false keeps the window open.
bool RunCloseRoad(int lookerOn, bool roomTypeBit6, ICloseSteps& steps);

// Height of a panel with one row per seat.
int SeatPanelHeight(bool smallScreen, bool roomTypeBit3, int lookerOn, int chairCount);

// A maximised frame on a system above major version 5 covers the work area with its sizing
// frame outside it.
bool FitsToWorkArea(bool maximized, DWORD majorVersion);
RECT MaximizedFrameRect(const RECT& workArea, int frameX, int frameY);

// A skin menu command.
struct SkinCommand {
    enum Kind { None, OpenDownloadPage, Switch } kind = None;
    std::string path;
};
SkinCommand DecodeSkinCommand(int command, const std::map<int, std::string>& skins, const std::string& currentSkin,
                              const std::function<bool(const std::string&)>& fileExists);

// The record of the skin menu message; only its fourth int, a vertical offset, is read.
struct SkinMenuRecord {
    int values[3] = {0, 0, 0};
    int verticalOffset = 0;
};
// Where the skin menu opens (its right edge at x): the frame's right edge kept on the screen, the
// offset below the frame's top.
POINT SkinMenuPoint(const RECT& frame, int screenWidth, int verticalOffset);
// The copy of a skin path handed to the wait dialog: at most 260 characters with the terminator.
const std::size_t kSkinPathChars = 260;
std::string SkinPathCopy(const std::string& path);
