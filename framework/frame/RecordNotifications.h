// The server's notifications that update the table records, by code. The notification handler
// takes these over (with the panes' updates) once it exists.
#pragma once

#include <cstddef>

#include "framework/hall/TableRecords.h"
#include "platform/compat/compat.h"

// Runs the record update of the notification. False when the code drives no record update, or
// when it is a seat list while a game runs at the table (ignored then). `changed` is the
// update's result: 1 when the records changed.
bool ApplyRecordNotification(CTableRecords& records, DWORD code, const void* body, std::size_t length,
                             bool gameRunning, int& changed);
