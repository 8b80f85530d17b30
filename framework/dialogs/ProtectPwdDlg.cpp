/*
 * Runs two modal dialogs that turn a challenge into an answer. The caller sets the challenge
 * before DoModal and reads the answer after IDOK. In the keypad, button clicks arrive as
 * WM_COMMAND, change the shared key state and refresh the row of stars; confirming computes the
 * answer from that state and wipes it. The calculation dialog builds its glyph bitmaps once at
 * start, draws the challenge from them at every WM_PAINT, and takes the number typed by the user
 * as the answer without checking it.
 */
#include "framework/dialogs/ProtectPwdDlg.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "framework/common/Drawing.h"
#include "framework/common/Helpers.h"
#include "platform/mfc/CDC.h"
#include "platform/skin/SkinLibrary.h"

// The generator is kept by reference and first used in OnInitDialog, so one passed in must live at
// least until then.
CProtectPwdDlg::CProtectPwdDlg(CWnd* parent, lc::CTableRandom* random)
    : CDialog(IDD_PROTECT_KEYPAD, parent), m_random(random ? *random : lc::SharedTableRandom()) {}

BOOL CProtectPwdDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    // The twelve control ids are consecutive: indexes 0 to 9 are the digit keys, 10 is backspace
    // and 11 is confirm. KeyPlacement relies on the same order.
    for (int i = 0; i < 12; ++i) m_buttons[i].SubclassDlgItem(IDC_KEYPAD_FIRST_DIGIT + i, this);
    // Resize before reading the client rectangle, because the star box and the keys are laid out
    // from the size it reports.
    SetWindowPos(nullptr, 0, 0, 200, 220, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    RECT client;
    GetClientRect(&client);
    const int width = client.right, height = client.bottom;
    if (CWnd* stars = GetDlgItem(IDC_KEYPAD_STARS)) {
        stars->MoveWindow(14, 12, width - 28, 32);
        // Centre the stars vertically: move the formatting rectangle down by half the free height.
        RECT inner;
        stars->GetClientRect(&inner);
        HDC dc = stars->GetDC();
        // Text is measured with the font selected into the DC, so the edit's own font goes in
        // first; otherwise the height would be that of the DC's default font.
        HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HGDIOBJ>(stars->SendMessage(WM_GETFONT)));
        SIZE text{};
        ::GetTextExtentPoint32A(dc, "abc", 3, &text);
        ::SelectObject(dc, old);
        stars->ReleaseDC(dc);
        RECT format;
        stars->SendMessage(EM_GETRECT, 0, reinterpret_cast<LPARAM>(&format));
        ::OffsetRect(&format, 0, ((inner.bottom - inner.top) - text.cy) / 2);
        stars->SendMessage(EM_SETRECT, 0, reinterpret_cast<LPARAM>(&format));
    }
    for (int i = 0; i < 12; ++i) {
        const keypad::KeyRect r = keypad::KeyPlacement(i, width, height);
        m_buttons[i].MoveWindow(r.x, r.y, r.width, r.height);
    }
    // Shuffle before labelling: the labels show the values the keys will type, and a later shuffle
    // would make them disagree.
    m_keys.Shuffle(m_random);
    for (int i = 0; i < 10; ++i) {
        char label[4];
        std::snprintf(label, sizeof label, "%d", m_keys.KeyValue(i));
        m_buttons[i].SetWindowText(label);
    }
    return TRUE;
}

void CProtectPwdDlg::ShowStars() const {
    // Only the count leaves the key state here, so the control never receives the digits. A count
    // of zero gives an empty string and clears the box.
    SetDlgItemText(IDC_KEYPAD_STARS, std::string(static_cast<std::size_t>(m_keys.TypedCount()), '*').c_str());
}

void CProtectPwdDlg::OnOK() {
    // The answer must be computed before the wipe; afterwards the digits are gone and only
    // m_answer remains for GetAnswer.
    m_answer = m_keys.Answer(m_challenge);
    m_keys.Wipe();
    EndDialog(IDOK);
}

BOOL CProtectPwdDlg::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    switch (message) {
    case WM_COMMAND: {
        const UINT id = LOWORD(wParam), code = HIWORD(wParam);
        // Control notifications carry the control's handle in lParam; menus and accelerators send
        // 0. The second press of a quick pair can arrive as a double click, and dropping it would
        // lose a digit.
        if (lParam == 0 || (code != BN_CLICKED && code != BN_DOUBLECLICKED)) break;
        if (id >= IDC_KEYPAD_FIRST_DIGIT && id < IDC_KEYPAD_FIRST_DIGIT + 10) {
            if (m_keys.PressDigitKey(static_cast<int>(id - IDC_KEYPAD_FIRST_DIGIT))) ShowStars();
        } else if (id == IDC_KEYPAD_BACKSPACE) {
            if (m_keys.Backspace()) ShowStars();
        } else if (id == IDC_KEYPAD_CONFIRM) {
            OnOK();
        } else {
            // Leaves the switch, so other buttons, such as a cancel button, still reach the base
            // class.
            break;
        }
        *result = 0;
        return TRUE;
    }
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:  // a read-only edit asks with WM_CTLCOLORSTATIC
        if (reinterpret_cast<HWND>(lParam) == ::GetDlgItem(m_hWnd, IDC_KEYPAD_STARS)) {
            ::SetBkColor(reinterpret_cast<HDC>(wParam), 0xFFFFFF);
            *result = reinterpret_cast<LRESULT>(::GetStockObject(WHITE_BRUSH));
            return TRUE;
        }
        break;
    case WM_DESTROY:
        // Covers the ways of closing that bypass OnOK. Wiping a second time after OnOK does no
        // harm, and the message still goes on to the base class.
        m_keys.Wipe();
        break;
    default:
        break;
    }
    return CDialog::OnWndMsg(message, wParam, lParam, result);
}

CSecurityCalcDlg::CSecurityCalcDlg(CWnd* parent) : CDialog(IDD_SECURITY_CALC, parent), m_glyphs() {}

// The dialog owns these bitmaps. Handles stay null when OnInitDialog never ran or a creation
// failed, hence the tests.
CSecurityCalcDlg::~CSecurityCalcDlg() {
    for (HBITMAP& glyph : m_glyphBitmaps) {
        if (glyph) ::DeleteObject(glyph);
    }
    if (m_picture) ::DeleteObject(m_picture);
}

BOOL CSecurityCalcDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    skinppSetDialogEraseBkgnd(m_hWnd, TRUE);
    if (CWnd* picture = GetDlgItem(IDC_CALC_PICTURE)) {
        picture->ModifyStyle(0, SS_BITMAP | SS_CENTERIMAGE);
        m_picture = ::LoadBitmapA(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDB_SECURITY_CALC));
        picture->SendMessage(STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(m_picture));
    }
    m_answerEdit.SubclassDlgItem(IDC_CALC_ANSWER, this);
    m_boldFont.CreateFont(28, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                          DEFAULT_QUALITY, DEFAULT_PITCH, "system");
    m_answerEdit.SetFont(m_boldFont);
    m_helpLink.SubclassDlgItem(IDC_CALC_HELP_LINK, this);
    m_helpLink.SetUnderline(TRUE, FALSE);
    m_glyphs = keypad::BuildDigitGlyphs();
    for (int g = 0; g < keypad::kGlyphCount; ++g) {
        // CreateBitmap expects rows padded to 16 bits; 14 pixels fill exactly two bytes that way,
        // which matches the 36 bytes per glyph.
        m_glyphBitmaps[g] = ::CreateBitmap(keypad::kGlyphWidth, keypad::kGlyphHeight, 1, 1, &m_glyphs[g * keypad::kGlyphBytes]);
    }
    RECT client;
    GetClientRect(&client);
    if (CWnd* line = GetDlgItem(IDC_CALC_SEPARATOR)) line->MoveWindow(10, client.bottom * 3 / 4, client.right - 20, 2);
    return TRUE;
}

void CSecurityCalcDlg::DrawChallenge(HDC dc) const {
    if (!keypad::IsValidChallenge(m_challenge)) return;  // eight digits or nothing
    char digits[16];
    std::snprintf(digits, sizeof digits, "%08d", m_challenge);
    RECT mark{}, window{};
    if (HWND item = ::GetDlgItem(m_hWnd, IDC_CALC_CHALLENGE)) ::GetWindowRect(item, &mark);
    ::GetWindowRect(m_hWnd, &window);
    const int x0 = mark.left - window.left, y0 = mark.top - window.top - 28;
    CDC target, source;
    target.Attach(dc);
    source.CreateCompatibleDC(dc);
    // Selecting the old bitmap back frees the glyph from the DC, since a bitmap still selected
    // into a DC cannot be deleted.
    auto draw = [&](int glyph, int x) {
        HGDIOBJ old = ::SelectObject(source.m_hDC, m_glyphBitmaps[glyph]);
        DrawTransparent(&target, x, y0, keypad::kGlyphWidth, keypad::kGlyphHeight, &source, 0, 0, 0xFFFFFF);
        ::SelectObject(source.m_hDC, old);
    };
    for (int k = 0; k < 8; ++k) {
        // Glyph 0 is the plus sign, so digit d is glyph d + 1. Challenge 1234567 is padded to
        // 01234567 and appears as 0123 + 4567, the two groups the user has to add.
        if (k == 4) draw(0, x0 + keypad::kPlusX);
        draw(digits[k] - '0' + 1, x0 + keypad::ChallengeDigitX(k));
    }
    // The DC belongs to BeginPaint and EndPaint, so the wrapper must let go of it before it is
    // destroyed.
    target.Detach();
}

void CSecurityCalcDlg::OnOK() {
    // Reading is switched on just around this one call and off again straight after it.
    m_answerEdit.AllowRead(TRUE);
    char text[16] = "";
    m_answerEdit.GetWindowText(text, sizeof text);
    m_answerEdit.AllowRead(FALSE);
    // An empty box gives 0, and the dialog still ends with IDOK.
    m_answer = std::atoi(text);
    EndDialog(IDOK);
}

BOOL CSecurityCalcDlg::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT paint;
        // BeginPaint also validates the update region; without it Windows would keep sending
        // WM_PAINT.
        HDC dc = ::BeginPaint(m_hWnd, &paint);
        DrawChallenge(dc);
        ::EndPaint(m_hWnd, &paint);
        *result = 0;
        return TRUE;
    }
    case WM_COMMAND:
        if (LOWORD(wParam) == IDC_CALC_HELP_LINK && HIWORD(wParam) == STN_CLICKED) {
            ::ReleaseCapture();
            PlayHallSound("common", "hit.wav", 0x11);
            HCURSOR old = ::SetCursor(::LoadCursorA(nullptr, IDC_WAIT));
            if (m_openHelp) m_openHelp("/service/security/calculate.aspx");
            ::SetCursor(old);
            *result = 0;
            return TRUE;
        }
        break;
    case WM_CTLCOLORSTATIC:
        ::SetBkMode(reinterpret_cast<HDC>(wParam), TRANSPARENT);
        *result = reinterpret_cast<LRESULT>(::GetStockObject(NULL_BRUSH));
        return TRUE;
    case WM_ERASEBKGND:
        // The base class erases first; drawn earlier, the separator line would be painted over.
        CDialog::OnWndMsg(message, wParam, lParam, result);
        DrawSeparatorLine(m_hWnd, reinterpret_cast<HDC>(wParam), IDC_CALC_SEPARATOR, SkinColor(2));
        *result = TRUE;
        return TRUE;
    default:
        break;
    }
    return CDialog::OnWndMsg(message, wParam, lParam, result);
}
