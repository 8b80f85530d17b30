// The program's entry and its one application object.
#include <windows.h>

#include "game/app/LongCardApp.h"

namespace {
CLongCardApp theApp;
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int cmdShow) { return AfxWinMain(instance, cmdShow); }
