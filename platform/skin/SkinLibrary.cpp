/*
 * Keeps one process-wide skin and paints dialog backgrounds from it. Pictures and the dialog brush
 * are made on first use and cached, so a change of skin has to pass through FreePictures or the
 * old ones would stay in use. Dialogs join by being subclassed with DialogProc and leave on
 * request or when they are destroyed.
 */
#include "platform/skin/SkinLibrary.h"

#include <commctrl.h>

#include <map>
#include <set>

#include "platform/skin/SkinFile.h"

namespace {

const COLORREF kDefaultColor = RGB(128, 128, 128);
const UINT_PTR kSubclassId = 0x534B;

struct SkinState {
    CSkinFile file;
    // A null entry records a name that gave no picture, so it is not looked up again under the
    // same skin.
    std::map<std::string, HBITMAP> bitmaps;
    std::set<HWND> dialogs;
    HWND frame = nullptr;
    HBRUSH dialogBrush = nullptr;
};

SkinState& State() {
    static SkinState state;
    return state;
}

void FreePictures() {
    SkinState& s = State();
    for (auto& entry : s.bitmaps)
        if (entry.second) DeleteObject(entry.second);
    s.bitmaps.clear();
    if (s.dialogBrush) DeleteObject(s.dialogBrush);
    s.dialogBrush = nullptr;
}

HBRUSH DialogBrush() {
    SkinState& s = State();
    if (!s.dialogBrush) {
        HBITMAP picture = skinppGetBitmapRes("DialogBK");
        // A pattern brush keeps its own copy of the picture, so brush and bitmap can be deleted in
        // either order.
        s.dialogBrush = picture ? CreatePatternBrush(picture)
                                : CreateSolidBrush(s.file.DialogColor(GetSysColor(COLOR_BTNFACE)));
    }
    return s.dialogBrush;
}

void Repaint(HWND window) {
    if (IsWindow(window)) RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
}

LRESULT CALLBACK DialogProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) {
    switch (msg) {
    case WM_ERASEBKGND: {
        RECT rc;
        GetClientRect(hwnd, &rc);
        FillRect(reinterpret_cast<HDC>(wParam), &rc, DialogBrush());
        // The dialog's own handler draws over the skin (separator lines and the like).
        DefSubclassProc(hwnd, msg, wParam, lParam);
        return TRUE;
    }
    case WM_CTLCOLORDLG:
        // The brush stays the library's; the receiver must not delete it.
        return reinterpret_cast<LRESULT>(DialogBrush());
    case WM_NCDESTROY:
        RemoveWindowSubclass(hwnd, DialogProc, kSubclassId);
        // Forgets the handle while the window is going away, so later repaints do not reach a
        // window that reuses it.
        State().dialogs.erase(hwnd);
        break;
    }
    return DefSubclassProc(hwnd, msg, wParam, lParam);
}

}  // namespace

int SkinLoad(const char* skinFile, int) {
    FreePictures();
    return State().file.Open(skinFile ? skinFile : "") ? 1 : 0;
}

void SkinRemove() {
    FreePictures();
    // Closed before the repaint, so the rebuilt brush finds no skin colour and takes the system's.
    State().file.Close();
    for (HWND dialog : State().dialogs) Repaint(dialog);
}

int SkinSwitch(const char* skinFile, int) {
    // Opened in a separate object, because a failed Open would empty the current skin.
    CSkinFile next;
    if (!next.Open(skinFile ? skinFile : "")) return 0;
    FreePictures();
    SkinState& s = State();
    s.file = next;
    Repaint(s.frame);
    for (HWND dialog : s.dialogs) Repaint(dialog);
    return 1;
}

int SkinWindow(HWND frame, int) {
    if (!IsWindow(frame)) return 0;
    State().frame = frame;
    return 1;
}

COLORREF SkinColor(int index) { return State().file.Color(index, kDefaultColor); }

int SkinHideNotice(HWND) { return 0; }

int skinppSetDialogEraseBkgnd(HWND dialog, BOOL on) {
    if (!IsWindow(dialog)) return 0;
    SkinState& s = State();
    if (!on) {
        // Only a dialog that was added is unsubclassed; turning off one that was not still
        // succeeds.
        if (s.dialogs.erase(dialog)) RemoveWindowSubclass(dialog, DialogProc, kSubclassId);
        return 1;
    }
    // Repeating this for the same dialog keeps a single subclass, since procedure and id are the
    // same.
    if (!SetWindowSubclass(dialog, DialogProc, kSubclassId, 0)) return 0;
    s.dialogs.insert(dialog);
    return 1;
}

HBITMAP skinppGetBitmapRes(const char* name) {
    SkinState& s = State();
    if (!name || !s.file.IsOpen()) return nullptr;
    const auto found = s.bitmaps.find(name);
    if (found != s.bitmaps.end()) return found->second;
    const std::string path = s.file.BitmapPath(name);
    HBITMAP picture = path.empty() ? nullptr
                                   : static_cast<HBITMAP>(LoadImageA(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0,
                                                                     LR_LOADFROMFILE | LR_CREATEDIBSECTION));
    s.bitmaps[name] = picture;
    return picture;
}

std::string SkinCurrentFile() { return State().file.Path(); }
