// The web charge window: the payment site's charge page in a frameless skinned window with its
// own close button, on a signed address. CTemplateFreeDialog makes a dialog from a template
// built in memory; CChargeHtmlCtrl is the page control, which refuses command addresses and
// notes navigation errors.
#pragma once

#include <string>

#include "game/dialogs/ChargeRules.h"
#include "platform/mfc/CButton.h"
#include "platform/mfc/CDialog.h"
#include "platform/mfc/CGdiObject.h"
#include "utility/ui/HtmlControls.h"

class CTemplateFreeDialog : public CDialog {
public:
    CTemplateFreeDialog() = default;
    // Builds the template from the fields and creates the dialog modeless without a parent, then
    // shows it. FALSE (after a message box for a memory failure) when no window was made.
    BOOL CreateFromFields();
    BOOL OnInitDialog() override;

protected:
    charge::TemplateFields m_fields;
    std::string m_caption = charge::kDefaultCaption;
};

class CChargeHtmlCtrl : public CHtmlCtrl {
public:
    void OnBeforeNavigate2(const char* url, DWORD flags, const char* targetFrame, std::vector<BYTE>& postedData,
                           const char* headers, BOOL* cancel) override;
    void OnDocumentComplete(const char* url) override;
    void OnNavigateError(const char* url, const char* frame, DWORD statusCode, BOOL* cancel) override;
    void OnStatusTextChange(const char*) {}

    bool NavigationFailed() const { return m_navigationError; }
    bool PageLoaded() const { return m_pageLoaded; }

private:
    bool m_navigationError = false;
    bool m_pageLoaded = false;
};

// The close button: four state pictures cut from one strip (normal, pressed, focused, disabled).
class CChargeCloseButton : public CButton {
public:
    ~CChargeCloseButton() override { DeleteBitmaps(); }
    bool HasBitmaps() const { return m_bitmaps[0] != nullptr; }
    SIZE BitmapSize() const { return m_size; }
    void DeleteBitmaps();
    HBITMAP* Bitmaps() { return m_bitmaps; }
    void SetBitmapSize(SIZE size) { m_size = size; }
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

private:
    HBITMAP m_bitmaps[4] = {};
    SIZE m_size{};
};
// 1 when the file's picture was cut into the button's four bitmaps; 0 (pictures untouched) when
// the file cannot be read or a copy fails.
int LoadButtonBitmaps(CChargeCloseButton& button, const char* file);

const UINT kChargeCloseId = 100001;
const UINT kChargeControlId = 100000;

class CWebChargeDlg : public CTemplateFreeDialog {
public:
    CWebChargeDlg();
    ~CWebChargeDlg() override;

    // 0 when the base address is empty; else keeps both and creates the window.
    int Open(const char* baseAddress, int initialAmount);
    // The signed address the page was sent to (empty when refused).
    const std::string& Address() const { return m_address; }
    CChargeHtmlCtrl& Page() { return m_page; }
    CChargeCloseButton& CloseButton() { return m_close; }

    BOOL OnInitDialog() override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    void OnOK() override {}
    void OnCancel() override { Close(); }
    void PostNcDestroy() override {}  // a member of the application

    // Where the window's parts come from; the program folder by default.
    void SetSkinFolder(const std::string& folder) { m_skinFolder = folder; }

private:
    void Close();
    void Paint();
    std::string BuildAddress() const;

    CChargeHtmlCtrl m_page;
    CChargeCloseButton m_close;
    HBITMAP m_frame = nullptr;
    std::string m_baseAddress;
    int m_initialAmount = charge::kInitialAmount;
    std::string m_address;
    std::string m_skinFolder;
    CFont m_captionFont;
};

// The payment site's address: [PAY] ChargeUrl of the settings file.
std::string ReadChargeBaseAddress(const char* settingsPath);
// The application's pay page: opens the dialog on the payment site's address with the amount 10
// unless its window exists already.
void OpenPayPage(CWebChargeDlg& dialog);
