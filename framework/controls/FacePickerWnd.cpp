/*
 * Fills a grid of buttons from the numbered bitmaps of a folder and reports a click by the file's
 * number. WM_CREATE makes the image list and then scans the folder, so the folder must be set
 * before the window is created. The face count doubles as the next free cell and grows only once a
 * button exists. Clicks return as WM_COMMAND, whose control id is the file's number, not the cell
 * index.
 */
#include "framework/controls/FacePickerWnd.h"

#include <cstdlib>

CFacePickerWnd::CFacePickerWnd() : m_buttons(new CIconButton[kMaxFaces]) {}

CFacePickerWnd::~CFacePickerWnd() = default;

void CFacePickerWnd::GetPickerSize(int& width, int& height) const {
    width = kColumns * kCell;
    // Rounds up to whole rows: 11 faces give (11 + 9) / 10 = 2 rows, 48 high; 0 faces give 0.
    height = kCell * ((m_faceCount + kColumns - 1) / kColumns);
}

void CFacePickerWnd::LoadFaces() {
    WIN32_FIND_DATAA found;
    HANDLE search = ::FindFirstFileA(m_folder + "*.bmp", &found);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        // In a do-while, continue still evaluates the condition, so a skipped entry moves on to
        // the next file.
        if (found.dwFileAttributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) continue;
        const int number = std::atoi(found.cFileName);
        if (number <= 0) continue;
        HBITMAP bitmap = static_cast<HBITMAP>(
            ::LoadImageA(nullptr, m_folder + found.cFileName, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
        if (!bitmap) continue;
        AddFace(m_faceCount, number, bitmap);
    } while (m_faceCount < kMaxFaces && ::FindNextFileA(search, &found));
    ::FindClose(search);
}

void CFacePickerWnd::AddFace(int index, int number, HBITMAP bitmap) {
    char remark[254] = "";
    char key[16];
    wsprintfA(key, "%d", number);
    ::GetPrivateProfileStringA("Remark", key, "", remark, sizeof remark, m_folder + "face.ini");
    // The index the list gives, as a wider bitmap is cut into several pictures.
    const int picture = ImageList_AddMasked(m_images, bitmap, 0xFFFFFF);
    ::DeleteObject(bitmap);
    // The count has not grown, so the next bitmap takes this same cell and leaves no gap.
    if (picture < 0) return;
    CIconButton& button = m_buttons[static_cast<std::size_t>(index)];
    const RECT cell{(index % kColumns) * kCell, (index / kColumns) * kCell, (index % kColumns + 1) * kCell,
                    (index / kColumns + 1) * kCell};
    if (!button.Create("", WS_CHILD | WS_VISIBLE, cell, this, static_cast<UINT>(number))) return;
    button.SetIcons(ImageList_GetIcon(m_images, picture, ILD_NORMAL), nullptr);
    button.SetTooltipText(remark, TRUE);
    button.SetColor(2, 0xFFFFFF, FALSE);
    button.SetColor(0, 0xFFFFFF, FALSE);
    button.OffsetColor(0, -255);  // a face under the mouse stands on black
    ++m_faceCount;
}

void CFacePickerWnd::OnFaceCommand(UINT id) {
    ShowWindow(SW_HIDE);
    if (m_notify) ::SendMessageA(m_notify, WM_FACE_CHOSEN, id, 0);
}

BOOL CFacePickerWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    switch (message) {
    case WM_CREATE:
        if (Default() == -1) {
            *result = -1;
            return TRUE;
        }
        m_images.Create(20, 20, ILC_COLOR24 | ILC_MASK, 50, 1);
        LoadFaces();
        *result = 0;
        return TRUE;
    case WM_KILLFOCUS: {
        *result = Default();
        POINT cursor;
        ::GetCursorPos(&cursor);
        RECT window;
        GetWindowRect(&window);
        // Pressing one of the picker's own buttons also takes the focus; hiding then would remove
        // the grid before the click completes.
        if (!::PtInRect(&window, cursor)) ShowWindow(SW_HIDE);
        return TRUE;
    }
    case WM_ERASEBKGND: {
        RECT client;
        GetClientRect(&client);
        ::FillRect(reinterpret_cast<HDC>(wParam), &client, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
        *result = TRUE;
        return TRUE;
    }
    default:
        break;
    }
    if (CWnd::OnWndMsg(message, wParam, lParam, result)) return TRUE;
    // A face numbered above kMaxFaces has a button, but its click stops here.
    if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) >= 1 &&
        LOWORD(wParam) <= kMaxFaces) {
        OnFaceCommand(LOWORD(wParam));
        *result = 0;
        return TRUE;
    }
    return FALSE;
}
