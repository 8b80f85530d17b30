// CFacePickerWnd: the popup grid of emoticon faces of the chat pane. One flat icon button per
// face bitmap of the face folder ("<number>....bmp"), ten to a row, with the face's remark from
// "face.ini" [Remark] as tooltip; a click hides the grid and sends the face's number to the
// notify window (WM_FACE_CHOSEN).
#pragma once

#include <memory>

#include "platform/compat/WindowMessages.h"
#include "platform/mfc/CImageList.h"
#include "platform/mfc/CString.h"
#include "platform/mfc/CWnd.h"
#include "utility/ui/CIconButton.h"

class CFacePickerWnd : public CWnd {
public:
    static const int kMaxFaces = 256;
    static const int kCell = 24;
    static const int kColumns = 10;

    CFacePickerWnd();
    ~CFacePickerWnd() override;

    // The face folder, with its closing backslash; read once, when the window is created.
    void SetFolder(const char* folder) { m_folder = folder; }
    void SetNotifyWindow(HWND window) { m_notify = window; }
    // 240 wide, 24 a row of ten faces.
    void GetPickerSize(int& width, int& height) const;
    int GetFaceCount() const { return m_faceCount; }

    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

private:
    void LoadFaces();
    void AddFace(int index, int number, HBITMAP bitmap);
    void OnFaceCommand(UINT id);

    HWND m_notify = nullptr;
    CString m_folder;
    CImageList m_images;
    int m_faceCount = 0;
    std::unique_ptr<CIconButton[]> m_buttons;
};
