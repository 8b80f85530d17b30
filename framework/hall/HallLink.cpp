/*
 * Exchanges window messages with the hall process. Outgoing records go through SendRecord as
 * WM_COPYDATA, with SendEnciphered in front where the content is enciphered; incoming ones go
 * through TakeRecord, which tests kind, length and sender before deciphering. AttachMainWindow has
 * to run after SetHallWindow and before records are taken, because it stores the identity that
 * FromHall compares with. A sign request spans both directions: RequestSignFromHall posts a token
 * and waits, and OnHallReply hands the answer to the same m_signs.
 */
#include "framework/hall/HallLink.h"

#include "utility/base/Log.h"

namespace {

// Window handles carry 32 significant bits on 64-bit Windows too, so the cut to a DWORD loses
// nothing.
DWORD WindowValue(HWND window) { return static_cast<DWORD>(reinterpret_cast<UINT_PTR>(window)); }

DWORD WindowProcess(HWND window) {
    DWORD pid = 0;
    if (window && IsWindow(window)) GetWindowThreadProcessId(window, &pid);
    return pid;
}

}  // namespace

CHallLink::CHallLink(const CTableRecords& records, const CHallCipher& cipher) : m_records(records), m_cipher(cipher) {}

void CHallLink::AttachMainWindow(HWND mainWindow) {
    if (m_standalone || !HallIsWindow()) return;
    // Stored before the message is sent: SMTO_NORMAL lets this thread receive sent messages while
    // it waits, so a record from the hall may come in during the call.
    m_identity.window = WindowValue(m_hall);
    m_identity.processId = WindowProcess(m_hall);
    DWORD_PTR result = 0;
    SendMessageTimeoutA(m_hall, HALL_MSG_ATTACH, reinterpret_cast<WPARAM>(mainWindow),
                        static_cast<LPARAM>(m_records.Seat().table), SMTO_NORMAL, kHallSendTimeoutMs, &result);
}

bool CHallLink::SendRecord(WPARAM wParam, DWORD kind, const void* data, std::size_t length, DWORD_PTR* result) {
    COPYDATASTRUCT cds;
    cds.dwData = kind;
    cds.cbData = static_cast<DWORD>(length);
    cds.lpData = const_cast<void*>(data);
    DWORD_PTR ignored = 0;
    // Sent and not posted, since WM_COPYDATA data is only valid while the call lasts. True means
    // the hall's window procedure returned in time, whatever value it returned; that value goes to
    // result if given.
    return SendMessageTimeoutA(m_hall, WM_COPYDATA, wParam, reinterpret_cast<LPARAM>(&cds), SMTO_NORMAL,
                               kHallSendTimeoutMs, result ? result : &ignored) != 0;
}

bool CHallLink::SendEnciphered(WPARAM wParam, DWORD kind, const void* data, std::size_t length, DWORD_PTR* result) {
    std::vector<BYTE> sealed;
    if (!m_cipher.Encipher(data, length, sealed)) {
        WriteLog("Hall record of kind %lu not sent: no hall-record key", static_cast<unsigned long>(kind));
        return false;
    }
    return SendRecord(wParam, kind, sealed.data(), sealed.size(), result);
}

void CHallLink::ReportExitToHall(HWND window, const ExitInfo& info) {
    if (m_restartPending || m_standalone || !HallIsWindow()) return;
    ExitInfo filled = info;
    filled.window = WindowValue(window);
    std::array<BYTE, kExitRecordSize> record;
    const DWORD kind = BuildExitRecord(filled, record);
    SendRecord(reinterpret_cast<WPARAM>(window), kind, record.data(), record.size(), nullptr);
}

int CHallLink::OpenPageThroughHall(HWND mainWindow, const char* address, int flag) {
    if (!HallIsWindow()) return 0;
    const TableSeat& seat = m_records.Seat();
    std::array<BYTE, kOpenPageSize> record;
    BuildOpenPageRecord(WindowValue(mainWindow), seat.userId, seat.gameId, seat.roomId, flag, address, record);
    SendEnciphered(reinterpret_cast<WPARAM>(mainWindow), HALL_KIND_OPEN_PAGE, record.data(), record.size(), nullptr);
    return 1;
}

bool CHallLink::SendRoomSwitch(const std::array<BYTE, kRoomSwitchSize>& record) {
    if (!HallIsWindow()) return false;
    return SendEnciphered(0, HALL_KIND_ROOM_SWITCH, record.data(), record.size(), nullptr);
}

BOOL CHallLink::PostToHallFrame(UINT message, WPARAM wParam, LPARAM lParam) {
    HWND frame = FindWindowA("ZiroVivuFrame", nullptr);
    return frame ? PostMessageA(frame, message, wParam, lParam) : FALSE;
}

std::string CHallLink::RequestSignFromHall(HWND waitDialog, unsigned waitMs) {
    if (!HallIsWindow()) return std::string();
    HCURSOR previous = SetCursor(LoadCursor(nullptr, IDC_WAIT));
    std::string sign;
    const DWORD token = m_signs.Begin(m_records.Seat().userId);
    // The hall's answer comes as a separate record to waitDialog and carries the token back, which
    // pairs it with this request.
    if (token && PostMessageA(m_hall, HALL_MSG_SIGN_REQUEST, reinterpret_cast<WPARAM>(waitDialog),
                              static_cast<LPARAM>(token)))
        sign = m_signs.Wait(token, waitMs);
    else if (token)
        m_signs.Wait(token, 0);  // marks it finished
    SetCursor(previous);
    return sign;
}

bool CHallLink::FromHall(WPARAM sender) const {
    HWND window = reinterpret_cast<HWND>(sender);
    return IsFromHall(m_identity, WindowValue(window), WindowProcess(window));
}

bool CHallLink::TakeRecord(WPARAM sender, const COPYDATASTRUCT* data, IncomingCheck check, std::vector<BYTE>& record) {
    if (!data) return false;
    const unsigned long kind = static_cast<unsigned long>(data->dwData);
    // Leaves without a log line, before the sender is looked at.
    if (check == IncomingCheck::NotHandled) return false;
    if (!FromHall(sender)) {
        WriteLog("Hall record of kind %lu refused: it does not come from the hall's window", kind);
        return false;
    }
    // The length verdict in check was made on the enciphered size, before anything is read from
    // lpData.
    if (check != IncomingCheck::Accept || !data->lpData) {
        WriteLog("Hall record of kind %lu refused: %s (%lu bytes)", kind, IncomingCheckText(check),
                 static_cast<unsigned long>(data->cbData));
        return false;
    }
    if (!m_cipher.Decipher(data->lpData, data->cbData, record)) {
        WriteLog("Hall record of kind %lu refused: it cannot be deciphered", kind);
        return false;
    }
    return true;
}

bool CHallLink::TakeFrameRecord(WPARAM sender, const COPYDATASTRUCT* data, DWORD& kind, std::vector<BYTE>& record) {
    if (!data) return false;
    // Written before the checks, so kind can change even when the result is false.
    kind = static_cast<DWORD>(data->dwData);
    return TakeRecord(sender, data, CheckFrameRecord(kind, data->cbData), record);
}

bool CHallLink::OnHallReply(WPARAM sender, const COPYDATASTRUCT* data) {
    if (!data) return false;
    std::vector<BYTE> record;
    if (!TakeRecord(sender, data, CheckWaitDialogRecord(static_cast<DWORD>(data->dwData), data->cbData), record))
        return false;
    SignAnswer answer;
    if (!ReadSignAnswer(record.data(), record.size(), answer)) return false;
    return m_signs.Answer(answer);
}
