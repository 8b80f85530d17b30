// The window messages and WM_COPYDATA records exchanged with the hall, and the hall-record
// cipher. Windows-free: the window side passes handles and lengths in.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/compat/WindowMessages.h"
#include "platform/compat/compat.h"
#include "utility/net/AesCipher.h"

const std::size_t kExitRecordSize = 188;
const std::size_t kOpenPageSize = 544;
const std::size_t kOpenPageAddressMax = 255;
const std::size_t kSignAnswerSize = 272;
const std::size_t kSignTextMax = 255;
const DWORD kHallSendTimeoutMs = 5000;
const DWORD kSignWaitMs = 6000;

// The hall's window as the command line names it, and the process that owned it when the
// client attached its main window.
struct HallIdentity {
    DWORD window = 0;
    DWORD processId = 0;
};

// A record is taken only from the hall's own window: the window in wParam must be the hall
// window of the command line and still belong to the process that owned it at attach time.
bool IsFromHall(const HallIdentity& hall, DWORD senderWindow, DWORD senderProcessId);

enum class IncomingCheck {
    Accept,          // decipher and handle it
    NotHandled,      // a kind the receiver does not handle: default handling only
    TooShort,        // shorter than its kind's minimum
    NotBlockMultiple,
};
// The check of a record for the main frame (kinds 1, 4, 6, 7, 13) or the wait dialog (14)
// before anything is deciphered.
IncomingCheck CheckFrameRecord(DWORD kind, std::size_t length);
IncomingCheck CheckWaitDialogRecord(DWORD kind, std::size_t length);
const char* IncomingCheckText(IncomingCheck check);

// AES-128 in ECB mode under the hall-record key (a setting, never a literal and never logged).
class CHallCipher {
public:
    bool SetKey(const std::vector<BYTE>& key);  // 16 bytes
    bool HasKey() const { return m_aes.HasKey(); }
    // Lengths must be non-zero multiples of 16. The output has exactly length bytes.
    bool Encipher(const void* data, std::size_t length, std::vector<BYTE>& out) const {
        return Run(true, data, length, out);
    }
    bool Decipher(const void* data, std::size_t length, std::vector<BYTE>& out) const {
        return Run(false, data, length, out);
    }

private:
    bool Run(bool encipher, const void* data, std::size_t length, std::vector<BYTE>& out) const;
    CAesCipher m_aes;
};

// Exit record (kind 2, or 5 after a disconnection while playing), 47 ints, sent plain.
struct ExitInfo {
    DWORD window = 0;  // 0 when start-up failed
    std::int32_t userId = 0;
    std::int32_t table = 0;
    std::int32_t chair = 0;
    std::int32_t requiredMajor = 0;
    std::int32_t lookerOn = 0;
    std::int32_t disconnectedWhilePlaying = 0;
    std::int32_t gameId = 0;
    std::int32_t requiredMinor = 0;
    std::int32_t roomId = 0;
};
// Fills the record and returns its kind.
DWORD BuildExitRecord(const ExitInfo& info, std::array<BYTE, kExitRecordSize>& record);

// Open-page record (kind 11); the address is cut to 255 bytes on a character boundary.
void BuildOpenPageRecord(DWORD window, std::int32_t userId, std::int32_t gameId, std::int32_t roomId,
                         std::int32_t flag, const char* address, std::array<BYTE, kOpenPageSize>& record);

// Player-left record (kind 6).
struct PlayerLeftRecord {
    DWORD hallWindow = 0;
    std::int32_t userId = 0;
    std::int32_t table = 0;
    std::int32_t chair = 0;
};
bool ReadPlayerLeft(const void* data, std::size_t length, PlayerLeftRecord& record);
// Whether the frame acts on it: only while active, for its own table, from the hall's window.
bool ShouldHandlePlayerLeft(const PlayerLeftRecord& record, bool frameActive, std::int32_t table, DWORD hallWindow);

// Sign answer (kind 14).
struct SignAnswer {
    std::int32_t userId = 0;
    std::string sign;  // at most 255 characters
    DWORD token = 0;
};
bool ReadSignAnswer(const void* data, std::size_t length, SignAnswer& answer);
