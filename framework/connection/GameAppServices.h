// What the connection's requests read from the application and tell it: the hall fields, the
// player records, the table data buffer, the activity links and the table view's idle timer.
// The application object derives from it; the one that exists is GetGameApp() of the connection.
#pragma once

#include <cstddef>

#include "framework/hall/PlayerRecord.h"
#include "platform/compat/compat.h"
#include "platform/mfc/CString.h"

class CGameAppServices {
public:
    CGameAppServices();
    virtual ~CGameAppServices();

    // The application's object (the one constructed last and not yet destroyed), or null.
    static CGameAppServices* GetCurrent();

    // Hall command-line fields and what the table header stores.
    virtual int GetGameId() const = 0;
    virtual int GetRoomId() const = 0;
    virtual int GetUserId() const = 0;
    virtual int GetTable() const = 0;
    virtual int GetChair() const = 0;
    virtual int GetLookerOnFlag() const = 0;
    virtual CString GetTitleText() const = 0;
    virtual BOOL IsRoomTypeBit1() const = 0;
    virtual BOOL IsRoomTypeBit6() const = 0;
    virtual BOOL IsRoomTypeBit7() const = 0;
    virtual int GetEnterRecordValue() const = 0;
    virtual int GetMajorVersion() const = 0;
    virtual int GetMinorVersion() const = 0;
    virtual int GetEnterValue() = 0;
    virtual int CanOfferSafeBox() = 0;
    // Replaces the room options word (the server's answer to the leave query).
    virtual void SetRoomOptions(DWORD options) = 0;

    // Player records: the record of a user (chairs, then lookers-on), or null.
    virtual const PlayerRecord* FindPlayerRecord(int userId) const = 0;
    virtual const PlayerRecord* GetChairRecord(int chair) const = 0;  // null outside the chairs
    virtual int GetPlayerChair(int userId) const = 0;  // -1 when unknown
    virtual CString GetPlayerName(int userId) const = 0;

    // The game's buffer for its private table data (null when it has none) and its size.
    virtual BYTE* GetTableDataBuffer() = 0;
    virtual std::size_t GetTableDataBufferSize() = 0;
    virtual void SetResumingFlag(int resuming) = 0;
    // Enter-game answer 200510.
    virtual void SetTableState(const BYTE* body, int length) = 0;

    // Replies 210090 and 210091: too little or too much silver for the room.
    virtual void AskTakeSilver(const BYTE* record, int length) = 0;
    virtual void AskDepositSilver(const BYTE* record, int length) = 0;

    // A line of chat markup for the chat pane; 0 without one.
    virtual int AppendChatText(const char* text) = 0;

    // The activity configuration.
    virtual void SetActivitiesEnabled(int enabled) = 0;
    virtual void AddEnabledActivity(int index) = 0;
    virtual void SetActivityLink(int index, int width, int height, const CString& address) = 0;

    // The table view's idle kick, through the main frame; nothing without a table view.
    virtual void InitIdleTimeout() = 0;
    virtual void StopIdleTimer() = 0;
};
