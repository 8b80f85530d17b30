// The registry of records in flight between the client's own threads. A thread that posts a
// received message (an origin and a record on the heap) registers the pair first; whoever
// takes the posted message accepts it only when the pair is found here, so a message forged
// by another process is never taken for one of ours.
#pragma once

#include <cstdint>

#include "utility/net/PacketRecord.h"

// Registers a pair before it is posted (wParam = origin, lParam = record).
void RegisterPostedRecords(MessageOrigin* origin, PacketRecord* record);
// Takes a pair off the registry: true and the two records (the taker owns them, body
// included) when it was registered; false and nothing otherwise.
bool TakePostedRecords(std::uintptr_t wParam, std::intptr_t lParam, MessageOrigin** origin, PacketRecord** record);
// Whether the pair is registered (to forward it unchanged).
bool IsPostedRecords(std::uintptr_t wParam, std::intptr_t lParam);
// Takes the pair off the registry (when there) and frees it: a post that failed.
void DiscardPostedRecords(MessageOrigin* origin, PacketRecord* record);
