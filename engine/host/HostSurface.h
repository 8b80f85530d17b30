// The drawing buffers of the engine core: the back buffer at the logical size into which every
// frame is rendered, the debug overlay over a copy of it, and the device buffer at the window's
// size onto which a frame is stretched when the two sizes differ. Device contexts are HDCs on
// Windows; off Windows there are none and frames stay in the renderer's work buffer.
#pragma once

#include "platform/compat/compat.h"

class IHostSurface {
public:
    enum Buffer { kNone, kBack, kOverlay, kDevice };

    virtual ~IHostSurface() = default;
    // Remakes the back and overlay buffers at the logical size, compatible with the window's
    // context.
    virtual void BuildBackBuffers(void* windowContext, int width, int height) = 0;
    // Remakes the device buffer (halftone stretching) at the window's size.
    virtual void BuildDeviceBuffer(void* windowContext, int width, int height) = 0;
    // The context that the renderer draws into (the back buffer's).
    virtual void* BackContext() = 0;
    // Copies the back buffer into the overlay buffer.
    virtual void CopyBackToOverlay(int width, int height) = 0;
    virtual void OverlayText(int x, int y, const char* text) = 0;
    // Outlines the rectangle with the overlay pen.
    virtual void OverlayOutline(const RECT& rect) = 0;
    // Stretches a buffer of the logical size onto the device buffer.
    virtual void StretchToDevice(Buffer source, int width, int height, int deviceWidth, int deviceHeight) = 0;
    // Copies a buffer (device size) to the window at (0, 0).
    virtual void Paint(void* windowContext, Buffer source, int width, int height) = 0;
    // Deletes the back and overlay buffers.
    virtual void ReleaseBackBuffers() = 0;
};

// GDI buffers on Windows; elsewhere a surface without contexts.
IHostSurface* NewHostSurface();
