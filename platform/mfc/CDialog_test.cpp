/*
 * Runs the dialog class against real windows: a modeless dialog, a modal one and a template id
 * that does not exist. TestDialog attaches its edit control in OnInitDialog and, when told to,
 * posts itself IDOK so that DoModal ends without a user.
 */
#include "platform/mfc/CDialog.h"

#include <gtest/gtest.h>

namespace {

class TestDialog : public CDialog {
public:
    explicit TestDialog(bool endAtOnce) : CDialog(100), m_endAtOnce(endAtOnce) {}
    bool initialised = false;
    CWnd edit;

    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        initialised = true;
        edit.SubclassDlgItem(1001, this);
        if (m_endAtOnce) {
            // Posted, not sent: the command waits in the queue until OnInitDialog has returned and
            // the message loop runs.
            PostMessage(WM_COMMAND, IDOK, 0);
        }
        return TRUE;
    }

private:
    bool m_endAtOnce;
};

TEST(CDialog, ModelessDialogFromTemplate) {
    TestDialog dlg(false);
    ASSERT_TRUE(dlg.Create(100));
    EXPECT_TRUE(dlg.initialised);
    EXPECT_EQ(CWnd::FromHandlePermanent(dlg), &dlg);
    ASSERT_NE(dlg.edit.m_hWnd, nullptr);
    EXPECT_EQ(dlg.edit.GetDlgCtrlID(), 1001);
    char text[16] = "";
    ::GetDlgItemTextA(dlg, 1002, text, sizeof text);
    EXPECT_STREQ(text, "label");
    dlg.DestroyWindow();
    EXPECT_EQ(dlg.m_hWnd, nullptr);
}

TEST(CDialog, ModalDialogReturnsTheEndResult) {
    TestDialog dlg(true);
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_TRUE(dlg.initialised);
    EXPECT_EQ(dlg.m_hWnd, nullptr);
}

TEST(CDialog, MissingTemplateFails) {
    CDialog dlg(999);
    EXPECT_EQ(dlg.DoModal(), -1);
    EXPECT_FALSE(dlg.Create(999));
}

}  // namespace
