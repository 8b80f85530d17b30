/*
 * Holds the main frame's decisions apart from its windows: callers pass in the current state and
 * get back a route, a filled box, a rectangle or a skin command to act on. The box functions
 * describe a count-down box without showing it, and LeaveConfirmed reads the result of the leave
 * box. Only RunCloseRoad takes action, through the steps object it is given.
 */
#include "framework/frame/FrameRules.h"

#include "platform/mfc/CString.h"

ServerRoute RouteServerMessage(DWORD messageConnectionId, DWORD currentConnectionId, DWORD code) {
    // Checked before the code, so a late disconnect message of an earlier connection cannot end
    // the current one.
    if (messageConnectionId != currentConnectionId) return ServerRoute::Drop;
    return code == 1 || code == 2 ? ServerRoute::Disconnected : ServerRoute::Dispatch;
}

CountdownBox DisconnectPrompt(bool tableTimerRunning, int lookerOn, const std::string& placeName,
                              const std::string& roomName) {
    CountdownBox box;
    box.seconds = 30;
    box.style = 0x41;
    // Only a player at a running table is urged to come back; an onlooker gets the plain text.
    if (tableTimerRunning && lookerOn == 0) {
        CString text;
        text.Format("断线了！请尽快重入房间续玩。\r\n\r\n您的位置【%s_%s】。", placeName.c_str(), roomName.c_str());
        box.text = text.str();
        box.option1 = 16;
    } else {
        box.text = "与服务器连接断开。";
    }
    return box;
}

std::string PlayerLeftText(const std::string& displayName) {
    CString text;
    text.Format("%s已经退出,游戏结束。", displayName.c_str());
    return text.str();
}

CountdownBox IdleKickBox() {
    CountdownBox box;
    box.text = "由于您长时间没有开始，系统请您离开游戏！";
    box.seconds = 10;
    box.style = 0x41;
    return box;
}

CountdownBox LeaveConfirmationBox(bool leaveForbidden) {
    CountdownBox box;
    box.seconds = 5;
    if (leaveForbidden) {
        box.text = "生命不息，战斗不止，请继续游戏。\r\n(如果有玩家长时间不活动，请您等待2分钟后再退出)";
    } else {
        box.text = "游戏还没有结束，现在退出要扣你分，还要扣你银子。确定退出吗？";
        box.style = 0x21;
    }
    return box;
}

int LeaveConfirmed(bool leaveForbidden, int boxResult) {
    if (leaveForbidden) return 0;
    // 2 is the Cancel button. Any other result, such as 1 for OK, means leaving.
    return boxResult == 2 ? 0 : 1;
}

bool RunCloseRoad(int lookerOn, bool roomTypeBit6, ICloseSteps& steps) {
    // Onlookers are never asked, and the confirmation appears only if leaving costs a penalty.
    if (lookerOn == 0 && steps.LeaveCostsPenalty() && !steps.ConfirmLeave()) return false;
    if (roomTypeBit6) {
        std::string refusal;
        // 1 means refused. Returning here keeps the communication thread running and the hall
        // uninformed.
        if (steps.LeaveTable(refusal) == 1) {
            steps.ShowRefusal(refusal);
            return false;
        }
    } else {
        steps.SendLeaveTable();
    }
    steps.ReportExitToHall();
    steps.StopCommThread();
    return true;
}

int SeatPanelHeight(bool smallScreen, bool roomTypeBit3, int lookerOn, int chairCount) {
    if (roomTypeBit3 && lookerOn == 0) return smallScreen ? 72 : 104;
    // Rows stop at four: six chairs on a large screen give 4 * 32 + 72 = 200.
    int rows = chairCount < 4 ? chairCount : 4;
    if (rows < 0) rows = 0;
    return smallScreen ? rows * 16 + 56 : rows * 32 + 72;
}

bool FitsToWorkArea(bool maximized, DWORD majorVersion) { return maximized && majorVersion > 5; }

RECT MaximizedFrameRect(const RECT& workArea, int frameX, int frameY) {
    RECT r;
    // The frame borders are pushed outside the work area, so the inside fills it: left 0 with
    // frameX 8 becomes -8.
    r.left = workArea.left - frameX;
    r.top = workArea.top - frameY;
    r.right = workArea.right + frameX;
    r.bottom = workArea.bottom + frameY;
    return r;
}

SkinCommand DecodeSkinCommand(int command, const std::map<int, std::string>& skins, const std::string& currentSkin,
                              const std::function<bool(const std::string&)>& fileExists) {
    SkinCommand result;
    if (command == 20000) {
        result.kind = SkinCommand::OpenDownloadPage;
        return result;
    }
    // 20001 to 20064 stand for skin numbers 0 to 63; anything else leaves the result at its
    // default.
    if (command < 20001 || command > 20064) return result;
    const auto skin = skins.find(command - 20001);
    if (skin == skins.end() || !fileExists(skin->second)) return result;
    // Choosing the current skin again, in whatever letter case, does nothing.
    if (CString(skin->second).CompareNoCase(currentSkin.c_str()) == 0) return result;
    result.kind = SkinCommand::Switch;
    result.path = skin->second;
    return result;
}

POINT SkinMenuPoint(const RECT& frame, int screenWidth, int verticalOffset) {
    POINT at;
    // Keeps the menu on the screen when the frame reaches past its right edge.
    at.x = frame.right < screenWidth ? frame.right : screenWidth;
    at.y = frame.top + verticalOffset;
    return at;
}

// One character less than the limit leaves space for a terminating zero.
std::string SkinPathCopy(const std::string& path) { return path.substr(0, kSkinPathChars - 1); }
