// The client's web panes: CFixHtmlView (navigation with posted data, and a filter that lets the
// browser go only to hosts of the allow-list file), CHtmlCtrl (that view as a child control made
// in place of a dialog's static control) and CCommandHtmlCtrl (hands the platform's command
// addresses to a URL command object instead of navigating, and clicks links by their text).
//
// Without a browser control (not installed) a pane shows a short notice and the last address it
// was sent to as a link; a click opens that address outside the client, through the same rules.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "platform/compat/WindowMessages.h"
#include "platform/mfc/CHtmlView.h"

class CFixHtmlView : public CHtmlView {
public:
    // The allow-list file's key ([KEYS] AllowListKey), for every view of the process; without
    // one the filter refuses everything.
    static void SetAllowListKey(const std::vector<BYTE>& key);
    // Where addresses opened outside the client go; the system's handler (one argument) by default.
    static void SetExternalOpener(void (*open)(const char* address));

    // The browser's Navigate; without a browser the pane shows the address as its link.
    void Navigate(const char* address, DWORD flags = 0, const char* targetFrame = nullptr,
                  const char* headers = nullptr, const void* postData = nullptr, DWORD postLength = 0);
    void EnableFilter(BOOL on) { m_filter = on; }
    void SetAllowListFile(const char* path) { m_allowListFile.Format("%s", path ? path : ""); }
    BOOL IsFilterOn() const { return m_filter; }
    // The address the pane shows while it has no browser.
    const CString& GetShownAddress() const { return m_shownAddress; }
    // Opens the shown address outside the client when the rules allow it (the allow list while the
    // filter is on, else any http or https address); FALSE when refused.
    BOOL OpenShownAddress();

    void OnBeforeNavigate2(const char* url, DWORD flags, const char* targetFrame, std::vector<BYTE>& postedData,
                           const char* headers, BOOL* cancel) override;
    // True when the allow list (read afresh) holds the address's host (parsed, by labels).
    virtual BOOL IsUrlAllowed(const char* address);
    // Appends the allow-list file's hosts, lower case; the list's count, 0 when the file cannot
    // be opened.
    virtual int LoadAllowList(std::vector<std::string>& hosts);

    void OnDraw(CDC* dc) override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

protected:
    std::vector<std::string> ReadHosts();

private:
    RECT LinkRect(HDC dc) const;

    BOOL m_filter = FALSE;
    CString m_allowListFile;
    CString m_shownAddress;
};

class CHtmlCtrl : public CFixHtmlView {
public:
    // Replaces the parent's control with the id by this control (its rectangle and id, visible
    // child). FALSE, creating nothing, when the parent has no such control.
    BOOL CreateFromStatic(UINT id, CWnd* parent);

    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    // A member of its owner: not deleted with its window.
    void PostNcDestroy() override {}
};

class CCommandHtmlCtrl;

// What the command control asks of the object it makes for a command address (the framework's
// URL command).
class IUrlCommand {
public:
    virtual ~IUrlCommand() = default;
    virtual BOOL IsOldScheme() = 0;
    virtual BOOL IsNewScheme() = 0;
    virtual BOOL IsMemberClose() = 0;
    // 1 when the address was taken care of; for "zorold:" and "zornew:" the command has posted
    // WM_URL_COMMAND with itself to its owner control.
    virtual BOOL HandleUrl() = 0;
    virtual BOOL OpenUrl() = 0;
};

class CCommandHtmlCtrl : public CHtmlCtrl {
public:
    using CommandFactory = IUrlCommand* (*)(CCommandHtmlCtrl* owner, const char* address);
    ~CCommandHtmlCtrl() override;

    // Makes the command object of each command address; without one no command is carried out.
    void SetCommandFactory(CommandFactory factory) { m_factory = factory; }
    // While set, the member-close command is also posted to the parent window (which runs and
    // deletes it).
    void SetPostMemberClose(int on) { m_postMemberClose = on; }

    // A command address from the top frame of an allowed page goes to its command object; from
    // anywhere else it is refused. Other addresses go through the filter.
    void OnBeforeNavigate2(const char* url, DWORD flags, const char* targetFrame, std::vector<BYTE>& postedData,
                           const char* headers, BOOL* cancel) override;
    // Clicks every link of the page whose text equals the text; nothing without a browser.
    virtual void ClickLinkByText(const char* text);

    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

protected:
    // The page address the command gate checks: the top frame's; a test may give its own.
    virtual CString PageAddress() const { return GetLocationURL(); }
    virtual bool FromTopFrame() const { return IsEventFromTopFrame(); }

private:
    void OnUrlCommand(WPARAM wParam);

    int m_postMemberClose = 0;
    CommandFactory m_factory = nullptr;
    std::set<IUrlCommand*> m_posted;  // commands on their way to this control by WM_URL_COMMAND
};
