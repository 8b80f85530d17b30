/*
 * Shows the form for exchanging tickets as two windows laid over each other: a popup that draws a
 * PNG with per-pixel alpha, and an entry dialog with three edits and two buttons. The popup holds
 * the entry dialog as a member, creates its window in its own OnInitDialog and carries it along on
 * each WM_MOVE. On submit, the entry dialog hands the chosen prize index and the three texts to
 * the callback and closes the popup only if that returns true. Close destroys the popup's window
 * but keeps the object and its loaded picture, so Open can build the window again.
 */
#include "game/scene/TicketEntryDlg.h"

#include <objidl.h>
#include <gdiplus.h>

#include <cstring>
#include <memory>
#include <string>

#include "engine/base/EngineFiles.h"
#include "engine/base/EngineLog.h"
#include "platform/skin/SkinLibrary.h"

using namespace Gdiplus::DllExports;

namespace {

constexpr int kEntryWidth = 578;
constexpr int kEntryHeight = 399;
// Pixels of exactly this colour vanish from the entry dialog. Red and blue are equal, so the value
// reads the same in COLORREF and RGB byte order.
constexpr COLORREF kSeeThrough = 0xFF00FF;
const char kBackgroundFile[] = "skins\\common\\TicketEditBK.bmp";

// Yields 0 by 0 when the application supplies no tableViewSize, and the callers then centre their
// windows on the origin.
void ViewSize(const ExchangeServices& services, int& width, int& height) {
    width = height = 0;
    if (services.tableViewSize) services.tableViewSize(width, height);
}

// Writes the style only when a bit is missing, so both Paint methods can call it on each repaint.
void AddExStyle(HWND window, DWORD style) {
    const LONG ex = ::GetWindowLongA(window, GWL_EXSTYLE);
    if ((ex & style) != style) ::SetWindowLongA(window, GWL_EXSTYLE, ex | static_cast<LONG>(style));
}

// 32-bit pixels of the size, top row first.
BITMAPINFO TopDownInfo(int width, int height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    // A negative height marks the rows as running from top to bottom; a positive one would turn
    // the picture upside down.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return info;
}

// The caller deletes the bitmap. The pixels behind bits belong to it and are gone once it is
// deleted.
HBITMAP MakeDib(HDC dc, int width, int height, void** bits) {
    const BITMAPINFO info = TopDownInfo(width, height);
    return ::CreateDIBSection(dc, &info, DIB_RGB_COLORS, bits, nullptr, 0);
}

}  // namespace

// ---- CTicketEdit -----------------------------------------------------------------------------

CTicketEdit::CTicketEdit()
    : m_textColour(::GetSysColor(COLOR_WINDOWTEXT)), m_backColour(::GetSysColor(COLOR_WINDOW)),
      m_backBrush(::CreateSolidBrush(::GetSysColor(COLOR_WINDOW))) {
    LOGFONTA font{};
    // A negative height measures the characters without internal leading: 8 pixels at 96 dpi are 8
    // * 72 / 96 = 6 points.
    font.lfHeight = -8;  // 6 points
    std::strcpy(font.lfFaceName, "宋体");
    m_font = ::CreateFontIndirectA(&font);
}

// The edit owns both GDI objects; OnChildNotify only lends the brush to the control for painting.
CTicketEdit::~CTicketEdit() {
    if (m_font) ::DeleteObject(m_font);
    if (m_backBrush) ::DeleteObject(m_backBrush);
}

// The font reaches the window only if one is already attached, so OnInitDialog subclasses the
// edits before it calls this.
void CTicketEdit::SetFont(const LOGFONTA& font) {
    // The window lets go of the old font before it is deleted.
    HFONT made = ::CreateFontIndirectA(&font);
    if (m_hWnd) SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(made), TRUE);
    if (m_font) ::DeleteObject(m_font);
    m_font = made;
    if (m_hWnd) Invalidate();
}

// MFC offers the parent's colour messages to the child here first. The returned brush fills the
// edit's background, and TRUE keeps the parent from choosing its own colours. A read-only or
// disabled edit asks through WM_CTLCOLORSTATIC, hence the second message.
BOOL CTicketEdit::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (message != WM_CTLCOLOREDIT && message != WM_CTLCOLORSTATIC)
        return CEdit::OnChildNotify(message, wParam, lParam, result);
    HDC dc = reinterpret_cast<HDC>(wParam);
    ::SetTextColor(dc, m_textColour);
    ::SetBkColor(dc, m_backColour);
    *result = reinterpret_cast<LRESULT>(m_backBrush);
    return TRUE;
}

// ---- CTicketEntryDlg -------------------------------------------------------------------------

CTicketEntryDlg::CTicketEntryDlg(CLayeredPopupDlg& popup, const ExchangeServices& services, TicketSubmit submit)
    : CDialog(IDD_TICKET_ENTRY), m_popup(popup), m_services(services), m_submit(std::move(submit)) {}

// An index out of range is ignored and the earlier prize stays selected for OnSubmit.
void CTicketEntryDlg::SetPrize(int index) {
    if (lc::IsPrizeIndex(index)) m_prizeIndex = index;
}

BOOL CTicketEntryDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    m_phoneEdit.SubclassDlgItem(IDC_TICKET_PHONE, this);
    m_secondEdit.SubclassDlgItem(IDC_TICKET_SECOND, this);
    m_thirdEdit.SubclassDlgItem(IDC_TICKET_THIRD, this);
    m_submitButton.SubclassDlgItem(IDC_TICKET_SUBMIT, this);
    m_closeButton.SubclassDlgItem(IDC_TICKET_CLOSE, this);
    int width = 0, height = 0;
    ViewSize(m_services, width, height);
    // Half of 578 is 289 and half of 399 rounds up to 200, so a 1000 by 700 view puts the corner
    // at 211, 150. Later moves of the popup replace this position.
    MoveWindow(width / 2 - 289, height / 2 - 200, kEntryWidth, kEntryHeight);

    std::size_t length = 0;
    std::unique_ptr<char[]> bytes = ReadWholeFile(MakeProgramPath(kBackgroundFile).c_str(), &length);
    std::string error;
    // Cleared first, so a missing file leaves an empty picture, which Paint handles. Only a failed
    // decode is logged.
    m_background = DecodedImage();
    if (bytes && !DecodeImageBytes(reinterpret_cast<const BYTE*>(bytes.get()), length, kFormatBmp, m_background, error))
        WriteGameLog("%s: %s", kBackgroundFile, error.c_str());

    LOGFONTA font{};
    font.lfHeight = -14;
    font.lfWeight = FW_NORMAL;
    // Each edit holds what its field of the exchange record takes.
    struct {
        CTicketEdit& edit;
        std::size_t limit;
    } edits[] = {{m_phoneEdit, lc::kPhoneFieldBytes}, {m_secondEdit, lc::kSecondFieldBytes},
                 {m_thirdEdit, lc::kThirdFieldBytes}};
    for (auto& e : edits) {
        e.edit.SetFont(font);
        if (e.edit.m_hWnd) e.edit.LimitText(static_cast<int>(e.limit));
    }
    return TRUE;
}

// Runs on each WM_SIZE. Submit is centred and close keeps to the right edge, while the edits stay
// at fixed places that match the fixed dialog size. With cx = 578, submit starts at 289 - 41 = 248
// and close at 558. Controls are looked up by id, so one that does not exist yet is skipped.
void CTicketEntryDlg::Layout(int cx, int cy) {
    (void)cy;
    struct Place {
        int id, x, y, width, height;
    } places[] = {
        {IDC_TICKET_SUBMIT, cx / 2 - 41, 256, 81, 25}, {IDC_TICKET_CLOSE, cx - 20, 6, 15, 16},
        {IDC_TICKET_PHONE, 190, 128, 200, 20},          {IDC_TICKET_SECOND, 190, 157, 200, 20},
        {IDC_TICKET_THIRD, 190, 186, 320, 20},
    };
    for (const Place& p : places)
        if (HWND control = ::GetDlgItem(m_hWnd, p.id)) ::MoveWindow(control, p.x, p.y, p.width, p.height, TRUE);
}

void CTicketEntryDlg::Paint() {
    // The layered style must be on before the colour key is set, or that call fails.
    AddExStyle(m_hWnd, WS_EX_LAYERED);
    ::SetLayeredWindowAttributes(m_hWnd, kSeeThrough, 255, LWA_COLORKEY);
    PAINTSTRUCT paint;
    HDC dc = ::BeginPaint(m_hWnd, &paint);
    RECT client;
    GetClientRect(&client);
    const DecodedImage& bk = m_background;
    // Keeps StretchDIBits from reading past the buffer: a 578 by 399 picture needs 578 * 399 * 4 =
    // 922488 bytes. The cast comes first so that the product is computed as size_t.
    if (bk.width > 0 && bk.height > 0 && bk.bgra.size() >= static_cast<std::size_t>(bk.width) * bk.height * 4) {
        const BITMAPINFO info = TopDownInfo(bk.width, bk.height);
        ::StretchDIBits(dc, 0, 0, client.right, client.bottom, 0, 0, bk.width, bk.height, bk.bgra.data(), &info,
                        DIB_RGB_COLORS, SRCCOPY);
    } else {
        // Without a picture the whole background takes the see-through colour, leaving just the
        // controls visible.
        HBRUSH see = ::CreateSolidBrush(kSeeThrough);
        ::FillRect(dc, &client, see);
        ::DeleteObject(see);
    }
    ::EndPaint(m_hWnd, &paint);
}

// An edit without a window gives an empty string; text beyond 255 bytes is cut to fit the buffer
// with its terminator.
std::string CTicketEntryDlg::EditText(const CTicketEdit& edit) const {
    char text[256] = "";
    if (edit.m_hWnd) edit.GetWindowText(text, sizeof text);
    return text;
}

void CTicketEntryDlg::OnSubmit() {
    TicketEntryTexts texts;
    texts.phone = EditText(m_phoneEdit);
    texts.second = EditText(m_secondEdit);
    texts.third = EditText(m_thirdEdit);
    // When the callback returns false the form stays open with its texts, so the user can correct
    // them. This object outlives the closed window because it is a member of the popup.
    if (m_submit && m_submit(m_prizeIndex, texts)) m_popup.Close();
}

// The base version would only hide this dialog and leave the popup's picture standing, so
// cancelling closes the popup instead.
void CTicketEntryDlg::OnCancel() { m_popup.Close(); }

BOOL CTicketEntryDlg::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    switch (message) {
    case WM_PAINT:
        Paint();
        *result = 0;
        return TRUE;
    case WM_SIZE:
        CDialog::OnWndMsg(message, wParam, lParam, result);
        Layout(LOWORD(lParam), HIWORD(lParam));
        *result = 0;
        return TRUE;
    // The whole dialog counts as client area, so it cannot be dragged or resized on its own, away
    // from the popup.
    case WM_NCHITTEST:
        *result = HTCLIENT;
        return TRUE;
    case WM_COMMAND:
        if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == IDC_TICKET_SUBMIT) {
            OnSubmit();
            *result = 0;
            return TRUE;
        }
        if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == IDC_TICKET_CLOSE) {
            m_popup.Close();
            *result = 0;
            return TRUE;
        }
        break;
    default:
        break;
    }
    return CDialog::OnWndMsg(message, wParam, lParam, result);
}

// ---- CLayeredPopupDlg ------------------------------------------------------------------------

CLayeredPopupDlg::CLayeredPopupDlg(const ExchangeServices& services, TicketSubmit submit)
    : CDialog(IDD_TICKET_POPUP), m_services(services), m_entryDialog(*this, services, std::move(submit)) {}

// The order matters: the window goes first because its painting uses the image and the User32
// function, and the image must be disposed of before GDI+ shuts down.
CLayeredPopupDlg::~CLayeredPopupDlg() {
    if (m_hWnd) DestroyWindow();
    if (m_image) GdipDisposeImage(static_cast<Gdiplus::GpImage*>(m_image));
    if (m_gdiplus) Gdiplus::GdiplusShutdown(m_gdiplus);
    if (m_user32) ::FreeLibrary(m_user32);
}

void CLayeredPopupDlg::Open() {
    if (!m_hWnd && !Create(IDD_TICKET_POPUP, nullptr)) {
        WriteGameLog("兑换活动: 兑换窗口无法创建");
        return;
    }
    if (!m_hWnd) return;  // it closed itself while it was made
    ShowWindow(SW_SHOW);
    UpdateWindow();
    // The entry dialog is shown again after the picture, so that it stays over it also where
    // the display stacks the window shown last on top (Wine without a window manager).
    if (m_entryDialog.m_hWnd && m_entryDialog.IsWindowVisible()) {
        m_entryDialog.ShowWindow(SW_HIDE);
        m_entryDialog.ShowWindow(SW_SHOW);
        m_entryDialog.UpdateWindow();
    }
}

bool CLayeredPopupDlg::IsShown() const { return m_hWnd && ::IsWindowVisible(m_hWnd); }

// For a modeless dialog EndDialog only hides the window; DestroyWindow removes it and clears
// m_hWnd, which makes a second Close harmless and lets Open create it again.
void CLayeredPopupDlg::Close() {
    if (!m_hWnd) return;
    EndDialog(1);
    DestroyWindow();
}

// Loads once and keeps the image for later openings. A failed attempt leaves m_image null, so the
// next opening tries again.
bool CLayeredPopupDlg::LoadPicture() {
    if (m_image) return true;
    if (!m_gdiplus) {
        Gdiplus::GdiplusStartupInput input;
        if (Gdiplus::GdiplusStartup(&m_gdiplus, &input, nullptr) != Gdiplus::Ok) {
            m_gdiplus = 0;
            return false;
        }
    }
    HRSRC found = ::FindResourceA(nullptr, MAKEINTRESOURCEA(IDR_TICKET_PICTURE), "PNG");
    HGLOBAL loaded = found ? ::LoadResource(nullptr, found) : nullptr;
    const void* bytes = loaded ? ::LockResource(loaded) : nullptr;
    const DWORD size = found ? ::SizeofResource(nullptr, found) : 0;
    if (!bytes || size == 0) return false;
    // The stream needs movable global memory, which a locked resource is not, so the bytes are
    // copied.
    HGLOBAL copy = ::GlobalAlloc(GMEM_MOVEABLE, size);
    void* target = copy ? ::GlobalLock(copy) : nullptr;
    if (!target) {
        if (copy) ::GlobalFree(copy);
        return false;
    }
    std::memcpy(target, bytes, size);
    ::GlobalUnlock(copy);
    IStream* stream = nullptr;
    // TRUE gives the memory to the stream, which frees it on its last release. Only when no stream
    // was made must it be freed here.
    if (::CreateStreamOnHGlobal(copy, TRUE, &stream) != S_OK) {
        ::GlobalFree(copy);
        return false;
    }
    Gdiplus::GpImage* image = nullptr;
    const Gdiplus::GpStatus status = GdipLoadImageFromStream(stream, &image);
    // The GDI+ image holds its own reference to the stream, so the copied bytes stay available
    // until the image is disposed of.
    stream->Release();
    if (status != Gdiplus::Ok || !image) return false;
    m_image = image;
    GdipGetImageWidth(image, &m_imageWidth);
    GdipGetImageHeight(image, &m_imageHeight);
    return true;
}

BOOL CLayeredPopupDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    skinppSetDialogEraseBkgnd(m_hWnd, TRUE);
    // The entry window has to exist before the MoveWindow below, whose WM_MOVE places it over the
    // popup.
    if (!m_entryDialog.m_hWnd) {
        m_entryDialog.Create(IDD_TICKET_ENTRY, this);
        m_entryDialog.ShowWindow(SW_SHOW);
        m_entryDialog.UpdateWindow();
    } else if (m_entryDialog.IsWindowVisible()) {
        m_entryDialog.ShowWindow(SW_HIDE);
    } else {
        m_entryDialog.ShowWindow(SW_SHOW);
        m_entryDialog.UpdateWindow();
    }
    if (!m_user32) m_user32 = ::LoadLibraryA("User32.DLL");
    m_updateLayeredWindow = m_user32 ? reinterpret_cast<UpdateLayeredWindowFn>(reinterpret_cast<void*>(
                                           ::GetProcAddress(m_user32, "UpdateLayeredWindow")))
                                     : nullptr;
    if (!m_updateLayeredWindow) {
        // The window cannot be drawn: it closes after the message, and the game goes on.
        ::MessageBoxA(m_hWnd, "User32.dll ERROR!", "", MB_OK);
        // Posted rather than handled at once, so the window is not destroyed inside its own
        // OnInitDialog.
        PostMessage(WM_COMMAND, IDCANCEL);
        return TRUE;
    }
    // The last value is AC_SRC_ALPHA: each pixel's own alpha applies and is then scaled by
    // 254/255, so a fully opaque pixel ends at 254.
    m_blend = BLENDFUNCTION{AC_SRC_OVER, 0, 254, 1};
    if (!LoadPicture()) WriteGameLog("兑换活动: 兑换窗口的图片无法读取");
    int width = 0, height = 0;
    ViewSize(m_services, width, height);
    const int w = static_cast<int>(m_imageWidth), h = static_cast<int>(m_imageHeight);
    MoveWindow(width / 2 - w / 2, height / 2 - h / 2, w, h);
    return TRUE;
}

// BeginPaint and EndPaint only mark the window as painted; without them WM_PAINT would keep
// coming. The picture itself goes to the screen through UpdateLayeredWindow.
void CLayeredPopupDlg::Paint() {
    PAINTSTRUCT paint;
    ::BeginPaint(m_hWnd, &paint);
    ::EndPaint(m_hWnd, &paint);
    if (!m_image || !m_updateLayeredWindow || m_imageWidth == 0 || m_imageHeight == 0) return;
    const int w = static_cast<int>(m_imageWidth), h = static_cast<int>(m_imageHeight);
    HDC screen = ::GetDC(nullptr);
    HDC memory = ::CreateCompatibleDC(screen);
    void* bits = nullptr;
    HBITMAP bitmap = MakeDib(screen, w, h, &bits);
    if (bitmap && bits) {
        HGDIOBJ kept = ::SelectObject(memory, bitmap);
        // GDI+ draws with its alpha into the DIB's own pixels (premultiplied, as the layered
        // window takes them).
        Gdiplus::GpBitmap* target = nullptr;
        Gdiplus::GpGraphics* graphics = nullptr;
        // The GDI+ bitmap wraps the DIB's memory instead of copying it. The stride w * 4 fits the
        // top-down 32-bit rows, for example 2400 bytes at a width of 600.
        if (GdipCreateBitmapFromScan0(w, h, w * 4, PixelFormat32bppPARGB, static_cast<BYTE*>(bits), &target) ==
                Gdiplus::Ok &&
            GdipGetImageGraphicsContext(target, &graphics) == Gdiplus::Ok) {
            GdipDrawImageRectI(graphics, static_cast<Gdiplus::GpImage*>(m_image), 0, 0, w, h);
        }
        // Released before the window update, so that GDI+ has finished writing to the shared
        // pixels.
        if (graphics) GdipDeleteGraphics(graphics);
        if (target) GdipDisposeImage(target);
        AddExStyle(m_hWnd, WS_EX_LAYERED);
        RECT window;
        GetWindowRect(&window);
        // Passing the present position keeps the window where the user dragged it; the size always
        // follows the picture.
        POINT origin{window.left, window.top};
        SIZE size{w, h};
        POINT source{0, 0};
        m_updateLayeredWindow(m_hWnd, screen, &origin, &size, memory, &source, 0xFFFF, &m_blend, ULW_ALPHA);
        ::SelectObject(memory, kept);
    }
    if (bitmap) ::DeleteObject(bitmap);
    ::DeleteDC(memory);
    ::ReleaseDC(nullptr, screen);
}

BOOL CLayeredPopupDlg::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    switch (message) {
    case WM_PAINT:
        Paint();
        *result = 0;
        return TRUE;
    case WM_ERASEBKGND:
        *result = 0;
        return TRUE;
    case WM_NCHITTEST: {
        // The message carries screen coordinates as signed 16-bit halves. Without the cast to
        // short, a point left of the primary monitor, such as 0xFFF6 for -10, would become 65526.
        POINT p{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        ScreenToClient(&p);
        RECT client;
        GetClientRect(&client);
        if (::PtInRect(&client, p)) {
            *result = HTCAPTION;
            return TRUE;
        }
        break;
    }
    case WM_MOVE:
        // Moves can arrive before the entry window exists. Afterwards its corner follows the
        // popup's client corner, signed for the same reason as in the hit test.
        if (m_entryDialog.m_hWnd)
            m_entryDialog.MoveWindow(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)),
                                     kEntryWidth, kEntryHeight);
        break;
    default:
        break;
    }
    return CDialog::OnWndMsg(message, wParam, lParam, result);
}

// The caller owns the result; no window appears until Open is called.
std::unique_ptr<IExchangeEntryPopup> MakeExchangeEntryPopup(const ExchangeServices& services, TicketSubmit submit) {
    return std::make_unique<CLayeredPopupDlg>(services, std::move(submit));
}
