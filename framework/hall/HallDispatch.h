// What the main frame does with each record the hall sends it, once the record was taken
// (sender, length and cipher checked).
#pragma once

#include <cstddef>
#include <vector>

#include "framework/hall/HallRecords.h"
#include "framework/hall/TableRecords.h"

// The frame's side of the hall records.
class IHallRecordHandler {
public:
    virtual ~IHallRecordHandler() = default;
    virtual bool IsFrameActive() = 0;
    // Kind 1 stored and the user's own record matched: post 0x8615.
    virtual void OnTableHandedOver() = 0;
    // Kind 4 stored: the player list and the chat pane learn of the new looker-on.
    virtual void OnLookerOnEntered(const PlayerRecord& record) = 0;
    // Kind 6 for this table from the hall: a seated user sends 201120 for the leaving player
    // (sendLeave), then the table view ends its session and the frame reacts.
    virtual void OnPlayerLeft(const PlayerLeftRecord& record, bool sendLeave) = 0;
    // Kind 7, handed to the game's frame unchanged (message 0x8679).
    virtual void OnGameRecord(const BYTE* data, std::size_t length) = 0;
    // Kind 13.
    virtual void OnHallRecord13(const BYTE* data, std::size_t length) = 0;
};

// Handles one deciphered record; false (and the reason in problem) when it changed nothing.
bool HandleHallRecord(DWORD kind, const std::vector<BYTE>& data, CTableRecords& records, DWORD hallWindow,
                      IHallRecordHandler& handler, std::string& problem);
