/*
 * Routes one deciphered hall record by its kind: table and looker-on records are stored in
 * CTableRecords first and then announced to the handler, a player-left record is parsed and
 * matched against the table and hall window, and two further kinds go to the handler as raw bytes.
 * A refusal returns false with its reason in problem and calls no announcing method.
 */
#include "framework/hall/HallDispatch.h"

bool HandleHallRecord(DWORD kind, const std::vector<BYTE>& data, CTableRecords& records, DWORD hallWindow,
                      IHallRecordHandler& handler, std::string& problem) {
    problem.clear();
    switch (kind) {
    case HALL_KIND_TABLE: {
        const HandOverResult r = records.OnEnterTableData(data.data(), data.size());
        problem = r.problem;
        if (!r.matched) {
            // Fills in only where OnEnterTableData gave no reason of its own.
            if (problem.empty()) problem = "the user's own record does not match the command line";
            return false;
        }
        handler.OnTableHandedOver();
        return true;
    }
    case HALL_KIND_LOOKER_ON: {
        const int slot = records.AddLookerOn(data.data(), data.size());
        if (slot < 0) {
            problem = "looker-on record refused or no free record";
            return false;
        }
        handler.OnLookerOnEntered(records.FurtherRecord(slot));
        return true;
    }
    case HALL_KIND_PLAYER_LEFT: {
        PlayerLeftRecord left;
        if (!ReadPlayerLeft(data.data(), data.size(), left)) {
            problem = "player-left record too short";
            return false;
        }
        if (!ShouldHandlePlayerLeft(left, handler.IsFrameActive(), records.Seat().table, hallWindow)) {
            problem = "player-left record for another table or window, or the frame is not active";
            return false;
        }
        // lookerOn 0 means a seated user, so sendLeave is true; for a looker-on it is false.
        handler.OnPlayerLeft(left, records.Seat().lookerOn == 0);
        return true;
    }
    case HALL_KIND_FOR_GAME:
        handler.OnGameRecord(data.data(), data.size());
        return true;
    case HALL_KIND_FRAME_HOOK:
        handler.OnHallRecord13(data.data(), data.size());
        return true;
    default:
        problem = "kind not handled by the frame";
        return false;
    }
}
