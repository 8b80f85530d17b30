// The core's drawing buffers as GDI memory contexts and compatible bitmaps.
#include "engine/host/HostSurface.h"

#include <windows.h>

#include <cstring>

namespace {

// A memory context with its own bitmap selected. There is no destructor, so the owner has to call
// Release; copying one would leave two owners of the same handles.
struct MemoryBuffer {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ previous = nullptr;

    void Release() {
        // GDI does not delete a bitmap that is still selected into a context, so the original one
        // goes back first.
        if (dc && previous) SelectObject(dc, previous);
        if (bitmap) DeleteObject(bitmap);
        if (dc) DeleteDC(dc);
        dc = nullptr;
        bitmap = nullptr;
        previous = nullptr;
    }
    // True means that there is a context, not that there is a bitmap: with a width or height of 0
    // the context keeps its default bitmap. The new bitmap is made compatible with the window,
    // because a fresh memory context would give a monochrome one.
    bool Make(HDC window, int width, int height) {
        Release();
        dc = CreateCompatibleDC(window);
        bitmap = dc && width > 0 && height > 0 ? CreateCompatibleBitmap(window, width, height) : nullptr;
        if (bitmap) previous = SelectObject(dc, bitmap);
        return dc != nullptr;
    }
};

class CGdiHostSurface : public IHostSurface {
public:
    // The pen goes last, after ReleaseBackBuffers has taken it out of the overlay context.
    ~CGdiHostSurface() override {
        ReleaseBackBuffers();
        m_device.Release();
        if (m_pen) DeleteObject(m_pen);
    }

    void BuildBackBuffers(void* windowContext, int width, int height) override {
        HDC window = static_cast<HDC>(windowContext);
        m_back.Make(window, width, height);
        // On a rebuild the old overlay context still holds m_pen, so its original pen is put back
        // before Make deletes that context. The pen itself is made once and kept for later
        // contexts.
        if (m_overlay.dc) {
            if (m_overlayPen) SelectObject(m_overlay.dc, m_overlayPen);
        } else if (!m_pen) {
            m_pen = CreatePen(PS_SOLID, 1, 0x2DFE27);
        }
        m_overlay.Make(window, width, height);
        if (m_overlay.dc) {
            SetBkMode(m_overlay.dc, TRANSPARENT);
            // A COLORREF has red in the low byte, so 255 is pure red.
            SetTextColor(m_overlay.dc, 255);
            m_overlayPen = SelectObject(m_overlay.dc, m_pen);
        }
    }

    void BuildDeviceBuffer(void* windowContext, int width, int height) override {
        if (!m_device.Make(static_cast<HDC>(windowContext), width, height)) return;
        // GDI requires the brush origin to be set again after choosing HALFTONE, or brushes may be
        // misaligned.
        SetStretchBltMode(m_device.dc, HALFTONE);
        SetBrushOrgEx(m_device.dc, 0, 0, nullptr);
    }

    void* BackContext() override { return m_back.dc; }

    void CopyBackToOverlay(int width, int height) override {
        if (m_overlay.dc && m_back.dc) BitBlt(m_overlay.dc, 0, 0, width, height, m_back.dc, 0, 0, SRCCOPY);
    }

    void OverlayText(int x, int y, const char* text) override {
        if (m_overlay.dc && text) TextOutA(m_overlay.dc, x, y, text, static_cast<int>(std::strlen(text)));
    }

    // LineTo leaves out its end point, but the next line starts there, so the corners are closed.
    // The right and bottom lines lie on r.right and r.bottom: for 10 to 20 the outline covers
    // column 20 too.
    void OverlayOutline(const RECT& r) override {
        if (!m_overlay.dc) return;
        MoveToEx(m_overlay.dc, r.left, r.top, nullptr);
        LineTo(m_overlay.dc, r.right, r.top);
        LineTo(m_overlay.dc, r.right, r.bottom);
        LineTo(m_overlay.dc, r.left, r.bottom);
        LineTo(m_overlay.dc, r.left, r.top);
    }

    void StretchToDevice(Buffer source, int width, int height, int deviceWidth, int deviceHeight) override {
        HDC from = Context(source);
        if (from && m_device.dc) StretchBlt(m_device.dc, 0, 0, deviceWidth, deviceHeight, from, 0, 0, width, height, SRCCOPY);
    }

    void Paint(void* windowContext, Buffer source, int width, int height) override {
        HDC from = Context(source);
        if (from && windowContext) BitBlt(static_cast<HDC>(windowContext), 0, 0, width, height, from, 0, 0, SRCCOPY);
    }

    // May be called repeatedly, as the handles are cleared. The device buffer is kept.
    void ReleaseBackBuffers() override {
        if (m_overlay.dc && m_overlayPen) SelectObject(m_overlay.dc, m_overlayPen);
        m_overlayPen = nullptr;
        m_back.Release();
        m_overlay.Release();
    }

private:
    // kNone gives null, which makes the copying methods do nothing.
    HDC Context(Buffer b) const {
        switch (b) {
            case kBack: return m_back.dc;
            case kOverlay: return m_overlay.dc;
            case kDevice: return m_device.dc;
            default: return nullptr;
        }
    }

    MemoryBuffer m_back, m_overlay, m_device;
    HPEN m_pen = nullptr;
    HGDIOBJ m_overlayPen = nullptr;
};

}  // namespace

IHostSurface* NewHostSurface() { return new CGdiHostSurface(); }
