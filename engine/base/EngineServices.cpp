/*
 * Keeps two process-wide service pointers, null until set; the setters store the pointer as given
 * and free nothing they replace.
 */
#include "engine/base/EngineServices.h"

namespace {
IResourceManager* g_resources = nullptr;
IEngineDrawing* g_drawing = nullptr;
}  // namespace

IResourceManager* GetEngineResourceManager() { return g_resources; }
void SetEngineResourceManager(IResourceManager* manager) { g_resources = manager; }
IEngineDrawing* GetEngineDrawing() { return g_drawing; }
void SetEngineDrawing(IEngineDrawing* drawing) { g_drawing = drawing; }
