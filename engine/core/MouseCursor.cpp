#include "engine/core/MouseControl.h"

#ifdef _WIN32

namespace {

class CWin32CursorHost : public ICursorHost {
public:
    // A null name stands for the arrow; other names are system cursor identifiers (IDC_*).
    void* LoadSystemCursor(const char* name) override {
        return LoadCursorA(nullptr, name ? name : reinterpret_cast<LPCSTR>(IDC_ARROW));
    }
    void ShowCursor(void* cursor) override {
        if (cursor) SetCursor(static_cast<HCURSOR>(cursor));
    }
};

}  // namespace

ICursorHost* GetPlatformCursorHost() {
    static CWin32CursorHost host;
    return &host;
}

#else

ICursorHost* GetPlatformCursorHost() { return nullptr; }

#endif
