/*
 * Keeps a global pointer to the newest application object.
 */
#include "framework/connection/GameAppServices.h"

namespace {
CGameAppServices* g_current = nullptr;
}

CGameAppServices::CGameAppServices() { g_current = this; }

CGameAppServices::~CGameAppServices() {
    // Destroying an older object leaves the newer one registered.
    if (g_current == this) {
        g_current = nullptr;
    }
}

CGameAppServices* CGameAppServices::GetCurrent() { return g_current; }
