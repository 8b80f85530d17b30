// CIconButton: a flat owner-drawn push button with an icon and an optional caption on a
// background whose colour follows its state; it lights up while the mouse is over it, shows a
// tooltip, and works as a check button when the control it is attached to is a check box.
// Attach it to an existing button (SubclassDlgItem, or Create): it makes the button owner-drawn.
//
// State colours: 0 background hovered or pressed, 1 caption hovered or pressed, 2 background,
// 3 caption, 4 background focused, 5 caption focused (stored only).
#pragma once

#include "platform/mfc/CButton.h"
#include "platform/mfc/CToolTipCtrl.h"

class CIconButton : public CButton {
public:
    CIconButton();
    ~CIconButton() override;

    // Loads the icons from the program's resources at their default size.
    void SetIconIds(UINT inId, UINT outId);
    // Takes the icons over (out may be null: the in icon is shown in every state); 1, holding no
    // icon, when an icon's information cannot be read; else 0.
    int SetIcons(HICON in, HICON out);
    // 3 for an index above 5.
    int SetColor(int index, COLORREF color, BOOL repaint = TRUE);
    // 3 for an index above 5, 5 for an offset outside -255..255.
    int OffsetColor(int index, int offset, BOOL repaint = TRUE);
    COLORREF GetColor(int index) const { return index >= 0 && index < 6 ? m_colors[index] : 0; }
    void SetTooltipText(const char* text, BOOL activate = TRUE);

    BOOL IsHovered() const { return m_hovered; }
    BOOL IsCheckMode() const { return m_checkMode; }
    BOOL IsDefaultButton() const { return m_default; }

    // The owner drawing (also callable on any DC for a given state).
    virtual void DrawItem(const DRAWITEMSTRUCT* item);
    virtual void DrawBackground(HDC dc, const RECT& rect);
    virtual int DrawBorder(HDC, const RECT&) { return 0; }
    virtual void DrawIcon(HDC dc, const RECT& item, RECT& text);
    virtual void DrawBitmap(HDC, const RECT&, RECT&) {}
    virtual void DrawCaption(HDC dc, const RECT& item, RECT& text, const char* caption);

    void PreSubclassWindow() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

private:
    void FreeIcons();
    void CancelHover();
    void ResetColors();
    void Repaint() const {
        if (m_hWnd) Invalidate();
    }
    void OnMouseMove();
    void EnsureTooltip();

    BOOL m_flat = TRUE;
    BOOL m_hovered = FALSE;
    BOOL m_pressed = FALSE;
    BOOL m_focused = FALSE;
    BOOL m_disabled = FALSE;
    BOOL m_default = FALSE;
    BOOL m_checkMode = FALSE;
    BOOL m_checked = FALSE;
    BOOL m_drawBorder = TRUE;
    bool m_hasCaption = false;  // of the item being drawn
    COLORREF m_colors[6] = {};
    CToolTipCtrl m_tooltip;
    HICON m_inIcon = nullptr;
    int m_inWidth = 0, m_inHeight = 0;
    HICON m_outIcon = nullptr;
    int m_outWidth = 0, m_outHeight = 0;
};
