// The entity kinds: a CResourceObject with its own type code, free callback and payload.
// The factory stores the concrete kind, so code that knows an entity's type code may cast the
// stored entity to its kind (AsKind).
#pragma once

#include "engine/core/ResourceObject.h"

#include <memory>

// Builds the kind for a factory type code; null for an unknown code.
std::unique_ptr<CResourceObject> MakeEntityKind(DWORD typeCode);

// The entity as its kind, null when the type code differs.
template <typename Kind>
Kind* AsKind(CResourceObject* entity) {
    return entity && entity->GetTypeCode() == Kind::kTypeCode ? static_cast<Kind*>(entity) : nullptr;
}

// (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF), plus opaque alpha when c is not the key.
DWORD ToArgb(COLORREF color, COLORREF key);

// Canvases are refused above this size on a side.
constexpr int kMaxCanvasSide = 8192;

void FreeCanvasRecord(void* record, DWORD recordSize);
void FreeSequenceState(void* record, DWORD recordSize);
void FreeItemPoolRecord(void* record, DWORD recordSize);
void FreeEntryList(void* record, DWORD recordSize);
void FreeParticleRecord(void* record, DWORD recordSize);

class CCanvasResource : public CResourceObject {
public:
    static constexpr DWORD kTypeCode = kKindCanvas;
    CCanvasResource() : CResourceObject(kKindCanvas, FreeCanvasRecord) {}

    // Nothing for a side that is not positive or above kMaxCanvasSide. The third argument is
    // not used.
    int Create(int width, int height, int unused, COLORREF baseColor);
    CanvasRecord* Record() const;
    void Clear();
    void SetBaseColor(COLORREF color);
    void SetBackColor(COLORREF color);
    void SetTextColor(COLORREF color);
    void SetFont(int height, int weight, const char* face);
    void SetPixel(int x, int y, COLORREF color);
    void DrawBorder(COLORREF color);
    void ApplyColorKey();
    // Scales the pixels (the entity's own size stays).
    void SetSize(int width, int height);
    using CResourceObject::GetWidth;
    void SetTextRenderer(ITextRenderer* renderer, int copyStyle);
    void DrawText(int x, int y, const char* markup);
    void FitToText(const char* markup);
    void DrawImage(int x, int y, const ImageRef& image, int width, int height, double angle,
                   double opacity, COLORREF key);
    void DrawImageCentered(int x, int y, const ImageRef& image, int width, int height, double angle,
                           double opacity, COLORREF key);
    void DrawCanvas(CCanvasResource* other, int x, int y, int width, int height, double angle,
                    double opacity, COLORREF key);

private:
    void DrawAt(int cx, int cy, const ImageRes& image, int sx, int sy, int sw, int sh, int width,
                int height, double angle, double opacity, COLORREF key);
};

class CPictureResource : public CResourceObject {
public:
    static constexpr DWORD kTypeCode = kKindPicture;
    CPictureResource() : CResourceObject(kKindPicture, FreeKindRecord) {}

    int Create(DWORD imageId, int sourceX, int sourceY, int width, int height, int unused, COLORREF backColor);
    int Load(DWORD imageId, int sourceX, int sourceY, int width, int height, int unused, COLORREF backColor) {
        return Create(imageId, sourceX, sourceY, width, height, unused, backColor);
    }
    int SetImage(DWORD imageId, int sourceX, int sourceY, int width, int height, COLORREF backColor);
    PictureRecord* Record() const;
    void SetBackColor(COLORREF color);
    COLORREF GetBackColor() const;
    int GetFrame() const;
    // 0 without record, without image or for an image without frames.
    int GetFrameCount() const;
    ImageRef* GetImageRef(ImageRef* out) const;
    int SetFrame(int n);
    int NextFrame();
    int GetFrameDelay(int n) const;
    int GetTotalDuration() const;
    int GetDurationRange(int from, int to) const;
    int SetFrameAtTime(DWORD t);

private:
    int ShowFrame(int n, bool alwaysUpdate);
};

class CCopyResource : public CResourceObject {
public:
    static constexpr DWORD kTypeCode = kKindCopy;
    CCopyResource() : CResourceObject(kKindCopy, FreeKindRecord) {}
    int CopyFrom(CResourceObject* source, int takeGeometry);
};

class CSequenceResource : public CResourceObject {
public:
    static constexpr DWORD kTypeCode = kKindSequence;
    CSequenceResource() : CResourceObject(kKindSequence, FreeSequenceState) {}
};

// Advances a sequence to the time; 0, 1, 2 or 4096 (see the kind's notes).
int StepAnimationSequence(SequenceState* state, DWORD now);

class CItemPoolResource : public CResourceObject {
public:
    static constexpr DWORD kTypeCode = kKindItemPool;
    CItemPoolResource() : CResourceObject(kKindItemPool, FreeItemPoolRecord) {}
    int Create();
};

class CCallbackListResource : public CResourceObject {
public:
    static constexpr DWORD kTypeCode = kKindCallbackList;
    CCallbackListResource() : CResourceObject(kKindCallbackList, FreeEntryList) {}
    // Copies the entries; with releaseInput 1 the input (new[]) is deleted.
    int Create(CallbackEntry* entries, int count, int releaseInput);
};

class CParticleBurstResource : public CResourceObject {
public:
    static constexpr DWORD kTypeCode = kKindParticleBurst;
    CParticleBurstResource() : CResourceObject(kKindParticleBurst, FreeParticleRecord) {}
    // Cuts the rectangle to the 32-bit image; 0 when nothing of it lies on the image.
    int Create(DWORD imageId, int sourceX, int sourceY, int width, int height);
};

Particle* SpawnParticle();
int StepParticle(Particle* particle);
