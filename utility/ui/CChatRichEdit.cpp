/*
 * Shows chat lines with tags as formatted text, pictures and links in a rich edit control.
 * AppendMarkup splits a line into pieces; for each one a leading tag is parsed into a format, the
 * text is appended at the end and the format is then applied to it. Links are remembered by
 * position and text, and GetLinkTarget searches that list to resolve a place in the control. The
 * library has to be loaded before the window is created, which Create takes care of.
 */
#include "utility/ui/CChatRichEdit.h"

#include <cstring>

#include "utility/base/Log.h"
#include "utility/base/OsVersion.h"
#include "utility/base/System.h"
#include "utility/ui/CBitmapDataObject.h"

namespace {
CRichEditModule g_richEditModule;
}

CRichEditModule::~CRichEditModule() {
    if (m_module) {
        ::FreeLibrary(m_module);
    }
}

BOOL InitRichEdit20() {
    if (!AfxInitRichEdit()) {
        return FALSE;
    }
    // Emoticon pictures are OLE objects: the thread that shows them needs OLE.
    ::OleInitialize(nullptr);
    if (!g_richEditModule.m_module) {
        // Loading the library registers the RichEdit20A window class that Create asks for. The
        // handle is kept, so later calls do not load it again.
        g_richEditModule.m_module = ::LoadLibraryA("RICHED20.DLL");
    }
    return g_richEditModule.m_module != nullptr;
}

CChatRichEdit::~CChatRichEdit() = default;

void CChatRichEdit::EnableAutoUrlDetect(BOOL enable) { SendMessage(EM_AUTOURLDETECT, enable); }

BOOL CChatRichEdit::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    if (!InitRichEdit20()) {
        return FALSE;
    }
    if (!CWnd::Create("RichEdit20A", "", style, rect, parent, id)) {
        return FALSE;
    }
    // The control's own limit (32767 characters) would silently drop the lines of a long session.
    SendMessage(EM_EXLIMITTEXT, 0, kChatOutputTextLimit);
    return TRUE;
}

void CChatRichEdit::SetDefaultFont() {
    m_font.CreateFont(-12, 0, 0, 0, 400, 0, 0, 0, 134, 3, 2, 1, 2, "宋体");
    SetFont(m_font, TRUE);
}

void CChatRichEdit::AppendMarkup(const char* text) {
    int before = GetLineCount();
    for (const chat::Piece& piece : chat::SplitMarkup(text ? text : "")) {
        // AppendPiece looks for the tag at the start of its text itself, so the two are joined
        // again.
        std::string whole = piece.tag + piece.text;
        AppendPiece(whole.c_str());
    }
    int after = GetLineCount();
    DWORD flags = 0;
    // Flag values below 16 scroll by the lines gained, say 3 when the count goes from 10 to 13.
    // Other values, and a failed query, jump to the bottom.
    if (GetOsVersionFlags(&flags) && flags < 16) {
        LineScroll(after - before);
    } else {
        SendMessage(WM_VSCROLL, SB_BOTTOM, 0);
    }
}

void CChatRichEdit::AppendPiece(const char* pieceText) {
    if (!pieceText || !*pieceText) {
        return;
    }
    ChatTextFormat format;
    std::memset(&format, 0, sizeof format);
    GetDefaultCharFormat(format.charFormat);
    format.charFormat.dwMask = CFM_SIZE | CFM_COLOR | CFM_FACE | CFM_CHARSET | CFM_BOLD | CFM_ITALIC |
                               CFM_UNDERLINE | CFM_LINK;
    // CFE_AUTOCOLOR must go, or the control would ignore crTextColor. The rest is cleared because
    // ParseTag only adds effects.
    format.charFormat.dwEffects &= ~static_cast<DWORD>(CFE_BOLD | CFE_ITALIC | CFE_UNDERLINE | CFE_LINK |
                                                       CFE_AUTOCOLOR);
    format.charFormat.bCharSet = 134;

    std::string piece(pieceText);
    std::string text = piece;
    if (piece[0] == '<') {
        std::size_t close = piece.find('>');
        if (close != std::string::npos) {
            // An emoticon in the tag is inserted right here, ahead of the text. The start position
            // is taken after that, so the picture stays outside the link's range.
            ParseTag(piece.substr(0, close + 1), format);
            text = piece.substr(close + 1);
        }
    }
    SetSel(-1, -1);
    CHARRANGE start{};
    GetSel(start);
    ReplaceSel(text.c_str(), FALSE);
    CHARRANGE end{};
    // The end is read back from the control, as text.size() counts bytes and a character may take
    // two.
    SetSel(-1, -1);
    GetSel(end);
    if (format.charFormat.dwEffects & CFE_LINK) {
        // The text as the control keeps it (a line break is one character there).
        Link link{start.cpMin, end.cpMax, TextOfRange(start.cpMin, end.cpMax), format};
        m_links.push_back(link);
    }
    SetSel(start.cpMin, -1);
    SetSelectionCharFormat(format.charFormat);
    HideSelection(TRUE, FALSE);
}

void CChatRichEdit::ParseTag(const std::string& tag, ChatTextFormat& format) {
    chat::TagFormat tf = chat::ParseTag(tag, m_maxCharSize, m_linksEnabled != FALSE);
    CHARFORMATA& cf = format.charFormat;
    cf.yHeight = tf.height;
    cf.crTextColor = tf.color;
    format.sign = tf.sign ? 1 : 0;
    lstrcpynA(cf.szFaceName, tf.face.c_str(), sizeof cf.szFaceName);  // cut already on a boundary
    lstrcpynA(format.target, tf.target.c_str(), sizeof format.target);
    if (tf.underline) {
        cf.dwEffects |= CFE_UNDERLINE;
    }
    if (tf.bold) {
        cf.dwEffects |= CFE_BOLD;
    }
    if (tf.italic) {
        cf.dwEffects |= CFE_ITALIC;
    }
    if (tf.link) {
        cf.dwEffects |= CFE_LINK;
    }
    if (tf.hasEmoticon) {
        InsertEmoticon(tf.emoticon);
    }
}

void CChatRichEdit::InsertEmoticon(int number) {
    CString path;
    // No separator is added, so the folder must end with one: "face\" and 12 give "face\12.bmp".
    path.Format("%s%d.bmp", m_emoticonFolder.GetString(), number);
    if (!PathExists(path, 0)) {
        return;
    }
    auto bitmap = static_cast<HBITMAP>(::LoadImageA(nullptr, path, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
    if (!bitmap) {
        return;
    }
    IRichEditOle* ole = GetIRichEditOle();
    if (!ole) {
        ::DeleteObject(bitmap);
        return;
    }
    SetSel(-1, -1);
    // From this call on the bitmap is no longer freed here, even on failure; the picture goes in
    // at the selection set just above.
    HRESULT hr = InsertBitmapObject(ole, bitmap);
    ole->Release();
    if (FAILED(hr)) {
        // The line goes on without its picture.
        WriteLog("emoticon %d not inserted (0x%08lx)", number, static_cast<unsigned long>(hr));
    }
}

CString CChatRichEdit::TextOfRange(LONG first, LONG last) const {
    if (last <= first) {
        return CString();
    }
    std::string buffer(static_cast<size_t>(last - first) * 2 + 1, '\0');
    TEXTRANGEA range{{first, last}, &buffer[0]};
    LRESULT n = SendMessage(EM_GETTEXTRANGE, 0, reinterpret_cast<LPARAM>(&range));
    return CString(buffer.c_str(), static_cast<int>(n));
}

CString CChatRichEdit::GetLinkTarget(const CHARRANGE& range, int* sign) {
    // The latest link at that place wins; one whose text is no longer there does not count.
    for (auto it = m_links.rbegin(); it != m_links.rend(); ++it) {
        // The last position is exclusive: a link from 10 to 15 matches a start of 14 but not 15.
        // The text comparison catches stored positions that no longer fit because the content
        // before them changed.
        if (range.cpMin >= it->first && range.cpMin < it->last && TextOfRange(it->first, it->last) == it->text) {
            if (sign) {
                *sign = it->format.sign;
            }
            return CString(it->format.target);
        }
    }
    return CString();
}
