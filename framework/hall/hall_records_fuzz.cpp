// Hall and server records from outside: the hand-over, a new looker-on and every update.
#include <cstddef>
#include <cstdint>

#include "framework/hall/HallRecords.h"
#include "framework/hall/TableRecords.h"

// Runs the same arbitrary bytes through the table's record readers, one after another. The calls
// share one table object, so each works on whatever state the earlier ones left. The seat gets a
// fixed user and chair before the input is read.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CTableRecords t;
    t.Seat().userId = 5001;
    t.Seat().chair = 1;
    t.OnEnterTableData(data, size);
    t.AddLookerOn(data, size);
    BYTE tableData[64];
    t.SetChairsFromPlayerList(data, size);
    t.SetChairsFromSeatList(data, size);
    t.SetTableState(data, size, tableData, sizeof tableData);
    t.UpdateChairNames(data, size);
    t.SetPlayerAmount(data, size);
    t.SetPlayerAmountAt(data, size);
    t.AddPlayerScore(data, size);
    t.SetPlayerClothing(data, size);
    t.SetPlayerMember(data, size);
    // Takes no input bytes; it searches whatever the calls above left in the table.
    t.FindAdjacentRoom(1, false);
    PlayerLeftRecord left;
    ReadPlayerLeft(data, size, left);
    SignAnswer answer;
    ReadSignAnswer(data, size, answer);
    return 0;
}
