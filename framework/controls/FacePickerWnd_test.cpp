/*
 * Runs the picker against real bitmap files and real windows. The fixture gives each test its own
 * temporary folder and a hidden pane that records the numbers it receives. A test writes its files
 * first and opens a picker afterwards, because the folder is read during creation; it then
 * inspects the child windows and clicks them with BM_CLICK.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "framework/controls/FacePickerWnd.h"
#include "tests/fixtures/SkinWriter.h"

namespace {

// The chat pane's side: the faces it was sent.
class Pane : public CWnd {
public:
    std::vector<WPARAM> faces;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
        if (message == WM_FACE_CHOSEN) {
            faces.push_back(wParam);
            *result = 0;
            return TRUE;
        }
        return CWnd::OnWndMsg(message, wParam, lParam, result);
    }
};

class FaceFolder : public ::testing::Test {
protected:
    void SetUp() override {
        char temp[MAX_PATH] = "";
        ::GetTempPathA(MAX_PATH, temp);
        // The test's name keeps the folders apart, and the closing backslash is needed because
        // file names are appended directly.
        folder = std::string(temp) + "faces_" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + "\\";
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
        std::filesystem::create_directories(folder, ignored);
        ASSERT_TRUE(pane.CreateEx(0, AfxRegisterWndClass(0), "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    }
    void TearDown() override {
        // A read-only file can make the removal below fail on Windows, so the attribute is cleared
        // first.
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            ::SetFileAttributesA(entry.path().string().c_str(), FILE_ATTRIBUTE_NORMAL);
        }
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    void Face(const std::string& name, int width = 20) {
        ASSERT_TRUE(WriteSolidBitmap(folder + name, width, 20, RGB(200, 40, 40)));
    }
    void Open(CFacePickerWnd& picker) {
        // Both setters come before CreateEx, which loads the faces before it returns.
        picker.SetFolder(folder.c_str());
        picker.SetNotifyWindow(pane);
        ASSERT_TRUE(picker.CreateEx(0, AfxRegisterWndClass(0), "", WS_POPUP, 0, 0, 0, 0, pane, nullptr));
    }
    std::set<int> ButtonIds(const CFacePickerWnd& picker) const {
        std::set<int> ids;
        for (HWND child = ::GetWindow(picker, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
            ids.insert(::GetDlgCtrlID(child));
        }
        return ids;
    }

    std::string folder;
    Pane pane;
};

TEST_F(FaceFolder, NumberedBitmapsBecomeButtonsAndAClickSendsTheNumber) {
    Face("1.bmp");
    Face("2.bmp");
    Face("12.bmp");
    Face("abc.bmp");
    Face("0.bmp");
    Face("5.bmp");
    ::SetFileAttributesA((folder + "5.bmp").c_str(), FILE_ATTRIBUTE_READONLY);
    // The number must lead the name: "bad7.bmp" reads as 0 and is skipped. "8.bmp" passes that
    // check but fails to load as a bitmap.
    std::ofstream(folder + "bad7.bmp") << "not a bitmap";
    std::ofstream(folder + "8.bmp") << "not a bitmap either";
    std::ofstream(folder + "face.ini") << "[Remark]\n12=微笑\n";
    CFacePickerWnd picker;
    Open(picker);
    EXPECT_EQ(picker.GetFaceCount(), 3);
    EXPECT_EQ(ButtonIds(picker), (std::set<int>{1, 2, 12}));
    int width = 0, height = 0;
    picker.GetPickerSize(width, height);
    EXPECT_EQ(width, 240);
    EXPECT_EQ(height, 24);
    const HWND twelve = ::GetDlgItem(picker, 12);
    RECT cell;
    ::GetWindowRect(twelve, &cell);
    EXPECT_EQ(cell.right - cell.left, 24);
    // The window was created hidden, so without this the visibility check after the click would
    // prove nothing.
    picker.ShowWindow(SW_SHOWNOACTIVATE);
    ::SendMessageA(twelve, BM_CLICK, 0, 0);
    EXPECT_EQ(pane.faces, std::vector<WPARAM>{12});
    EXPECT_FALSE(picker.IsWindowVisible());  // hidden once a face is chosen
    auto* button = static_cast<CIconButton*>(CWnd::FromHandlePermanent(twelve));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->GetColor(2), 0xFFFFFFu);
    EXPECT_EQ(button->GetColor(0), 0x000000u);  // black under the mouse
}

TEST_F(FaceFolder, RowsOfTenAtMost256AndWideBitmaps) {
    // The 40-pixel bitmap becomes two pictures in the image list but stays one face, so the count
    // is 11, not 12.
    for (int i = 1; i <= 11; ++i) Face(std::to_string(i) + ".bmp", i == 1 ? 40 : 20);  // 1.bmp is two wide
    CFacePickerWnd eleven;
    Open(eleven);
    EXPECT_EQ(eleven.GetFaceCount(), 11);
    int width = 0, height = 0;
    eleven.GetPickerSize(width, height);
    EXPECT_EQ(height, 48);
    // Files 1 to 11 are still there, so the second picker finds 300 bitmaps and stops at its
    // limit.
    for (int i = 12; i <= 300; ++i) Face(std::to_string(i) + ".bmp");
    CFacePickerWnd many;
    Open(many);
    EXPECT_EQ(many.GetFaceCount(), 256);
}

TEST_F(FaceFolder, AFaceNumberedAbove256IsShownButSendsNothing) {
    Face("300.bmp");
    Face("2.bmp");
    CFacePickerWnd picker;
    Open(picker);
    EXPECT_EQ(ButtonIds(picker), (std::set<int>{2, 300}));
    ::SendMessageA(::GetDlgItem(picker, 300), BM_CLICK, 0, 0);
    EXPECT_TRUE(pane.faces.empty());
    ::SendMessageA(::GetDlgItem(picker, 2), BM_CLICK, 0, 0);
    // The same route delivers 2, so the silence after clicking 300 comes from the range check and
    // not from a missing notify window.
    EXPECT_EQ(pane.faces, std::vector<WPARAM>{2});
}

// With no match the search ends at once, yet creation still succeeds; the height is (0 + 9) / 10 =
// 0 rows.
TEST_F(FaceFolder, NoFacesGiveAnEmptyPicker) {
    CFacePickerWnd picker;
    Open(picker);
    int width = 0, height = 0;
    picker.GetPickerSize(width, height);
    EXPECT_EQ(picker.GetFaceCount(), 0);
    EXPECT_EQ(height, 0);
}

}  // namespace
