/*
 * Runs the presenter and the renderer against live GDI targets, a small popup window and a memory
 * bitmap, and compares the pixels that arrive. A test renders, lets the window handle its messages
 * and then copies the target into a bitmap of its own, whose pixels can be read as numbers. The
 * sprite's buffer, geometry and payload live together in one object, which the layer reaches
 * through pointers.
 */
#include "engine/render/GdiPresenter.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Reads a device context's pixels back as 0x00RRGGBB.
std::vector<DWORD> ReadBack(HDC source, int w, int h) {
    HDC dc = CreateCompatibleDC(source);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = w;
    // The negative height puts the top row first, so pixel (x, y) is found at y * w + x.
    info.bmiHeader.biHeight = -h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bmp = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(dc, bmp);
    BitBlt(dc, 0, 0, w, h, source, 0, 0, SRCCOPY);
    GdiFlush();
    // The pixels belong to the bitmap and go with it, so they are copied out before it is deleted.
    std::vector<DWORD> out(static_cast<const DWORD*>(bits), static_cast<const DWORD*>(bits) + std::size_t(w) * h);
    for (DWORD& p : out) p &= 0xFFFFFF;
    SelectObject(dc, old);
    DeleteObject(bmp);
    DeleteDC(dc);
    return out;
}

// The record points at pixels and the payload at the record, so a copied Canvas would still point
// into the first one. It has to stay in place while a layer uses its geometry and payload.
struct Canvas {
    std::vector<DWORD> pixels;
    CanvasRecord record{};
    SpriteGeometry geometry{};
    ResourcePayload payload{};
    Canvas(int x, int y, int w, int h, DWORD colour) : pixels(std::size_t(w) * h, colour) {
        record.width = w;
        record.height = h;
        record.pixels = pixels.data();
        record.backColor = kEngineNoColor;
        geometry.x = x;
        geometry.y = y;
        geometry.width = w;
        geometry.height = h;
        geometry.z = 1;
        payload.typeCode = kKindCanvas;
        payload.record = &record;
    }
};

class Window {
public:
    Window(int w, int h) {
        WNDCLASSA wc = {};
        // The default procedure and a class without a background brush paint nothing, so what is
        // on the window comes from the test's own drawing.
        wc.lpfnWndProc = DefWindowProcA;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "RenderPresenterTest";
        RegisterClassA(&wc);
        // Topmost so that nothing covers it, never activated so that it takes no other test's focus.
        hwnd = CreateWindowExA(WS_EX_TOPMOST | WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW, wc.lpszClassName, "render",
                               WS_POPUP, 10, 10, w, h, nullptr, nullptr, wc.hInstance, nullptr);
        ShowWindow(hwnd, SW_SHOWNOACTIVATE);
        UpdateWindow(hwnd);
        Pump();
    }
    ~Window() { DestroyWindow(hwnd); }
    static void Pump() {
        MSG msg;
        // Twenty rounds of 5 ms give messages that arrive late about a tenth of a second to be
        // handled.
        for (int i = 0; i < 20; ++i) {
            while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
            Sleep(5);
        }
    }
    HWND hwnd = nullptr;
};

TEST(GdiPresenter, FramesReachTheWindowAndDirtyFramesTouchOnlyTheirRectangles) {
    const int w = 64, h = 48;
    Window window(w, h);
    ASSERT_TRUE(window.hwnd);
    HDC dc = GetDC(window.hwnd);
    CGdiPresenter presenter;
    CScreenRenderer renderer(nullptr, &presenter);
    renderer.InitScreen(dc, w, h);
    renderer.SetBackgroundColor(RGB(10, 20, 30), 0);
    Canvas box(20, 20, 8, 6, 0xFF336699u);  // opaque over opaque: each channel one step lower
    renderer.AddLayerItem(3, "", 1, 0, &box.geometry, 1.0, 1, &box.payload);
    ASSERT_EQ(renderer.Render(1, dc), 0);
    Window::Pump();
    std::vector<DWORD> shown = ReadBack(dc, w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The box is 8 by 6 about (20, 20): half sizes 4 and 3 put it at columns 16 to 23 and
            // rows 17 to 22.
            const bool inBox = x >= 16 && x < 24 && y >= 17 && y < 23;
            ASSERT_EQ(shown[y * w + x], inBox ? 0x00326598u : 0x000A141Eu) << x << "," << y;
        }
    // Scribble on the window outside the box; a dirty frame for the box leaves the scribble.
    HBRUSH brush = CreateSolidBrush(RGB(255, 0, 0));
    RECT scribble = {0, 0, 4, 4};
    FillRect(dc, &scribble, brush);
    DeleteObject(brush);
    // The geometry is changed in place before the update. The layer still knows the old position
    // from its snapshot, so both places become dirty.
    box.geometry.x = 40;
    renderer.UpdateLayerItemGeometry(3, 1, 2, 0, 1.0, &box.geometry);
    ASSERT_EQ(renderer.Render(2, dc), 0);
    Window::Pump();
    shown = ReadBack(dc, w, h);
    // The corner lies outside both the old and the new box, so the red survives there.
    EXPECT_EQ(shown[0], 0x00FF0000u);
    EXPECT_EQ(shown[20 * w + 20], 0x000A141Eu);  // the old place is background again
    EXPECT_EQ(shown[20 * w + 40], 0x00326598u);
    ReleaseDC(window.hwnd, dc);
}

TEST(GdiPresenter, AMemoryTargetGivesItsBitmapSizeAndIsCapturedInModeOne) {
    HDC screen = GetDC(nullptr);
    HDC target = CreateCompatibleDC(screen);
    // The bitmap is made from the screen DC; one made from the new memory DC would be monochrome.
    HBITMAP bmp = CreateCompatibleBitmap(screen, 30, 20);
    HGDIOBJ old = SelectObject(target, bmp);
    RECT all = {0, 0, 30, 20};
    HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
    FillRect(target, &all, brush);
    DeleteObject(brush);
    CGdiPresenter presenter;
    int w = 0, h = 0;
    ASSERT_TRUE(presenter.TargetSize(target, &w, &h));
    EXPECT_EQ(w, 30);
    EXPECT_EQ(h, 20);
    CScreenRenderer renderer(nullptr, &presenter);
    renderer.InitScreen(target, 30, 20);
    renderer.SetBackgroundMode(1);
    renderer.InvalidateAll();
    ASSERT_EQ(renderer.Render(1, target), 0);
    // No item was added, so this colour can come only from the target's own contents, RGB(1, 2,
    // 3).
    EXPECT_EQ(renderer.WorkBuffer().pixels[5 * 30 + 5], 0x00010203u);
    SelectObject(target, old);
    DeleteObject(bmp);
    DeleteDC(target);
    ReleaseDC(nullptr, screen);
}

}  // namespace
