// The entry window of a prize (Windows): a layered popup that shows the PNG picture of resource
// 300 with per-pixel alpha, and over it the entry dialog (its magenta pixels transparent) with
// the phone number and two further details, whose submit goes to the exchange panel.
#pragma once

#include <windows.h>

#include "game/scene/ExchangeActivity.h"
#include "platform/image/ImageDecoder.h"
#include "platform/mfc/CButton.h"
#include "platform/mfc/CDialog.h"
#include "platform/mfc/CEdit.h"

enum : UINT {
    IDD_TICKET_POPUP = 299,
    IDD_TICKET_ENTRY = 287,
    IDR_TICKET_PICTURE = 300,  // type "PNG"
    IDC_TICKET_SUBMIT = 1117,
    IDC_TICKET_PHONE = 1118,
    IDC_TICKET_SECOND = 1119,
    IDC_TICKET_THIRD = 1120,
    IDC_TICKET_CLOSE = 1121,
};

// An edit with its own font and colours (the parent reflects WM_CTLCOLOREDIT to it).
class CTicketEdit : public CEdit {
public:
    CTicketEdit();
    ~CTicketEdit() override;
    void SetFont(const LOGFONTA& font);
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

private:
    COLORREF m_textColour;
    COLORREF m_backColour;
    HFONT m_font = nullptr;
    HBRUSH m_backBrush;
};

class CLayeredPopupDlg;

class CTicketEntryDlg : public CDialog {
public:
    CTicketEntryDlg(CLayeredPopupDlg& popup, const ExchangeServices& services, TicketSubmit submit);

    // Kept only for an index of 0 to 18.
    void SetPrize(int index);
    int GetPrize() const { return m_prizeIndex; }

    BOOL OnInitDialog() override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    // Enter submits nothing and Escape closes the whole window, as its close button does.
    void OnOK() override {}
    void OnCancel() override;

private:
    void OnSubmit();
    void Layout(int cx, int cy);
    void Paint();
    std::string EditText(const CTicketEdit& edit) const;

    CLayeredPopupDlg& m_popup;
    ExchangeServices m_services;
    TicketSubmit m_submit;
    CTicketEdit m_phoneEdit, m_secondEdit, m_thirdEdit;
    CButton m_submitButton, m_closeButton;
    int m_prizeIndex = -1;
    DecodedImage m_background;
};

class CLayeredPopupDlg : public CDialog, public IExchangeEntryPopup {
public:
    CLayeredPopupDlg(const ExchangeServices& services, TicketSubmit submit);
    ~CLayeredPopupDlg() override;

    // IExchangeEntryPopup.
    void SetPrize(int index) override { m_entryDialog.SetPrize(index); }
    void Open() override;
    bool IsShown() const override;

    BOOL OnInitDialog() override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    void OnCancel() override { Close(); }
    // Ends and destroys the window, and the entry dialog with it.
    void Close();

    CTicketEntryDlg& EntryDialog() { return m_entryDialog; }
    int ImageWidth() const { return static_cast<int>(m_imageWidth); }
    int ImageHeight() const { return static_cast<int>(m_imageHeight); }

private:
    using UpdateLayeredWindowFn = BOOL(WINAPI*)(HWND, HDC, POINT*, SIZE*, HDC, POINT*, COLORREF, BLENDFUNCTION*,
                                                DWORD);
    bool LoadPicture();
    void Paint();

    ExchangeServices m_services;
    UpdateLayeredWindowFn m_updateLayeredWindow = nullptr;
    CTicketEntryDlg m_entryDialog;
    BLENDFUNCTION m_blend{AC_SRC_OVER, 0, 254, 1};
    void* m_image = nullptr;  // the GDI+ image
    UINT m_imageWidth = 0, m_imageHeight = 0;
    HMODULE m_user32 = nullptr;
    ULONG_PTR m_gdiplus = 0;
};
