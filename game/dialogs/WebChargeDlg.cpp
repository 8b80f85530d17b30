/*
 * Shows a payment page in a modeless window whose dialog template is built in memory. OpenPayPage
 * reads the base address and passes it to Open, which stores it with the amount and creates the
 * window. Creation runs OnInitDialog, which makes the button and the page control, loads the skin
 * pictures, builds the signed address and navigates to it. Anything OnInitDialog reads must
 * therefore be set before creation. Closing destroys only the window; the dialog object stays and
 * can be opened again.
 */
#include "game/dialogs/WebChargeDlg.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <new>
#include <vector>

#include "framework/app/GameApp.h"
#include "framework/common/Helpers.h"
#include "platform/compat/Gbk.h"
#include "platform/mfc/MessageBox.h"
#include "utility/base/Log.h"
#include "utility/base/System.h"
#include "utility/ui/WebAddress.h"

namespace {

// Appended directly to the program or skin folder, which must therefore end in a backslash.
const char kChargeFolder[] = "skins\\reswebcharge\\";

// Null when the file cannot be loaded. The caller owns the bitmap and must delete it.
HBITMAP LoadBmpFile(const std::string& path) {
    return static_cast<HBITMAP>(
        ::LoadImageA(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION));
}

}  // namespace

// ---- The template-free dialog -----------------------------------------------------------------

BOOL CTemplateFreeDialog::CreateFromFields() {
    // The length includes the terminating zero, so a caption of two UTF-16 units gives 3 and the
    // string gets 2. A failed conversion gives 0 and an empty caption.
    const int wide = ::MultiByteToWideChar(CP_ACP, 0, m_caption.c_str(), -1, nullptr, 0);
    std::u16string caption(wide > 0 ? static_cast<std::size_t>(wide - 1) : 0, u'\0');
    if (wide > 1) {
        std::vector<wchar_t> buffer(static_cast<std::size_t>(wide));
        ::MultiByteToWideChar(CP_ACP, 0, m_caption.c_str(), -1, buffer.data(), wide);
        // Copied unit by unit, because the system call writes wchar_t while the template builder
        // takes char16_t.
        for (std::size_t i = 0; i < caption.size(); ++i) caption[i] = static_cast<char16_t>(buffer[i]);
    }
    std::vector<BYTE> bytes;
    try {
        bytes = charge::BuildDialogTemplate(m_fields, caption);
    } catch (const std::bad_alloc&) {
        // Running out of memory here leaves bytes empty, which leads to the same message and FALSE
        // as a failed GlobalAlloc.
        bytes.clear();
    }
    HGLOBAL memory = bytes.empty() ? nullptr : ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes.size());
    void* locked = memory ? ::GlobalLock(memory) : nullptr;
    if (!locked) {
        // The block can exist even though locking it failed, and must then still be freed.
        if (memory) ::GlobalFree(memory);
        AfxMessageBox("Memory allocation failed!");
        return FALSE;
    }
    std::memcpy(locked, bytes.data(), bytes.size());
    // WM_INITDIALOG is handled inside this call. The template is needed only during creation, so
    // its memory is released afterwards whether or not a window was made.
    const BOOL created = CreateIndirect(locked, nullptr);
    if (created) ::ShowWindow(m_hWnd, SW_SHOW);
    ::GlobalUnlock(memory);
    ::GlobalFree(memory);
    return created;
}

BOOL CTemplateFreeDialog::OnInitDialog() {
    CDialog::OnInitDialog();
    RECT window{}, work{};
    ::GetWindowRect(m_hWnd, &window);
    ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    // Centres on the desktop area without the taskbar: a window 400 wide on a work area from 0 to
    // 1920 gets x = 760. A derived dialog may move it again afterwards.
    const int w = window.right - window.left, h = window.bottom - window.top;
    ::SetWindowPos(m_hWnd, nullptr, work.left + (work.right - work.left - w) / 2,
                   work.top + (work.bottom - work.top - h) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    return TRUE;
}

// ---- The page control --------------------------------------------------------------------------

void CChargeHtmlCtrl::OnBeforeNavigate2(const char* url, DWORD flags, const char* targetFrame,
                                        std::vector<BYTE>& postedData, const char* headers, BOOL* cancel) {
    const std::string address = url ? url : "";
    // Cancelled before the base class sees the address, and not counted as a navigation error.
    if (web::IsCommandAddress(address)) {
        // The charge page carries out no command (its command switch stays off).
        WriteLog("charge page: a command address is refused");
        *cancel = TRUE;
        return;
    }
    std::string lower = address;
    for (char& c : lower) c = gbk::AsciiLower(c);
    // navcancl is the browser's own page for a cancelled navigation, so reaching it counts as a
    // failure even without an error event.
    if (lower.find("navcancl") != std::string::npos) m_navigationError = true;
    CHtmlCtrl::OnBeforeNavigate2(url, flags, targetFrame, postedData, headers, cancel);
}

void CChargeHtmlCtrl::OnDocumentComplete(const char* url) {
    std::string lower = url ? url : "";
    for (char& c : lower) c = gbk::AsciiLower(c);
    // A blank page also completes, so it does not count as loaded, and neither does a page that
    // completes after an error was noted.
    if (!lower.empty() && lower.find("about:blank") == std::string::npos && !m_navigationError) m_pageLoaded = true;
}

void CChargeHtmlCtrl::OnNavigateError(const char*, const char*, DWORD, BOOL* cancel) {
    // Leaving cancel at FALSE lets the browser show its own error page. The flag set next keeps
    // that page from counting as loaded.
    if (cancel) *cancel = FALSE;
    m_navigationError = true;
}

// ---- The close button ---------------------------------------------------------------------------

void CChargeCloseButton::DeleteBitmaps() {
    for (HBITMAP& b : m_bitmaps) {
        if (b) ::DeleteObject(b);
        // Clearing the handle makes a repeated call harmless, as when the destructor runs after an
        // earlier delete, and makes HasBitmaps false.
        b = nullptr;
    }
}

BOOL CChargeCloseButton::OnChildNotify(UINT message, WPARAM, LPARAM lParam, LRESULT* result) {
    if (message != WM_DRAWITEM) return FALSE;
    const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
    // The state is also the picture's place in the strip. Disabled wins over pressed and pressed
    // over focused, since several flags can be set at once.
    int state = 0;
    if (item->itemState & ODS_DISABLED) {
        state = 3;
    } else if (item->itemState & ODS_SELECTED) {
        state = 1;
    } else if (item->itemState & ODS_FOCUS) {
        state = 2;
    }
    // A state without a picture falls back to the normal one; with no pictures at all the system's
    // caption close button is drawn.
    HBITMAP picture = m_bitmaps[state] ? m_bitmaps[state] : m_bitmaps[0];
    if (picture) {
        HDC memory = ::CreateCompatibleDC(item->hDC);
        HGDIOBJ old = ::SelectObject(memory, picture);
        ::BitBlt(item->hDC, item->rcItem.left, item->rcItem.top, m_size.cx, m_size.cy, memory, 0, 0, SRCCOPY);
        ::SelectObject(memory, old);
        ::DeleteDC(memory);
    } else {
        ::DrawFrameControl(item->hDC, const_cast<RECT*>(&item->rcItem), DFC_CAPTION, DFCS_CAPTIONCLOSE);
    }
    *result = TRUE;
    return TRUE;
}

int LoadButtonBitmaps(CChargeCloseButton& button, const char* file) {
    HBITMAP strip = file ? LoadBmpFile(file) : nullptr;
    if (!strip) return 0;
    BITMAP info{};
    ::GetObjectA(strip, sizeof info, &info);
    // Integer division: a strip 122 wide gives four pictures of 30 and drops the last 2 columns.
    // One narrower than 4 pixels gives 0 and is refused.
    const int w = info.bmWidth / 4, h = info.bmHeight;
    HBITMAP parts[4] = {};
    bool ok = w > 0 && h > 0;
    HDC screen = ::GetDC(nullptr);
    HDC source = ::CreateCompatibleDC(screen), target = ::CreateCompatibleDC(screen);
    HGDIOBJ oldSource = ::SelectObject(source, strip);
    // Stops at the first failed copy; the pictures made so far are deleted below.
    for (int i = 0; ok && i < 4; ++i) {
        parts[i] = ::CreateCompatibleBitmap(screen, w, h);
        HGDIOBJ old = parts[i] ? ::SelectObject(target, parts[i]) : nullptr;
        ok = parts[i] && ::BitBlt(target, 0, 0, w, h, source, i * w, 0, SRCCOPY);
        // Takes the picture out of the drawing context again, since a bitmap that is still
        // selected cannot be deleted.
        if (old) ::SelectObject(target, old);
    }
    ::SelectObject(source, oldSource);
    ::DeleteDC(source);
    ::DeleteDC(target);
    ::ReleaseDC(nullptr, screen);
    ::DeleteObject(strip);
    if (!ok) {
        for (HBITMAP b : parts) {
            if (b) ::DeleteObject(b);
        }
        return 0;
    }
    // The old pictures go only now that all four new ones exist, so a failure above leaves the
    // button as it was. From here the button owns the new bitmaps.
    button.DeleteBitmaps();
    for (int i = 0; i < 4; ++i) button.Bitmaps()[i] = parts[i];
    button.SetBitmapSize(SIZE{w, h});
    return 1;
}

// ---- The charge window -------------------------------------------------------------------------

CWebChargeDlg::CWebChargeDlg() {
    m_fields.style = 0x80000000;  // popup only
    // Only a starting size; OnInitDialog sets the window to 462 by 416 pixels.
    m_fields.width = 187;
    m_fields.height = 97;
}

CWebChargeDlg::~CWebChargeDlg() {
    // The window goes first, while the page, button and frame that its messages use still exist.
    if (m_hWnd) ::DestroyWindow(m_hWnd);
    if (m_frame) ::DeleteObject(m_frame);
}

int CWebChargeDlg::Open(const char* baseAddress, int initialAmount) {
    if (!baseAddress || !*baseAddress) return 0;
    // Stored before the window is created, because BuildAddress reads both during creation.
    m_baseAddress = baseAddress;
    m_initialAmount = initialAmount;
    CreateFromFields();
    return 1;
}

std::string CWebChargeDlg::BuildAddress() const {
    CGameApp* app = GetGameApp();
    charge::ChargeFields f;
    f.baseAddress = m_baseAddress;
    f.gameCode = "mlkp";
    f.now = static_cast<std::int64_t>(std::time(nullptr));
    f.initialAmount = m_initialAmount;
    // Without an application object the user, hall and signing fields keep their defaults.
    if (app) {
        f.userId = app->GetUserId();
        f.hallId = app->Records().GetHallId();
        f.sign = app->RequestSignFromHall().GetString();
        f.signKey = app->GetKeys().signKey;
    }
    return charge::ChargeAddress(f);
}

BOOL CWebChargeDlg::OnInitDialog() {
    CTemplateFreeDialog::OnInitDialog();
    std::string programFolder = m_skinFolder;
    if (programFolder.empty()) GetProgramDir(programFolder);
    const std::string folder = programFolder + kChargeFolder;
    // Starts at the default 34 by 23; when the strip loads, the button is resized to one of its
    // pictures.
    m_close.Create("", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, RECT{428, -1, 428 + 34, -1 + 23}, this, kChargeCloseId);
    if (LoadButtonBitmaps(m_close, (folder + "btnChargeClose.bmp").c_str())) {
        ::SetWindowPos(m_close.m_hWnd, nullptr, 0, 0, m_close.BitmapSize().cx, m_close.BitmapSize().cy,
                       SWP_NOMOVE | SWP_NOZORDER);
        ::InvalidateRect(m_close.m_hWnd, nullptr, TRUE);
    }
    // In the 462 by 416 window this leaves 4 pixels at the left, right and bottom, and 22 at the
    // top for the title strip.
    m_page.Create("Static", "Static", WS_CHILD | WS_VISIBLE, RECT{4, 22, 458, 412}, this, kChargeControlId);
    // The page goes only to hosts of the hall's advert domains.
    m_page.SetAllowListFile(GetAdvertDomainFile().c_str());
    // The allow list and the filter are set before Navigate, so they are in place for the first
    // address too.
    m_page.EnableFilter(TRUE);
    // This runs for every Open, so the frame of the previous window is released before the new one
    // is loaded.
    if (m_frame) ::DeleteObject(m_frame);
    m_frame = LoadBmpFile(folder + "charge_frame.bmp");
    RECT main{0, 0, 0, 0};
    if (CWnd* mainWindow = AfxGetMainWnd()) ::GetWindowRect(mainWindow->m_hWnd, &main);
    ::SetWindowPos(m_hWnd, nullptr, (main.right - main.left) / 2 - 227, (main.bottom - main.top) / 2 - 200, 462, 416,
                   SWP_NOZORDER);
    m_captionFont.CreateFont(-13, 0, 0, 0, 400, 0, 0, 0, DEFAULT_CHARSET, 1, 2, 1, 1, "宋体");
    m_address = BuildAddress();
    // A refused address is only logged; the window stays open without a page.
    if (m_address.empty()) {
        WriteLog("charge page: the payment address is not an http or https address, or too long");
    } else {
        m_page.Navigate(m_address.c_str());
    }
    ::ShowScrollBar(m_page.m_hWnd, SB_VERT, FALSE);
    ::UpdateWindow(m_page.m_hWnd);
    return TRUE;
}

void CWebChargeDlg::Paint() {
    PAINTSTRUCT ps;
    HDC dc = ::BeginPaint(m_hWnd, &ps);
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    // The frame picture is stretched over the whole client area. Without it only the title text is
    // drawn.
    if (m_frame) {
        BITMAP info{};
        ::GetObjectA(m_frame, sizeof info, &info);
        HDC memory = ::CreateCompatibleDC(dc);
        HGDIOBJ old = ::SelectObject(memory, m_frame);
        ::StretchBlt(dc, 0, 0, client.right, client.bottom, memory, 0, 0, info.bmWidth, info.bmHeight, SRCCOPY);
        ::SelectObject(memory, old);
        ::DeleteDC(memory);
    }
    // Falls back to the system's GUI font when the caption font was not created.
    HGDIOBJ oldFont = ::SelectObject(dc, m_captionFont.m_hObject ? m_captionFont.m_hObject : ::GetStockObject(DEFAULT_GUI_FONT));
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, 0);
    ::TextOutA(dc, 10, 6, "充值", 4);
    ::SelectObject(dc, oldFont);
    ::EndPaint(m_hWnd, &ps);
}

void CWebChargeDlg::Close() {
    ::ShowWindow(m_hWnd, SW_HIDE);
    ::DestroyWindow(m_hWnd);
}

BOOL CWebChargeDlg::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    switch (message) {
    case WM_PAINT:
        Paint();
        *result = 0;
        return TRUE;
    case WM_NCHITTEST: {
        // The position is in signed screen coordinates: on a monitor to the left of the main one,
        // x can be 0xFF38, which must read as -200 and not 65336.
        POINT at{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        ::ScreenToClient(m_hWnd, &at);
        // Rows 0 to 17 answer as a title bar, so the window can be dragged although it has none.
        if (at.y >= 0 && at.y < 18) {
            *result = HTCAPTION;
            return TRUE;
        }
        break;
    }
    // Mouse moves and left clicks on the window's own surface end here and do not reach the base
    // class.
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
        *result = 0;
        return TRUE;
    case WM_COMMAND:
        // The id 100001 does not fit in 16 bits, so both sides are cut to 34465 before they are
        // compared.
        if (LOWORD(wParam) == LOWORD(kChargeCloseId)) {  // WM_COMMAND carries the id's low word
            Close();
            *result = 0;
            return TRUE;
        }
        break;
    default:
        break;
    }
    return CTemplateFreeDialog::OnWndMsg(message, wParam, lParam, result);
}

std::string ReadChargeBaseAddress(const char* settingsPath) {
    // A missing key gives an empty string, which Open turns down. An address beyond 1023 bytes is
    // cut.
    char text[1024] = "";
    ::GetPrivateProfileStringA("PAY", "ChargeUrl", "", text, sizeof text, settingsPath);
    return text;
}

void OpenPayPage(CWebChargeDlg& dialog) {
    CGameApp* app = GetGameApp();
    // While the window exists a second call does nothing, so the open page is not loaded again.
    if (!app || (dialog.m_hWnd && ::IsWindow(dialog.m_hWnd))) return;
    dialog.Open(ReadChargeBaseAddress(app->GetSettingsPath().GetString()).c_str(), charge::kInitialAmount);
}
