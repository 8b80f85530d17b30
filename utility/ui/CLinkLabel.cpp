/*
 * Turns a static control into a link-like label. Attaching to a window sets up the notify style,
 * font, cursor and tooltip; after that, mouse moves switch the hover state and force a repaint.
 * The repaint asks for colours through the reflected WM_CTLCOLORSTATIC, where TextColor picks one
 * from the current state. The mouse is captured while hovering, because a plain window gets no
 * moves from outside itself and would not notice the pointer leaving.
 */
#include "utility/ui/CLinkLabel.h"

CLinkLabel::CLinkLabel() : m_hoverColor(::GetSysColor(COLOR_HIGHLIGHT)) {}

void CLinkLabel::SetColors(COLORREF link, COLORREF visited, COLORREF hover) {
    m_linkColor = link;
    m_visitedColor = visited;
    // -1 becomes 0xFFFFFFFF, which no RGB value equals because RGB leaves the top byte 0.
    m_hoverColor = hover == static_cast<COLORREF>(-1) ? ::GetSysColor(COLOR_HIGHLIGHT) : hover;
    if (m_hWnd) {
        Invalidate();
    }
}

COLORREF CLinkLabel::TextColor() const {
    if (m_hovering) {
        return m_hoverColor;
    }
    return m_visited ? m_visitedColor : m_linkColor;
}

void CLinkLabel::MakeFont() {
    LOGFONTA lf{};
    HFONT current = GetFont();
    ::GetObjectA(current ? static_cast<HGDIOBJ>(current) : ::GetStockObject(DEFAULT_GUI_FONT), sizeof lf, &lf);
    // The rest of the font stays as the control had it.
    lf.lfUnderline = m_underline ? 1 : 0;
    CFont font;
    font.CreateFontIndirect(&lf);
    SetFont(font, FALSE);
    m_font.Attach(font.Detach());  // the old font is deleted only after the control has let it go
}

void CLinkLabel::SetUnderline(BOOL underline, BOOL repaint) {
    // Kept even without a window; PreSubclassWindow builds the font from it later.
    m_underline = underline;
    if (m_hWnd) {
        MakeFont();
        if (repaint) {
            Invalidate();
        }
    }
}

HCURSOR CLinkLabel::LoadHandCursor() {
    char path[MAX_PATH] = "";
    UINT n = ::GetWindowsDirectoryA(path, MAX_PATH);
    HCURSOR cursor = nullptr;
    // The name with its backslash has 13 characters and needs a terminator: "C:\Windows" gives 10
    // + 14 = 24, which fits.
    if (n > 0 && n + 14 < MAX_PATH) {
        lstrcatA(path, "\\winhlp32.exe");
        if (HMODULE module = ::LoadLibraryExA(path, nullptr, LOAD_LIBRARY_AS_DATAFILE)) {
            if (HCURSOR found = ::LoadCursorA(module, MAKEINTRESOURCEA(106))) {
                // The found cursor belongs to the module freed below, so a copy is kept.
                cursor = static_cast<HCURSOR>(::CopyImage(found, IMAGE_CURSOR, 0, 0, 0));
            }
            ::FreeLibrary(module);
        }
    }
    return cursor ? cursor : ::LoadCursorA(nullptr, IDC_HAND);
}

void CLinkLabel::PreSubclassWindow() {
    // Without SS_NOTIFY a static control is transparent to the mouse and reports no clicks.
    ModifyStyle(0, SS_NOTIFY);
    if (m_linkText.IsEmpty()) {
        int length = GetWindowTextLength();
        std::string text(static_cast<size_t>(length) + 1, '\0');
        GetWindowText(&text[0], length + 1);
        m_linkText = text.c_str();
    }
    MakeFont();
    if (!m_cursor) {
        m_cursor = LoadHandCursor();
    }
    if (m_tooltip.Create(this)) {
        RECT client;
        GetClientRect(&client);
        m_tooltip.AddTool(this, m_linkText, &client, 1);
    }
}

BOOL CLinkLabel::PreTranslateMessage(MSG* msg) {
    // The tooltip window does not see the label's mouse messages by itself.
    if (m_tooltip.m_hWnd && msg->message >= WM_MOUSEFIRST && msg->message <= WM_MOUSELAST) {
        m_tooltip.RelayEvent(msg);
    }
    return CStatic::PreTranslateMessage(msg);
}

BOOL CLinkLabel::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (message != WM_CTLCOLORSTATIC) {
        return CStatic::OnChildNotify(message, wParam, lParam, result);
    }
    HDC dc = reinterpret_cast<HDC>(wParam);
    ::SetTextColor(dc, TextColor());
    ::SetBkMode(dc, TRANSPARENT);
    *result = reinterpret_cast<LRESULT>(::GetStockObject(HOLLOW_BRUSH));
    return TRUE;
}

BOOL CLinkLabel::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    switch (message) {
    case WM_SETCURSOR:
        if (m_cursor) {
            ::SetCursor(m_cursor);
            *result = TRUE;
        } else {
            *result = FALSE;
        }
        return TRUE;
    case WM_MOUSEMOVE: {
        *result = Default();
        // Under capture the coordinates can be negative: one pixel left of the label arrives as
        // 65535 and must be read as -1.
        POINT point{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        RECT client;
        GetClientRect(&client);
        if (!m_hovering) {
            // Set before the redraw, which paints at once and reads it.
            m_hovering = TRUE;
            RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
            SetCapture();
        } else if (!::PtInRect(&client, point)) {
            // Cleared before the release, which sends WM_CAPTURECHANGED at once and would
            // otherwise cause a second redraw there.
            m_hovering = FALSE;
            ::ReleaseCapture();
            RedrawWindow();
        }
        return TRUE;
    }
    case WM_CAPTURECHANGED:
        // Capture taken away while hovered (a menu, another window): the mouse is no longer followed.
        if (m_hovering && reinterpret_cast<HWND>(lParam) != m_hWnd) {
            m_hovering = FALSE;
            RedrawWindow();
        }
        return CStatic::OnWndMsg(message, wParam, lParam, result);
    default:
        return CStatic::OnWndMsg(message, wParam, lParam, result);
    }
}
