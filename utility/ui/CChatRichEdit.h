// CChatRichEdit: the read-only output of the chat panes. Text arrives in the chat markup
// (ChatMarkup.h); each piece is appended in its own format, emoticon pictures are inserted as
// static OLE objects, and every link is remembered with its target by its character range.
#pragma once

#include <vector>

#include "platform/mfc/CGdiObject.h"
#include "platform/mfc/CRichEditCtrl.h"
#include "platform/mfc/CString.h"
#include "utility/ui/ChatMarkup.h"

// One piece's format; the link map's value.
struct ChatTextFormat {
    CHARFORMATA charFormat;
    char target[256];
    int sign;  // 1: open with the hall sign
};

// The RichEdit 2.0 library, loaded once and freed at process exit.
class CRichEditModule {
public:
    ~CRichEditModule();
    HMODULE m_module = nullptr;
};

// Loads the rich edit libraries (and OLE for the calling thread); FALSE when they cannot be loaded.
BOOL InitRichEdit20();

// The chat pane's text limit, in characters.
constexpr long kChatOutputTextLimit = 0x7FFFFFFE;

class CChatRichEdit : public CRichEditCtrl {
public:
    CChatRichEdit() = default;
    ~CChatRichEdit() override;

    virtual void EnableAutoUrlDetect(BOOL enable);
    virtual BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

    void SetMaxCharSize(int twips) { m_maxCharSize = twips; }
    void SetEmoticonFolder(const char* folder) { m_emoticonFolder = folder ? folder : ""; }
    void EnableLinks(BOOL enable) { m_linksEnabled = enable; }
    void SetDefaultFont();

    // Appends a whole marked-up text and scrolls to the end.
    void AppendMarkup(const char* text);
    // Appends one piece (a tag and its text, or plain text).
    void AppendPiece(const char* piece);
    // The target of the link whose characters include range.cpMin and whose text is still there;
    // sets *sign when found. Empty when no link is there (*sign untouched).
    CString GetLinkTarget(const CHARRANGE& range, int* sign);

private:
    void ParseTag(const std::string& tag, ChatTextFormat& format);
    void InsertEmoticon(int number);
    CString TextOfRange(LONG first, LONG last) const;

    struct Link {
        LONG first, last;  // character range
        CString text;
        ChatTextFormat format;
    };

    int m_maxCharSize = 2000;
    CFont m_font;
    CString m_emoticonFolder;
    BOOL m_linksEnabled = TRUE;
    std::vector<Link> m_links;
};
