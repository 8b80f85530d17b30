// The skin library built into the program: it keeps the chosen skin file, gives the skin's
// colours and pictures by name, and paints the background of the dialogs handed to it.
// The framework passes 1 as the flags of the load, switch and window calls. User-interface
// thread only.
#pragma once

#include <windows.h>

#include <string>

// Takes the skin file (an existing "skin.ini"); 1 when taken, 0 otherwise (no skin then).
int SkinLoad(const char* skinFile, int flags);
// Forgets the skin: frees its pictures and brushes; skinned dialogs paint the system colour.
void SkinRemove();
// Replaces the skin and repaints the skinned frame and dialogs; 1 when the new file was taken
// (otherwise the current skin stays).
int SkinSwitch(const char* skinFile, int flags);
// Remembers the main frame, so that a skin switch repaints it; 1 for a window.
int SkinWindow(HWND frame, int flags);
// The skin's colour number index ([SkinColors] Color<index>); grey when the skin has none.
COLORREF SkinColor(int index);
// The library paints no notices on panes, so hiding one has nothing to do; 0.
int SkinHideNotice(HWND pane);

// on != 0: the dialog's background is painted in the skin ([BitmapResource] DialogBK tiled,
// else [SkinColors] Dialog, else the system's dialog colour) before the dialog's own erase
// handler runs; on == 0 undoes it. 1 on success.
int skinppSetDialogEraseBkgnd(HWND dialog, BOOL on);
// The skin's picture of that name ([BitmapResource] name), loaded once and owned by the library
// until the skin is removed or switched; null when the skin names none or it cannot be loaded.
HBITMAP skinppGetBitmapRes(const char* name);

// The skin file in use, empty without a skin.
std::string SkinCurrentFile();
