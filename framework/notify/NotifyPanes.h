// What the notification handler calls on the main frame's three panes. Each pane implements
// the calls it acts on; the others do nothing. A notification body is passed with its length,
// and belongs to the caller: a pane copies what it keeps.
#pragma once

#include <cstddef>

#include "framework/hall/PlayerRecord.h"
#include "platform/compat/compat.h"

// A view of one body: copying it copies just the pointer and the length, so a copy is no way to
// keep the bytes. The default is a null pointer with length 0, so readers must test an offset
// against length before they touch data.
struct NotifyBody {
    const BYTE* data = nullptr;
    std::size_t length = 0;
};

// The calls have empty bodies instead of being pure, so a pane overrides the ones it shows. A
// method whose signature differs from the one here overrides nothing, and the empty version runs;
// mark overrides with the override keyword so the compiler catches it.
class IChatPaneNotices {
public:
    virtual ~IChatPaneNotices() = default;
    virtual void ShowChatLine(const NotifyBody&) {}
    virtual void ShowWhisper(const NotifyBody&) {}
    virtual void ShowCallNotice(const NotifyBody&) {}
    virtual void ShowLookerOnLeft(const NotifyBody&) {}
    virtual void ShowSilverNotice(const NotifyBody&) {}
    // chatlines::MovedToTable takes the table from the records and not from this body, so the
    // records must hold the new seat before that line is built.
    virtual void ShowMovedToTable(const NotifyBody&) {}
    virtual void ShowScoreAmulet(const NotifyBody&) {}
    virtual void OnNotification211910() {}
    virtual void ShowRechargeNotice(const NotifyBody&) {}
    virtual void ShowGameResult(const NotifyBody&) {}
    virtual void ShowClothingChanged(const NotifyBody&) {}
    virtual void ShowMembershipChanged(const NotifyBody&) {}
    // The A and B notices stay separate calls because their bodies differ: the text stands at
    // offset 40 in A and 24 in B, and the ints come in another order.
    virtual void ShowLotteryStatusA(const NotifyBody&) {}
    virtual void ShowLotteryStatusB(const NotifyBody&) {}
    virtual void ShowLotteryDraw(const NotifyBody&) {}
    virtual void ShowLotteryBroadcast(const NotifyBody&) {}
    virtual void AppendSystemLine(const NotifyBody&) {}
    virtual void ShowPlayerSeated(const PlayerRecord&) {}
    virtual void ShowPlayerLeftTable(const PlayerRecord&) {}
    virtual void ShowRandomTableAssigned() {}
    // The game's notice (markup with links), downloaded by the frame.
    virtual void AppendLongText(const char*) {}
};

class IPlayerListNotices {
public:
    virtual ~IPlayerListNotices() = default;
    virtual void UpdateScoreRows(const NotifyBody&) {}
    virtual void RemovePlayer(const PlayerRecord&) {}
    virtual void UpdateSilverCell(const NotifyBody&) {}
    virtual void ReloadChairRowsFor(const NotifyBody&) {}
    virtual void UpdateRechargeCell(const NotifyBody&) {}
    virtual void UpdateChairCells(const NotifyBody&) {}
    virtual void UpdateResultScoreCell(const NotifyBody&) {}
    virtual void OnClothingChanged(const NotifyBody&) {}
    virtual void OnMembershipChanged(const NotifyBody&) {}
    virtual void OnLotteryStatusA(const NotifyBody&) {}
    virtual void OnLotteryStatusB(const NotifyBody&) {}
    virtual void OnLotteryDraw(const NotifyBody&) {}
    virtual void OnLotteryBroadcast(const NotifyBody&) {}
    virtual void OnSystemText(const NotifyBody&) {}
    virtual void AddPlayerRecord(const PlayerRecord&) {}
    virtual void DeletePlayerRow(const PlayerRecord&) {}
    virtual void ReloadChairRows() {}
};

// Several calls have the same name and signature here and in IPlayerListNotices, OnClothingChanged
// for one. A class deriving from both would answer both with a single override.
class ITableViewNotices {
public:
    virtual ~ITableViewNotices() = default;
    virtual void OnSessionEnd() {}
    virtual void OnSilverNotice(const NotifyBody&) {}
    virtual void OnMovedToTable(const NotifyBody&) {}
    virtual void OnScoreAmulet(const NotifyBody&) {}
    virtual void OnNotification211910() {}
    virtual void OnNotification211920(const NotifyBody&) {}
    virtual void OnClothingChanged(const NotifyBody&) {}
    virtual void OnMembershipChanged(const NotifyBody&) {}
    virtual void OnLotteryStatusA(const NotifyBody&) {}
    virtual void OnLotteryStatusB(const NotifyBody&) {}
    virtual void OnLotteryDraw(const NotifyBody&) {}
    virtual void OnLotteryBroadcast(const NotifyBody&) {}
    virtual void OnSystemText(const NotifyBody&) {}
    virtual void OnPlayerSeated(const PlayerRecord&) {}
    virtual void OnPlayerLeftTable(const PlayerRecord&) {}
    virtual void OnRandomTableAssigned() {}
};
