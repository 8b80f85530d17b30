// The desktop's capture through GDI.
#include "engine/render/Screenshot.h"

#include "engine/base/EngineLog.h"

#include <windows.h>

// Copies the screen into a bitmap of its own depth, then reads that bitmap's bits into memory for
// the conversion. Failures after the device context is obtained fall through to one clean-up.
int CaptureScreenToJpeg(const std::string& path, int quality) {
    HWND desktop = GetDesktopWindow();
    HDC screen = GetDC(desktop);
    if (!screen) return 0;
    const int bitsPerPixel = GetDeviceCaps(screen, BITSPIXEL);
    const int width = GetDeviceCaps(screen, HORZRES);
    const int height = GetDeviceCaps(screen, VERTRES);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = memory ? CreateCompatibleBitmap(screen, width, height) : nullptr;
    std::vector<BYTE> bits;
    bool copied = false;
    if (bitmap) {
        HGDIOBJ old = SelectObject(memory, bitmap);
        copied = BitBlt(memory, 0, 0, width, height, screen, 0, 0, SRCCOPY) != 0;
        // GetDIBits needs the bitmap not to be selected into a device context, so the old object
        // goes back first.
        SelectObject(memory, old);
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = height;  // bottom-up
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = static_cast<WORD>(bitsPerPixel);
        info.bmiHeader.biCompression = BI_RGB;
        // Must match the row length ScreenBitsToRgb works out, or its rows would drift: 1367
        // pixels of 16 bits take 2734 bytes, padded to 2736.
        const std::size_t stride = (static_cast<std::size_t>(width) * bitsPerPixel / 8 + 3) & ~static_cast<std::size_t>(3);
        bits.resize(stride * height);
        // Other depths leave bits zeroed; ScreenBitsToRgb then refuses them, which leads to the
        // log line.
        if (copied && (bitsPerPixel == 32 || bitsPerPixel == 16))
            copied = GetDIBits(memory, bitmap, 0, height, bits.data(), &info, DIB_RGB_COLORS) == height;
    }
    if (bitmap) DeleteObject(bitmap);
    if (memory) DeleteDC(memory);
    ReleaseDC(desktop, screen);
    std::vector<BYTE> rgb;
    if (!copied || !ScreenBitsToRgb(bits.data(), bitsPerPixel, width, height, rgb)) {
        WriteGameLog("截图失败: 屏幕%d位", bitsPerPixel);
        return 0;
    }
    return SaveRgbAsJpeg(path, rgb.data(), width, height, quality);
}
