/*
 * Turns a server notification into one update of the table records: ApplyRecordNotification looks
 * the code up in a fixed table of member-function pointers and calls the match on the records with
 * the raw body and length.
 */
#include "framework/frame/RecordNotifications.h"

namespace {

typedef int (CTableRecords::*Update)(const void*, std::size_t);

struct Route {
    DWORD code;
    Update update;
};

const Route kRoutes[] = {
    {211028, &CTableRecords::SetChairsFromPlayerList}, {211700, &CTableRecords::SetChairsFromSeatList},
    {211910, &CTableRecords::UpdateChairNames},        {230000, &CTableRecords::SetPlayerAmount},
    {230001, &CTableRecords::SetPlayerAmountAt},       {230002, &CTableRecords::AddPlayerScore},
    {211430, &CTableRecords::SetPlayerClothing},       {211440, &CTableRecords::SetPlayerMember},
};

}  // namespace

bool ApplyRecordNotification(CTableRecords& records, DWORD code, const void* body, std::size_t length,
                             bool gameRunning, int& changed) {
    changed = 0;
    // Tested ahead of the lookup, since 211700 has a route that would otherwise run.
    if (code == 211700 && gameRunning) return false;
    for (const Route& route : kRoutes) {
        if (route.code == code) {
            changed = (records.*route.update)(body, length);
            return true;
        }
    }
    return false;
}
