// Off Windows the core has no device contexts: the renderer keeps each frame in its work buffer.
#include "engine/host/HostSurface.h"

namespace {
class CNullHostSurface : public IHostSurface {
public:
    void BuildBackBuffers(void*, int, int) override {}
    void BuildDeviceBuffer(void*, int, int) override {}
    void* BackContext() override { return nullptr; }
    void CopyBackToOverlay(int, int) override {}
    void OverlayText(int, int, const char*) override {}
    void OverlayOutline(const RECT&) override {}
    void StretchToDevice(Buffer, int, int, int, int) override {}
    void Paint(void*, Buffer, int, int) override {}
    void ReleaseBackBuffers() override {}
};
}  // namespace

IHostSurface* NewHostSurface() { return new CNullHostSurface(); }
