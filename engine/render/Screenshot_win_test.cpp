// A screenshot of the desktop under Wine decodes back to the frame it was taken from.
#include "engine/render/Screenshot.h"

#include "engine/render/ScreenshotTesting.h"
#include "engine/resources/TestResourcePlatform.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

namespace {

constexpr int kPatternWidth = 240, kPatternHeight = 120;

// Ramps in x and y and a diagonal triangle wave: no hard colour edge, which the JPEG's halved
// colour planes would blur far below the bound whatever the capture did.
DWORD PatternPixel(int x, int y) {
    const int t = (x + y) % 64;
    const int r = x * 255 / kPatternWidth, g = y * 255 / kPatternHeight, b = 40 + 160 * (t < 32 ? t : 63 - t) / 31;
    return static_cast<DWORD>((r << 16) | (g << 8) | b);
}

LRESULT CALLBACK PatternProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_PAINT) return DefWindowProcA(window, message, wParam, lParam);
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    std::vector<DWORD> pixels(kPatternWidth * kPatternHeight);
    for (int y = 0; y < kPatternHeight; ++y)
        for (int x = 0; x < kPatternWidth; ++x) pixels[y * kPatternWidth + x] = PatternPixel(x, y);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = kPatternWidth;
    info.bmiHeader.biHeight = -kPatternHeight;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    SetDIBitsToDevice(dc, 0, 0, kPatternWidth, kPatternHeight, 0, 0, 0, kPatternHeight, pixels.data(), &info,
                      DIB_RGB_COLORS);
    EndPaint(window, &paint);
    return 0;
}

// The desktop's pixels, top row first, as 0x00RRGGBB.
std::vector<DWORD> Desktop(int* width, int* height) {
    HDC screen = GetDC(nullptr);
    *width = GetDeviceCaps(screen, HORZRES);
    *height = GetDeviceCaps(screen, VERTRES);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = *width;
    info.bmiHeader.biHeight = -*height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP section = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, section);
    BitBlt(memory, 0, 0, *width, *height, screen, 0, 0, SRCCOPY);
    GdiFlush();
    std::vector<DWORD> out(static_cast<const DWORD*>(bits), static_cast<const DWORD*>(bits) + *width * *height);
    SelectObject(memory, old);
    DeleteObject(section);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    for (DWORD& p : out) p &= 0xFFFFFF;
    return out;
}

TEST(ScreenshotUnderWine, TheDesktopDecodesBackToTheFrame) {
    ResourcePlatformScope platform;
    WNDCLASSA cls = {};
    cls.lpfnWndProc = PatternProc;
    cls.hInstance = GetModuleHandleA(nullptr);
    cls.lpszClassName = "lc_screenshot_pattern";
    RegisterClassA(&cls);
    // Near the bottom right corner, away from the other tests' windows, which open at the top
    // left; on the JPEG's 16-pixel blocks, as the top left corner is.
    const int left = (GetSystemMetrics(SM_CXSCREEN) - kPatternWidth - 16) & ~15;
    const int top = (GetSystemMetrics(SM_CYSCREEN) - kPatternHeight - 16) & ~15;
    HWND window = CreateWindowExA(WS_EX_TOPMOST, cls.lpszClassName, "", WS_POPUP | WS_VISIBLE, left, top, kPatternWidth,
                                  kPatternHeight, nullptr, nullptr, cls.hInstance, nullptr);
    ASSERT_NE(window, nullptr);
    UpdateWindow(window);
    // Captured once the pattern is on the screen (at most three seconds).
    int width = 0, height = 0;
    std::vector<DWORD> frame;
    const DWORD start = GetTickCount();
    do {
        SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
        Sleep(20);
        frame = Desktop(&width, &height);
    } while (frame[top * width + left + kPatternWidth / 2] != PatternPixel(kPatternWidth / 2, 0) &&
             GetTickCount() - start < 3000);
    char folder[MAX_PATH];
    GetTempPathA(MAX_PATH, folder);
    const std::string path = std::string(folder) + "lc_screenshot.jpg";
    ASSERT_EQ(CaptureScreenToJpeg(path, 75), 1);
    DestroyWindow(window);

    ImageRes image{};
    ASSERT_TRUE(DecodeJpegFile(path, image));
    ASSERT_EQ(image.width, width);
    ASSERT_EQ(image.height, height);
    // Other tests' windows come and go on the shared desktop between the two captures, so only the
    // pattern, which stays on top, is compared.
    EXPECT_EQ(frame[top * width + left + kPatternWidth / 2], PatternPixel(kPatternWidth / 2, 0))
        << "the window was not on the screen";
    double squares = 0;
    for (int y = 0; y < kPatternHeight; ++y)
        for (int x = 0; x < kPatternWidth; ++x) {
            const int i = (top + y) * width + left + x;
            const BYTE* p = image.pixels + static_cast<std::size_t>(i) * 4;
            for (int c = 0; c < 3; ++c) {
                const double d = static_cast<double>(p[c]) - ((frame[i] >> (8 * c)) & 0xFF);
                squares += d * d;
            }
        }
    const double mse = squares / (static_cast<double>(kPatternWidth) * kPatternHeight * 3);
    const double psnr = mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
    EXPECT_GT(psnr, 30.0);
    const std::size_t corner = static_cast<std::size_t>(top) * width + left;  // the pattern's top left
    EXPECT_NEAR(image.pixels[corner * 4 + 2], (frame[corner] >> 16) & 0xFF, 24);
    FreeImageContents(image);
    DeleteFileA(path.c_str());
}

} // namespace
