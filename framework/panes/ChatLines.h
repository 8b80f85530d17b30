// What the chat pane writes: the marked-up lines of the server's notices, the welcome and echo
// lines, the send guard, the cut of a typed line and the pane's layout. Portable; the pane
// (GameChatView.h) appends the lines to its output.
//
// Every text that comes from outside (names, chat texts, server texts) goes into the markup
// through chat::NeutraliseText, so it can show a face but never set a colour, size or link.
// A notice whose body is too short for what it reads gives no line and a log line.
#pragma once

#include <cstddef>
#include <string>

#include "framework/hall/TableRecords.h"
#include "framework/notify/NotifyPanes.h"
#include "platform/compat/compat.h"

// What the lines need of the application besides its records.
struct ChatFacts {
    explicit ChatFacts(const CTableRecords& r) : records(r) {}
    const CTableRecords& records;
    int userId = 0;
    int gameId = 0;
    int lookerOnFlag = 0;
    std::string title;  // the main window's title (hall field 10)
};

namespace chatlines {

// The colours of the lines.
const COLORREF kEchoColor = 8421440;      // 0x808040
const COLORREF kWelcomeColor = 10715996;  // 0xA3835C
const COLORREF kLookerOnColor = 2906200;  // 0x2C5858
const COLORREF kCallColor = 32768;        // 0x8000
const COLORREF kAmuletColor = 15114240;   // 0xE6A000

// The most bytes a chat line carries, and the least time between two sends.
const std::size_t kMaxChatBytes = 61;
const DWORD kSendIntervalMs = 2000;

// The pane's own system notice.
std::string SystemNotice(const std::string& text);

std::string LookerOnEntered(const ChatFacts& facts, const PlayerRecord& record);
std::string LookerOnLeft(const ChatFacts& facts, const NotifyBody& body);
std::string ChatLine(const ChatFacts& facts, const NotifyBody& body);
std::string Whisper(const ChatFacts& facts, const NotifyBody& body);
std::string CallNotice(const ChatFacts& facts, const NotifyBody& body);
std::string PlayerSeated(const ChatFacts& facts, const PlayerRecord& record);
std::string PlayerLeftTable(const ChatFacts& facts, const PlayerRecord& record);
std::string RandomTableAssigned(const ChatFacts& facts);
std::string MovedToTable(const ChatFacts& facts);
std::string ScoreAmulet(const ChatFacts& facts, const NotifyBody& body);
std::string SilverNotice(const ChatFacts& facts, const NotifyBody& body);
std::string RechargeNotice(const ChatFacts& facts, const NotifyBody& body);
std::string GameResult(const ChatFacts& facts, const NotifyBody& body);
std::string ClothingChanged(const ChatFacts& facts, const NotifyBody& body);
std::string MembershipChanged(const ChatFacts& facts, const NotifyBody& body);
std::string LotteryStatusA(const ChatFacts& facts, const NotifyBody& body);
std::string LotteryStatusB(const ChatFacts& facts, const NotifyBody& body);
std::string LotteryDraw(const ChatFacts& facts, const NotifyBody& body);
std::string LotteryBroadcast(const ChatFacts& facts, const NotifyBody& body);
std::string SystemLine(const NotifyBody& body);

// The welcome of 0x85B1: the place and room, and the table unless the room assigns tables at
// random for players.
std::string Welcome(const ChatFacts& facts);
// The local echo of a sent line and of a sent face ("<><z=N>").
std::string EchoLine(const std::string& text);
std::string FaceText(int face);
std::string FaceEcho(int face);

// The typed line as it is sent: at most kMaxChatBytes, cut on a character boundary.
std::string CutChatLine(const std::string& typed);

// Lines and faces share one guard: a send within kSendIntervalMs of the last one is refused.
// Tick differences are unsigned, so a tick count that wraps does not block sending.
class SendGuard {
public:
    bool CanSend(DWORD now) const { return !m_sent || now - m_last >= kSendIntervalMs; }
    void Sent(DWORD now) {
        m_sent = true;
        m_last = now;
    }

private:
    bool m_sent = false;
    DWORD m_last = 0;
};

// The pane's layout for a client size: the output above the input box, the face button a square
// at the input's right (or hidden at the bottom-right corner with no size).
struct ChatLayout {
    RECT output, input, faceButton;
};
// False when a side is 0. inputHeight 0 counts as 20.
bool LayOutChat(int cx, int cy, int inputHeight, bool faceButton, ChatLayout& layout);

}  // namespace chatlines
