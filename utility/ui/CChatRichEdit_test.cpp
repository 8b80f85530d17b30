/*
 * Runs the chat output against a real rich edit control in a popup window that is not shown. A
 * test appends markup, finds a piece by its text and checks its format, link target or picture in
 * the control itself. Reading a format goes through the selection, so a check also moves it. The
 * control counts characters while the text helpers count bytes in a 512-byte buffer, so tests with
 * Chinese or very long text give positions directly or ask the control.
 */
#include "utility/ui/CChatRichEdit.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class ChatFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), "chat", WS_POPUP, 0, 0, 400, 300,
                                    nullptr, nullptr));
        ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_READONLY, RECT{0, 0, 400, 300}, &parent, 9));
        edit.SetDefaultFont();
    }

    std::string Text() const {
        char buffer[512] = "";
        ::GetWindowTextA(edit, buffer, sizeof buffer);
        return buffer;
    }

    // The format of the characters first..last.
    CHARFORMATA FormatAt(long first, long last) {
        edit.SetSel(first, last);
        CHARFORMATA cf{};
        edit.GetSelectionCharFormat(cf);
        return cf;
    }

    // The first occurrence as a byte offset, which equals the character position only while no
    // double-byte character or line break stands before it; -1 when absent.
    long Find(const char* what) const {
        std::string text = Text();
        size_t at = text.find(what);
        return at == std::string::npos ? -1 : static_cast<long>(at);
    }

    // Declared before edit and so destroyed after it: the control goes before its parent window.
    CWnd parent;
    CChatRichEdit edit;
};

TEST_F(ChatFixture, PiecesKeepTheirOwnFormat) {
    // A '<' that opens no tag stays text, and <> ends the red: black is back at colour 0.
    edit.AppendMarkup("a < b <c=255>red<>black <s=240,e=bu>big");
    EXPECT_EQ(Text(), "a < b redblack big");
    CHARFORMATA plain = FormatAt(2, 5);  // "< b" in the plain format with its '<'
    EXPECT_EQ(plain.dwEffects & (CFE_BOLD | CFE_UNDERLINE), 0u);
    CHARFORMATA red = FormatAt(Find("red"), Find("red") + 3);
    EXPECT_EQ(red.crTextColor, 255u);
    // Heights are in twips, 20 to a point: 180 is 9 points, and the 240 set by s= is 12.
    EXPECT_EQ(red.yHeight, 180);
    EXPECT_EQ(red.bCharSet, 134);
    CHARFORMATA black = FormatAt(Find("black"), Find("black") + 5);
    EXPECT_EQ(black.crTextColor, 0u);
    EXPECT_STREQ(black.szFaceName, "宋体");
    CHARFORMATA big = FormatAt(Find("big"), Find("big") + 3);
    EXPECT_EQ(big.yHeight, 240);
    EXPECT_EQ(big.dwEffects & (CFE_BOLD | CFE_UNDERLINE), static_cast<DWORD>(CFE_BOLD | CFE_UNDERLINE));
}

TEST_F(ChatFixture, ChineseTextNextToTags) {
    edit.AppendMarkup("甲<c=65280>乙丙");
    EXPECT_EQ(Text(), "甲乙丙");
    CHARFORMATA green = FormatAt(1, 3);  // character positions: one per Chinese character
    EXPECT_EQ(green.crTextColor, 65280u);
}

TEST_F(ChatFixture, LinksAreKeptByTheirRange) {
    edit.AppendMarkup("<l=a.htm,e=lp>go <e=ul>site");
    edit.EnableLinks(FALSE);
    edit.AppendMarkup(" <e=ul>off <l=c.htm,e=l>nolink");
    edit.EnableLinks(TRUE);
    edit.AppendMarkup(" <l=b.htm,e=l>go");
    int sign = -1;
    EXPECT_EQ(edit.GetLinkTarget(CHARRANGE{0, 2}, &sign), "a.htm");
    EXPECT_EQ(sign, 1);
    // The text is now "go site off nolink go", so this finds position 19.
    long second = static_cast<long>(Text().rfind("go"));
    EXPECT_EQ(edit.GetLinkTarget(CHARRANGE{second, second + 2}, &sign), "b.htm");  // same text, own target
    EXPECT_EQ(sign, 0);
    // Preset to a value no link here gives: the target is empty both for a link without one and
    // for no link, so only sign tells the two apart.
    sign = 5;
    long site = Find("site");
    EXPECT_EQ(edit.GetLinkTarget(CHARRANGE{site, site + 4}, &sign), "");  // a link with an empty target
    EXPECT_EQ(sign, 0);
    long off = Find("off");
    sign = 5;
    EXPECT_EQ(edit.GetLinkTarget(CHARRANGE{off, off + 3}, &sign), "");
    EXPECT_EQ(sign, 5);  // not a link while links were off: untouched
    EXPECT_TRUE(FormatAt(off, off + 3).dwEffects & CFE_UNDERLINE);
    EXPECT_FALSE(FormatAt(off, off + 3).dwEffects & CFE_LINK);
    long nolink = Find("nolink");
    EXPECT_EQ(edit.GetLinkTarget(CHARRANGE{nolink, nolink + 1}, &sign), "");
    // The control is emptied without the appending calls; a lookup by the stored range alone would
    // still answer a.htm for 0..2.
    edit.SetWindowText("");
    EXPECT_EQ(edit.GetLinkTarget(CHARRANGE{0, 2}, &sign), "");  // its text is gone
}

TEST_F(ChatFixture, ALinkThatEndsItsLineIsFound) {
    // The control keeps the line break as one character; the link is still the same text.
    edit.AppendMarkup("<l=a.htm,e=l>活动\r\n<l=b.htm,e=l>go\r\nmore");
    int sign = -1;
    EXPECT_EQ(edit.GetLinkTarget(CHARRANGE{0, 1}, &sign), "a.htm");
    EXPECT_EQ(sign, 0);
    EXPECT_EQ(edit.GetLinkTarget(CHARRANGE{3, 4}, &sign), "b.htm");  // "活动" and the break: 3 characters
}

TEST_F(ChatFixture, EmoticonPictureStandsBeforeTheText) {
    char folder[MAX_PATH];
    ::GetTempPathA(MAX_PATH, folder);
    // The setting serves as a bare prefix of the file name, not only as a folder: number 12 is
    // expected at the prefix plus 12.bmp.
    std::string prefix = std::string(folder) + "lc_face_";
    std::string path = prefix + "12.bmp";
    // A 4x4 24-bit bitmap file.
    BITMAPFILEHEADER file{};
    // Each row is 4 pixels of 3 bytes, 12 bytes and so already a multiple of 4; four rows need 48
    // bytes without padding.
    BITMAPINFOHEADER info{sizeof(BITMAPINFOHEADER), 4, 4, 1, 24, BI_RGB, 48, 0, 0, 0, 0};
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof file + sizeof info;
    file.bfSize = file.bfOffBits + 48;
    HANDLE h = ::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    unsigned char pixels[48];
    std::fill(pixels, pixels + 48, 0x80);
    ::WriteFile(h, &file, sizeof file, &written, nullptr);
    ::WriteFile(h, &info, sizeof info, &written, nullptr);
    ::WriteFile(h, pixels, sizeof pixels, &written, nullptr);
    ::CloseHandle(h);
    // Starts with the bitmap signature but has no valid header, so this case fails while loading
    // and not for want of a file.
    std::string corrupt = prefix + "13.bmp";
    h = ::CreateFileA(corrupt.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    ::WriteFile(h, "BM not a picture", 16, &written, nullptr);
    ::CloseHandle(h);

    edit.SetEmoticonFolder(prefix.c_str());
    // 99 has no file and 13 is no bitmap: both skipped, the text stays.
    edit.AppendMarkup("<z=12>hi<z=99>the<z=13>re");
    IRichEditOle* ole = edit.GetIRichEditOle();
    ASSERT_NE(ole, nullptr);
    EXPECT_EQ(ole->GetObjectCount(), 1);
    REOBJECT object{};
    object.cbStruct = sizeof object;
    // Without interfaces asked for, the filled structure holds no pointers that would need a
    // release.
    ASSERT_EQ(ole->GetObject(0, &object, REO_GETOBJ_NO_INTERFACES), S_OK);
    EXPECT_EQ(object.cp, 0);  // in front of "hi"
    ole->Release();
    std::string text = Text();
    // The picture takes a position of its own in the text, so only the last seven bytes are
    // compared.
    EXPECT_EQ(text.substr(text.size() - 7), "hithere");
    ::DeleteFileA(path.c_str());
    ::DeleteFileA(corrupt.c_str());
}

TEST_F(ChatFixture, AppendingScrollsToTheEnd) {
    edit.MoveWindow(0, 0, 200, 40);
    for (int i = 0; i < 40; ++i) {
        edit.AppendMarkup("<c=255>line\r\n");
    }
    EXPECT_GT(edit.GetFirstVisibleLine(), 20);
    // Moving away from the end first makes the empty append the only thing that can bring the view
    // back.
    edit.SendMessage(WM_VSCROLL, SB_TOP, 0);
    ASSERT_EQ(edit.GetFirstVisibleLine(), 0);
    edit.AppendMarkup("");  // nothing appended, but still scrolled
    EXPECT_GT(edit.GetFirstVisibleLine(), 20);
}

TEST_F(ChatFixture, ALongSessionKeepsEveryLine) {
    // Far more than the rich edit's default limit of 32767 characters.
    EXPECT_EQ(edit.SendMessage(EM_GETLIMITTEXT), kChatOutputTextLimit);
    std::string markup;
    long expected = 4;  // "last"
    for (int i = 0; i < 10000; ++i) {
        std::string line = "line " + std::to_string(i);
        markup += "<c=255>" + line + "\r\n";
        expected += static_cast<long>(line.size()) + 1;  // the control keeps "\r\n" as one '\r'
    }
    edit.AppendMarkup(markup.c_str());
    edit.AppendMarkup("<c=65280>last");
    GETTEXTLENGTHEX length{GTL_NUMCHARS, CP_ACP};
    long total = static_cast<long>(edit.SendMessage(EM_GETTEXTLENGTHEX, reinterpret_cast<WPARAM>(&length), 0));
    EXPECT_EQ(total, expected);
    char tail[8] = "";
    TEXTRANGEA range{{total - 4, total}, tail};
    edit.SendMessage(EM_GETTEXTRANGE, 0, reinterpret_cast<LPARAM>(&range));
    EXPECT_STREQ(tail, "last");
    EXPECT_EQ(FormatAt(total - 4, total).crTextColor, 65280u);
}

TEST_F(ChatFixture, EmptyTextAppendsNothing) {
    edit.AppendMarkup("");
    edit.AppendMarkup(nullptr);
    EXPECT_EQ(Text(), "");
}

}  // namespace
