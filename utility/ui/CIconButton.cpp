/*
 * Makes a button owner-drawn and keeps its hover, default and check state itself, as the
 * owner-draw style replaces the button's type. PreSubclassWindow reads the original type, OnWndMsg
 * and the click in OnChildNotify change the state and ask for a repaint, and the drawing comes
 * back as WM_DRAWITEM through OnChildNotify to DrawItem. DrawItem works out the pressed, focused
 * and disabled flags first, because the background, icon and caption steps read them. Held icons
 * belong to the button and are destroyed with it or when others are set.
 */
#include "utility/ui/CIconButton.h"

#include <string>

#include "utility/ui/IconButtonModel.h"

namespace {

// The icon's size, twice its hotspot; false when its information cannot be read.
bool IconSize(HICON icon, int& width, int& height) {
    ICONINFO info{};
    if (!::GetIconInfo(icon, &info)) return false;
    width = static_cast<int>(info.xHotspot) * 2;
    height = static_cast<int>(info.yHotspot) * 2;
    // GetIconInfo makes these bitmaps for the caller; undeleted they would pile up with every icon
    // set.
    if (info.hbmMask) ::DeleteObject(info.hbmMask);
    if (info.hbmColor) ::DeleteObject(info.hbmColor);
    return true;
}

}  // namespace

CIconButton::CIconButton() { ResetColors(); }

CIconButton::~CIconButton() { FreeIcons(); }

// Also runs when the system colours change, and then replaces colours given through SetColor and
// OffsetColor.
void CIconButton::ResetColors() {
    for (int i = 0; i < 6; i += 2) {
        m_colors[i] = ::GetSysColor(COLOR_BTNFACE);
        m_colors[i + 1] = ::GetSysColor(COLOR_BTNTEXT);
    }
}

void CIconButton::FreeIcons() {
    if (m_inIcon) ::DestroyIcon(m_inIcon);
    if (m_outIcon) ::DestroyIcon(m_outIcon);
    m_inIcon = m_outIcon = nullptr;
    m_inWidth = m_inHeight = m_outWidth = m_outHeight = 0;
}

void CIconButton::SetIconIds(UINT inId, UINT outId) {
    HINSTANCE module = ::GetModuleHandleA(nullptr);
    // Id 0 stands for no icon. The icons are loaded without LR_SHARED, so each handle is the
    // button's own to destroy.
    auto load = [module](UINT id) {
        return id ? static_cast<HICON>(::LoadImageA(module, MAKEINTRESOURCEA(id), IMAGE_ICON, 0, 0, 0)) : nullptr;
    };
    SetIcons(load(inId), load(outId));
}

int CIconButton::SetIcons(HICON in, HICON out) {
    // The held icons go first, so neither argument may be an icon the button already holds.
    FreeIcons();
    int result = 0;
    if (in && IconSize(in, m_inWidth, m_inHeight)) {
        m_inIcon = in;
        if (out && IconSize(out, m_outWidth, m_outHeight)) {
            m_outIcon = out;
        } else if (out) {
            result = 1;
        }
    } else if (in) {
        result = 1;
    }
    // On failure both handles are destroyed, even a readable one; the caller must use neither
    // after a 1.
    if (result) {
        if (in) ::DestroyIcon(in);
        if (out) ::DestroyIcon(out);
        m_inIcon = m_outIcon = nullptr;
        m_inWidth = m_inHeight = m_outWidth = m_outHeight = 0;
    }
    Repaint();
    return result;
}

int CIconButton::SetColor(int index, COLORREF color, BOOL repaint) {
    if (index < 0 || index > 5) return 3;
    m_colors[index] = color;
    if (repaint) Repaint();
    return 0;
}

int CIconButton::OffsetColor(int index, int offset, BOOL repaint) {
    if (index < 0 || index > 5) return 3;
    if (!ui::OffsetColorChannels(m_colors[index], offset)) return 5;
    if (repaint) Repaint();
    return 0;
}

void CIconButton::EnsureTooltip() {
    if (m_tooltip.m_hWnd || !m_hWnd) return;
    if (m_tooltip.Create(this)) {
        // Stays off until SetTooltipText gives it a text.
        m_tooltip.Activate(FALSE);
        m_tooltip.SendMessage(TTM_SETMAXTIPWIDTH, 0, 400);
    }
}

void CIconButton::SetTooltipText(const char* text, BOOL activate) {
    if (!text) return;
    EnsureTooltip();
    if (!m_tooltip.m_hWnd) return;
    // One tool with id 1 covers the client area as it is at the first call; later calls change
    // only its text and activation.
    if (m_tooltip.SendMessage(TTM_GETTOOLCOUNT) == 0) {
        RECT client;
        GetClientRect(&client);
        m_tooltip.AddTool(this, text, &client, 1);
    }
    m_tooltip.UpdateTipText(text, this, 1);
    m_tooltip.Activate(activate);
}

void CIconButton::PreSubclassWindow() {
    // The type must be read before owner draw overwrites it. Bit 0x2 is set in BS_CHECKBOX (2) and
    // BS_AUTOCHECKBOX (3), not in BS_PUSHBUTTON (0) or BS_DEFPUSHBUTTON (1).
    UINT type = GetStyle() & 0x1F;
    if (type & 0x2) m_checkMode = TRUE;
    if (type == BS_DEFPUSHBUTTON) m_default = TRUE;
    ModifyStyle(0x1F, BS_OWNERDRAW, SWP_FRAMECHANGED);
}

BOOL CIconButton::PreTranslateMessage(MSG* msg) {
    // Turns the second press of a fast double click into an ordinary press, so both clicks count.
    if (msg->message == WM_LBUTTONDBLCLK) msg->message = WM_LBUTTONDOWN;
    if (msg->message >= WM_MOUSEFIRST && msg->message <= WM_MOUSELAST) {
        EnsureTooltip();
        if (m_tooltip.m_hWnd) m_tooltip.RelayEvent(msg);
    }
    return CButton::PreTranslateMessage(msg);
}

void CIconButton::CancelHover() {
    if (!m_hovered) return;
    m_hovered = FALSE;
    Repaint();
}

void CIconButton::OnMouseMove() {
    POINT at;
    ::GetCursorPos(&at);
    const HWND under = ::WindowFromPoint(at);
    // A mouse button pressed elsewhere and dragged over this one does not light it up.
    if ((::GetKeyState(VK_LBUTTON) & 0x8000) && !m_hovered) return;
    if (under == m_hWnd) {
        if (!m_hovered) {
            m_hovered = TRUE;
            Repaint();
            // The leave notice is given once per request, so each new hover asks again.
            TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, m_hWnd, 0};
            ::TrackMouseEvent(&track);
        }
    } else {
        CancelHover();
    }
}

BOOL CIconButton::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    switch (message) {
    case WM_MOUSEMOVE:
        *result = Default();
        if (m_flat) OnMouseMove();
        return TRUE;
    case WM_MOUSELEAVE:
    case WM_KILLFOCUS:
    case WM_CANCELMODE:
        *result = Default();
        CancelHover();
        return TRUE;
    case WM_ACTIVATE:
        *result = Default();
        if (LOWORD(wParam) == WA_INACTIVE) CancelHover();
        return TRUE;
    case WM_ENABLE:
        *result = Default();
        if (!wParam) {
            CancelHover();
            // Only a button that had the focus hands it on (the system has taken it away by now,
            // so the focus is nowhere); a focus on another control stays where it is.
            HWND parent = ::GetParent(m_hWnd);
            const HWND focus = ::GetFocus();
            if (parent && (focus == m_hWnd || focus == nullptr)) {
                // The search can come back to this button when there is no other tab stop; the
                // parent then takes the focus.
                HWND next = ::GetNextDlgTabItem(parent, m_hWnd, FALSE);
                ::SetFocus(next && next != m_hWnd ? next : parent);
            }
        }
        return TRUE;
    // The style now says owner draw, so the dialog learns from m_default whether this is its
    // default button.
    case WM_GETDLGCODE:
        *result = Default() | (m_default ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
        return TRUE;
    case BM_GETCHECK:
        *result = m_checked;
        return TRUE;
    case BM_SETCHECK:
        m_checked = wParam == 1 || wParam == 2;
        Repaint();
        *result = 0;
        return TRUE;
    case BM_SETSTYLE: {
        // A type change is recorded but not passed on: BS_DEFPUSHBUTTON (1) sets m_default and
        // goes on as BS_OWNERDRAW, or the system would draw the button again.
        const UINT type = static_cast<UINT>(wParam) & 0x1F;
        if (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON) m_default = type == BS_DEFPUSHBUTTON;
        *result = DefWindowProc(message, (wParam & ~static_cast<WPARAM>(0x1F)) | BS_OWNERDRAW, lParam);
        return TRUE;
    }
    case WM_SYSCOLORCHANGE:
        *result = Default();
        ResetColors();
        Repaint();
        return TRUE;
    default:
        return CButton::OnWndMsg(message, wParam, lParam, result);
    }
}

BOOL CIconButton::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    switch (message) {
    case WM_DRAWITEM:
        DrawItem(reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        *result = TRUE;
        return TRUE;
    case WM_COMMAND:
        if (HIWORD(wParam) == BN_CLICKED) {
            SetFocus();
            // Toggled before the parent gets the click, so a BM_GETCHECK from its handler reads
            // the new state.
            if (m_checkMode) {
                m_checked = !m_checked;
                Repaint();
            }
        }
        return FALSE;  // the parent acts on the click
    case WM_CTLCOLORBTN:
        *result = reinterpret_cast<LRESULT>(::GetStockObject(NULL_BRUSH));
        return TRUE;
    default:
        return FALSE;
    }
}

void CIconButton::DrawItem(const DRAWITEMSTRUCT* item) {
    const HDC dc = item->hDC;
    m_pressed = m_checkMode ? ((item->itemState & ODS_SELECTED) || m_checked) : (item->itemState & ODS_SELECTED) != 0;
    m_focused = (item->itemState & ODS_FOCUS) != 0;
    m_disabled = (item->itemState & ODS_DISABLED) != 0;
    const int oldMode = ::SetBkMode(dc, TRANSPARENT);
    const RECT rect = item->rcItem;
    DrawBackground(dc, rect);
    if ((m_pressed || m_hovered) && m_drawBorder) DrawBorder(dc, rect);
    RECT text = rect;
    char caption[256] = "";
    if (item->hwndItem) ::GetWindowTextA(item->hwndItem, caption, sizeof caption);
    // Must be set before DrawIcon, which places the icon by it and leaves in text the room for the
    // caption.
    m_hasCaption = caption[0] != 0;
    if (m_inIcon) DrawIcon(dc, rect, text);
    if (m_hasCaption) DrawCaption(dc, rect, text, caption);
    ::SetBkMode(dc, oldMode);
}

void CIconButton::DrawBackground(HDC dc, const RECT& rect) {
    const int index = m_hovered || m_pressed ? 0 : m_focused ? 4 : 2;
    // With ETO_OPAQUE and no text, ExtTextOut fills the rectangle with the background colour.
    const COLORREF old = ::SetBkColor(dc, m_colors[index]);
    ::ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &rect, nullptr, 0, nullptr);
    ::SetBkColor(dc, old);
}

void CIconButton::DrawIcon(HDC dc, const RECT& item, RECT& text) {
    const ui::IconPlacement p = ui::PlaceIcon(item, m_inWidth, m_inHeight, m_hasCaption, m_pressed && !m_checkMode);
    text = p.text;
    // A push button shows the in icon while pressed or hovered; a check button goes by its check
    // alone, and hovering leaves its icon as it is.
    const bool useIn = (m_checkMode ? m_checked : m_pressed) || (!m_checkMode && m_hovered);
    const HICON icon = useIn || !m_outIcon ? m_inIcon : m_outIcon;
    const int w = icon == m_inIcon ? m_inWidth : m_outWidth;
    const int h = icon == m_inIcon ? m_inHeight : m_outHeight;
    ::DrawStateA(dc, nullptr, nullptr, reinterpret_cast<LPARAM>(icon), 0, p.icon.x, p.icon.y, w, h,
                 DST_ICON | (m_disabled ? DSS_DISABLED : DSS_NORMAL));
}

void CIconButton::DrawCaption(HDC dc, const RECT&, RECT& text, const char* caption) {
    if (m_pressed && !m_checkMode) ::OffsetRect(&text, 1, 1);
    RECT measured = text;
    ::DrawTextA(dc, caption, -1, &measured, DT_WORDBREAK | DT_CENTER | DT_CALCRECT);
    // DT_CALCRECT has only measured the caption. In a text area 100 wide, a caption 40 wide starts
    // (100 - 40) / 2 = 30 in.
    const int w = measured.right - measured.left, h = measured.bottom - measured.top;
    RECT centred{text.left + (text.right - text.left - w) / 2, text.top + (text.bottom - text.top - h) / 2, 0, 0};
    centred.right = centred.left + w;
    centred.bottom = centred.top + h;
    if (m_disabled) {
        // A light copy one pixel down and right, then the dark one over it, gives the engraved
        // look of a disabled caption.
        RECT shifted = centred;
        ::OffsetRect(&shifted, 1, 1);
        const COLORREF old = ::SetTextColor(dc, ::GetSysColor(COLOR_3DHILIGHT));
        ::DrawTextA(dc, caption, -1, &shifted, DT_WORDBREAK | DT_CENTER);
        ::SetTextColor(dc, ::GetSysColor(COLOR_3DSHADOW));
        ::DrawTextA(dc, caption, -1, &centred, DT_WORDBREAK | DT_CENTER);
        ::SetTextColor(dc, old);
        return;
    }
    const COLORREF old = ::SetTextColor(dc, m_colors[m_hovered || m_pressed ? 1 : 3]);
    ::DrawTextA(dc, caption, -1, &centred, DT_WORDBREAK | DT_CENTER);
    ::SetTextColor(dc, old);
}
