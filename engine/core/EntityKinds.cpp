/*
 * Builds the engine's entity kinds and gives each its behaviour: canvases that own pixels,
 * pictures that step through image frames, timed sequences, copies, item pools, callback lists and
 * particle bursts. An entity starts without a payload; a Create, SetImage or CopyFrom call
 * allocates a record and attaches it with SetOwnedPayload, and later methods reach it through the
 * payload. The free callback given to the constructor undoes that allocation, so each record
 * layout and its free function must change together. Canvas drawing runs through DrawAt or a text
 * renderer and ends in ApplyColorKey, which restores transparency and refreshes the entity.
 * Pictures store an image id and look the image up again on each use, so frame counts and delays
 * follow whatever the resource manager holds at that moment.
 */
#include "engine/core/EntityKinds.h"

#include "engine/core/EngineClock.h"
#include "engine/base/BlockPool.h"
#include "engine/base/EngineRandom.h"
#include "engine/base/EngineText.h"
#include "engine/resources/ImageRes.h"

#include <cstdint>
#include <cstring>

// The object built for a code must be the class whose kTypeCode equals that code, because AsKind
// compares the code and then does an unchecked static_cast. A plain node has no class of its own
// and uses the base with FreeKindRecord.
std::unique_ptr<CResourceObject> MakeEntityKind(DWORD typeCode) {
    switch (typeCode) {
    case kKindNode: return std::make_unique<CResourceObject>(kKindNode, FreeKindRecord);
    case kKindPicture: return std::make_unique<CPictureResource>();
    case kKindSequence: return std::make_unique<CSequenceResource>();
    case kKindItemPool: return std::make_unique<CItemPoolResource>();
    case kKindCallbackList: return std::make_unique<CCallbackListResource>();
    case kKindCopy: return std::make_unique<CCopyResource>();
    case kKindCanvas: return std::make_unique<CCanvasResource>();
    case kKindParticleBurst: return std::make_unique<CParticleBurstResource>();
    default: return nullptr;
    }
}

// Swaps red and blue, since COLORREF keeps red in the low byte and the pixels keep it in bits 16
// to 23: 0x123456 becomes 0xFF563412. The key colour gets alpha 0 but keeps its colour bits, so
// ApplyColorKey can still recognise it.
DWORD ToArgb(COLORREF c, COLORREF key) {
    DWORD v = ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
    return c != key ? v | 0xFF000000u : v;
}

namespace {

// a + b held inside the int range.
int SaturatedSum(long long a, long long b) {
    long long v = a + b;
    return v > INT32_MAX ? INT32_MAX : (v < INT32_MIN ? INT32_MIN : static_cast<int>(v));
}

// A frame's delay from the image's table, held inside the int range (the table comes from files).
int TableDelay(const ImageRes& image, int frame) {
    DWORD d = image.delays[frame];
    return d > 0x7FFFFFFFu ? 0x7FFFFFFF : static_cast<int>(d);
}

// Id 0 and an absent manager both give null, so callers have one case to test. The result should
// be used within the call and not stored, because the manager may free or replace the image later.
ImageRes* LookUpImage(DWORD id) {
    IResourceManager* manager = GetEngineResourceManager();
    return id && manager ? manager->GetImageById(id) : nullptr;
}

const ImageRes* PictureImage(const PictureRecord* r) { return r ? LookUpImage(r->imageId) : nullptr; }

}  // namespace

// ---- Canvas ------------------------------------------------------------------------------------

void FreeCanvasRecord(void* record, DWORD recordSize) {
    // Record size 0 marks a record the payload does not own, so nothing is freed. The pixels have
    // their own mark: pixelBytes other than 0 means the buffer came from new[] and goes with the
    // record.
    if (!record || recordSize == 0) return;
    CanvasRecord* r = static_cast<CanvasRecord*>(record);
    if (r->pixelBytes) delete[] r->pixels;
    delete r;
}

CanvasRecord* CCanvasResource::Record() const {
    return GetPayload() ? static_cast<CanvasRecord*>(GetPayload()->record) : nullptr;
}

int CCanvasResource::Create(int width, int height, int, COLORREF baseColor) {
    // The upper limit also keeps the byte count inside a DWORD: 8192 x 8192 x 4 is 268435456. A
    // refused call returns before anything is allocated, so the entity's payload is untouched.
    if (width <= 0 || height <= 0 || width > kMaxCanvasSide || height > kMaxCanvasSide) return 0;
    auto* r = new CanvasRecord{};
    r->width = width;
    r->height = height;
    std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    r->pixels = new DWORD[count]();
    r->pixelBytes = static_cast<DWORD>(count * 4);
    r->baseColor = baseColor;
    // The key has to be set before Clear runs below, because Clear compares the base colour with
    // it to choose between a transparent and an opaque fill.
    r->colorKey = kEngineNoColor;
    r->backColor = kEngineNoColor;
    std::strcpy(r->style.faceName, "宋体");
    r->style.height = height / 2;
    r->style.weight = 400;
    r->style.wrap = 1;
    SetOwnedPayload(new ResourcePayload{kKindCanvas, 0, static_cast<DWORD>(sizeof(CanvasRecord)),
                                        width, height, r, 0});
    // The qualified call sets the entity's own size. The unqualified name would reach the canvas's
    // SetSize, which returns at once when the size equals the record's. Clear comes after the
    // payload is attached because it finds the record through it.
    CResourceObject::SetSize(width, height);
    Clear();
    return 1;
}

void CCanvasResource::Clear() {
    CanvasRecord* r = Record();
    if (!r || !r->pixels) return;
    // A base colour equal to the key fills with plain 0 and not with the key's colour bits, so an
    // empty canvas is transparent black. Any other base colour fills opaque.
    DWORD fill = r->baseColor == r->colorKey ? 0 : ToArgb(r->baseColor, r->colorKey);
    std::size_t n = static_cast<std::size_t>(r->width) * static_cast<std::size_t>(r->height);
    for (std::size_t i = 0; i < n; ++i) r->pixels[i] = fill;
}

// Changing the base colour repaints the whole canvas and so discards everything drawn on it.
// SetBackColor and SetTextColor store a value and leave the pixels alone.
void CCanvasResource::SetBaseColor(COLORREF color) {
    if (CanvasRecord* r = Record()) {
        r->baseColor = color;
        Clear();
    }
}

void CCanvasResource::SetBackColor(COLORREF color) {
    if (CanvasRecord* r = Record()) r->backColor = color;
}

void CCanvasResource::SetTextColor(COLORREF color) {
    if (CanvasRecord* r = Record()) r->style.color = color;
}

void CCanvasResource::SetFont(int height, int weight, const char* face) {
    CanvasRecord* r = Record();
    if (!r) return;
    r->style.height = height;
    r->style.weight = weight;
    if (face) {
        // The limit passed is one byte less than the field, which leaves room for the terminator
        // written below. A null face changes height and weight and keeps the current name.
        std::size_t n = GbkPrefixLength(face, std::strlen(face), sizeof r->style.faceName - 1);
        std::memcpy(r->style.faceName, face, n);
        r->style.faceName[n] = '\0';
    }
}

void CCanvasResource::SetPixel(int x, int y, COLORREF color) {
    CanvasRecord* r = Record();
    // Points outside the canvas are dropped without an error, so callers may pass coordinates they
    // have not checked. Rows are stored one after another: on a canvas 4 wide, (1, 1) is index 5.
    if (!r || x < 0 || y < 0 || x >= r->width || y >= r->height) return;
    r->pixels[static_cast<std::size_t>(y) * r->width + x] = ToArgb(color, r->colorKey);
}

// The corners are written twice with the same colour, which does no harm. The entity is not
// refreshed here; that comes with the next ApplyColorKey or another update.
void CCanvasResource::DrawBorder(COLORREF color) {
    CanvasRecord* r = Record();
    if (!r) return;
    for (int x = 0; x < r->width; ++x) SetPixel(x, 0, color);
    for (int y = 0; y < r->height; ++y) {
        SetPixel(0, y, color);
        SetPixel(r->width - 1, y, color);
    }
    for (int x = 0; x < r->width; ++x) SetPixel(x, r->height - 1, color);
}

void CCanvasResource::ApplyColorKey() {
    CanvasRecord* r = Record();
    if (!r) return;
    // Passing the key as both arguments gives its colour in pixel order with alpha 0. Only the
    // colour bits are compared, so a pixel that drawing left opaque in the key colour becomes
    // transparent while keeping its colour.
    DWORD key = ToArgb(r->colorKey, r->colorKey) & 0x00FFFFFFu;
    std::size_t n = static_cast<std::size_t>(r->width) * static_cast<std::size_t>(r->height);
    for (std::size_t i = 0; i < n; ++i) {
        if ((r->pixels[i] & 0x00FFFFFFu) == key) r->pixels[i] &= 0x00FFFFFFu;
    }
    // The text and image drawing methods rely on this call for their refresh, so it runs even when
    // no pixel matched the key.
    UpdateResourceObject();
}

void CCanvasResource::SetSize(int width, int height) {
    CanvasRecord* r = Record();
    IEngineDrawing* drawing = GetEngineDrawing();
    // A request for the present size ends here too, which saves a needless scaling pass. Every
    // refusal leaves pixels, record and payload as they were.
    if (!r || !drawing || width <= 0 || height <= 0 || width > kMaxCanvasSide || height > kMaxCanvasSide ||
        (width == r->width && height == r->height)) {
        return;
    }
    DWORD* scaled = drawing->ScaleNearest(r->pixels, r->width, r->height, 0, 0, r->width, r->height, width, height);
    if (!scaled) return;
    // The old buffer goes only after scaling succeeded, since it is the source. The canvas takes
    // over the scaled buffer and later releases it with delete[], so ScaleNearest must return
    // memory from new[].
    if (r->pixelBytes) delete[] r->pixels;
    r->pixels = scaled;
    r->width = width;
    r->height = height;
    r->pixelBytes = static_cast<DWORD>(static_cast<std::size_t>(width) * height * 4);
    // The payload carries its own copy of the size and has to follow the record. The entity's size
    // on the layer is deliberately not part of this.
    GetPayload()->width = width;
    GetPayload()->height = height;
}

// The canvas borrows the renderer: FreeCanvasRecord does not delete it, so it must live as long as
// the canvas may draw with it. Null returns the canvas to a temporary renderer for each call. With
// copyStyle the renderer's current style replaces the canvas's.
void CCanvasResource::SetTextRenderer(ITextRenderer* renderer, int copyStyle) {
    CanvasRecord* r = Record();
    if (!r) return;
    r->textRenderer = renderer;
    if (renderer && copyStyle) renderer->GetStyle(&r->style);
}

void CCanvasResource::DrawText(int x, int y, const char* markup) {
    CanvasRecord* r = Record();
    if (!r || !markup) return;
    if (ITextRenderer* shared = r->textRenderer) {
        // Other users may share this renderer, so its style is saved, swapped for the canvas's and
        // put back after drawing. The temporary renderer below needs no such care because it is
        // deleted straight away.
        TextStyle saved{};
        shared->GetStyle(&saved);
        shared->SetStyle(r->style);
        shared->DrawMarkupText(r->pixels, r->width, r->height, x, y, markup);
        shared->SetStyle(saved);
    } else if (IEngineDrawing* drawing = GetEngineDrawing()) {
        if (ITextRenderer* own = drawing->NewTextRenderer()) {
            own->SetStyle(r->style);
            own->DrawMarkupText(r->pixels, r->width, r->height, x, y, markup);
            drawing->DeleteTextRenderer(own);
        }
    }
    ApplyColorKey();
}

void CCanvasResource::FitToText(const char* markup) {
    CanvasRecord* r = Record();
    if (!r || !markup) return;
    // Both stay 0 when no renderer can be had, and SetSize refuses 0, so the canvas then keeps its
    // size. Otherwise the existing pixels are stretched to the measured size, not cleared; text is
    // measured here but not drawn.
    int width = 0, bottom = 0;
    ITextRenderer* renderer = r->textRenderer;
    IEngineDrawing* drawing = GetEngineDrawing();
    ITextRenderer* own = nullptr;
    if (!renderer && drawing) renderer = own = drawing->NewTextRenderer();
    if (renderer) {
        TextStyle saved{};
        renderer->GetStyle(&saved);
        renderer->SetStyle(r->style);
        renderer->MeasureText(0, 0, markup, &width, &bottom);
        renderer->SetStyle(saved);
    }
    // A temporary renderer exists only if drawing was not null, so the pointer needs no second
    // check here.
    if (own) drawing->DeleteTextRenderer(own);
    SetSize(width, bottom);
    ApplyColorKey();
}

// Shared end of all image drawing. The point (cx, cy) is the centre of the target box, so rotation
// turns the sprite about its middle. The source rectangle is in image pixels, width and height are
// the size on the canvas.
void CCanvasResource::DrawAt(int cx, int cy, const ImageRes& image, int sx, int sy, int sw, int sh,
                             int width, int height, double angle, double opacity, COLORREF key) {
    CanvasRecord* r = Record();
    IEngineDrawing* drawing = GetEngineDrawing();
    if (!r || !drawing) return;
    SpriteGeometry g{};
    g.angle = angle;
    g.viewX = g.x = cx;
    g.viewY = g.y = cy;
    g.width = width;
    g.height = height;
    g.radius = static_cast<std::int32_t>(SpriteRadius(width, height));
    // The bounds take the angle into account through the geometry, so a turned sprite is tested by
    // the box it really covers. One that misses the canvas skips both the drawing and the refresh.
    RECT b = SpriteBounds(g);
    if (b.right < 0 || b.left >= r->width || b.top >= r->height || b.bottom < 0) return;
    drawing->DrawSprite(PixelBuffer{r->pixels, r->width, r->height}, g, image, sx, sy, sw, sh, opacity, key);
    ApplyColorKey();
}

void CCanvasResource::DrawImage(int x, int y, const ImageRef& ref, int width, int height, double angle,
                                double opacity, COLORREF key) {
    CanvasRecord* r = Record();
    if (!r || !ref.imageId) return;
    // Zero stands for the canvas's own size and must be replaced before the centre is worked out
    // from it.
    if (width == 0) width = r->width;
    if (height == 0) height = r->height;
    // Turns a top left corner into a centre, with half sizes rounded up: x 2 and width 4 give 2 +
    // 2 = 4, width 5 would add 3. The sum is made in 64 bits because width + 1 overflows an int at
    // 2147483647; the result is then held at the int limit.
    DrawImageCentered(SaturatedSum(x, (static_cast<long long>(width) + 1) / 2),
                      SaturatedSum(y, (static_cast<long long>(height) + 1) / 2), ref, width, height, angle, opacity, key);
}

void CCanvasResource::DrawImageCentered(int x, int y, const ImageRef& ref, int width, int height,
                                        double angle, double opacity, COLORREF key) {
    CanvasRecord* r = Record();
    if (!r || !ref.imageId) return;
    // The image is taken by id and the pixel pointer inside the reference is ignored, as that
    // pointer may be older than the image now loaded.
    ImageRes* image = LookUpImage(ref.imageId);
    if (!image) return;
    if (width == 0) width = r->width;
    if (height == 0) height = r->height;
    DrawAt(x, y, *image, ref.sourceX, ref.sourceY, ref.width, ref.height, width, height, angle, opacity, key);
}

void CCanvasResource::DrawCanvas(CCanvasResource* other, int x, int y, int width, int height,
                                 double angle, double opacity, COLORREF key) {
    CanvasRecord* r = Record();
    CanvasRecord* o = other ? other->Record() : nullptr;
    if (!r || !o) return;
    if (width == 0) width = r->width;
    if (height == 0) height = r->height;
    // A temporary image header over the other canvas's buffer lets DrawAt treat it as a one-frame
    // image without copying pixels. The header borrows the buffer and must not outlive this call.
    // The WORD casts lose nothing because canvas sides stop at 8192.
    ImageRes source{};
    source.width = static_cast<WORD>(o->width);
    source.height = static_cast<WORD>(o->height);
    source.pixels = reinterpret_cast<BYTE*>(o->pixels);
    source.pixelBytes = o->pixelBytes;
    source.key = kEngineNoColor;
    source.frameCount = 1;
    DrawAt(SaturatedSum(x, (static_cast<long long>(width) + 1) / 2),
           SaturatedSum(y, (static_cast<long long>(height) + 1) / 2), source, 0, 0, r->width, r->height, width,
           height, angle, opacity, key);
}

// ---- Picture -----------------------------------------------------------------------------------

PictureRecord* CPictureResource::Record() const {
    return GetPayload() ? static_cast<PictureRecord*>(GetPayload()->record) : nullptr;
}

int CPictureResource::Create(DWORD imageId, int sourceX, int sourceY, int width, int height, int,
                             COLORREF backColor) {
    return SetImage(imageId, sourceX, sourceY, width, height, backColor);
}

int CPictureResource::SetImage(DWORD imageId, int sourceX, int sourceY, int width, int height,
                               COLORREF backColor) {
    // The first call allocates payload and record; later calls reuse both. The payload is then
    // overwritten as a whole with the same record pointer, so ownership of the record does not
    // change. The id is stored without a lookup, and an unknown one simply shows as a picture with
    // 0 frames.
    if (!GetPayload()) {
        SetOwnedPayload(new ResourcePayload{kKindPicture, 0, static_cast<DWORD>(sizeof(PictureRecord)), 0,
                                            0, NewKindRecord<PictureRecord>(), 0});
    }
    ResourcePayload* p = GetPayload();
    PictureRecord* r = Record();
    r->imageId = imageId;
    r->sourceX = sourceX;
    r->sourceY = sourceY;
    r->width = width;
    r->height = height;
    r->backColor = backColor;
    r->frame = 0;
    *p = ResourcePayload{kKindPicture, imageId, static_cast<DWORD>(sizeof(PictureRecord)), width, height, r, backColor};
    return 1;
}

void CPictureResource::SetBackColor(COLORREF color) {
    if (PictureRecord* r = Record()) r->backColor = color;
}

COLORREF CPictureResource::GetBackColor() const {
    PictureRecord* r = Record();
    return r ? r->backColor : kEngineNoColor;
}

int CPictureResource::GetFrame() const {
    PictureRecord* r = Record();
    return r ? r->frame : 0;
}

int CPictureResource::GetFrameCount() const {
    const ImageRes* image = PictureImage(Record());
    return image ? image->frameCount : 0;
}

ImageRef* CPictureResource::GetImageRef(ImageRef* out) const {
    PictureRecord* r = Record();
    if (!r) {
        *out = ImageRef{};
        return out;
    }
    // The source row is computed from the frame number and the picture's height, not read from the
    // record: frame 2 at height 20 gives 40. SaturatedSum with 0 serves as a clamp for the 64-bit
    // product. The pixel pointer is borrowed from the image and is null when the image cannot be
    // found.
    const ImageRes* image = PictureImage(r);
    *out = ImageRef{r->imageId, 0, SaturatedSum(static_cast<long long>(r->frame) * r->height, 0), r->width, r->height,
                    image ? image->pixels : nullptr};
    return out;
}

int CPictureResource::ShowFrame(int n, bool alwaysUpdate) {
    PictureRecord* r = Record();
    const ImageRes* image = PictureImage(r);
    int count = image ? image->frameCount : 0;
    // A count above 0 also proves that the record exists, since PictureImage gives null for a null
    // record. That is why r is used below without a test.
    if (count <= 0) return 0;
    // The number is cut to 16 bits before the modulo: 7 of 5 frames gives 2, and -1 becomes 65535
    // and gives 0. GetFrameDelay wraps negatives differently. Frames lie one below the other in
    // the image, so the source row is frame times image height.
    int frame = static_cast<WORD>(n) % count;
    r->frame = static_cast<WORD>(frame);
    r->sourceX = 0;
    r->sourceY = frame * image->height;
    // Without a delay table this returns 0, while GetFrameDelay answers 100 for the same image.
    const int delay = image->delays ? TableDelay(*image, frame) : 0;
    if (alwaysUpdate || (IsInView() && IsVisible())) UpdateResourceObject();
    return delay;
}

int CPictureResource::SetFrame(int n) { return ShowFrame(n, true); }

int CPictureResource::NextFrame() {
    int count = GetFrameCount();
    if (count <= 0) return 0;
    // Passing false lets a hidden or off-view picture advance its frame without asking for a
    // redraw. The last frame wraps to 0.
    return ShowFrame((GetFrame() + 1) % count, false);
}

int CPictureResource::GetFrameDelay(int n) const {
    const ImageRes* image = PictureImage(Record());
    int count = image ? image->frameCount : 0;
    if (count <= 0) return 0;
    // The double modulo wraps negative numbers from the end: with 5 frames, -1 gives 4 and 6 gives
    // 1.
    int frame = ((n % count) + count) % count;
    return image->delays ? TableDelay(*image, frame) : 100;
}

int CPictureResource::GetTotalDuration() const {
    int count = GetFrameCount();
    if (count <= 1) return 0;
    long long total = 0;
    for (int i = 0; i < count; ++i) total += GetFrameDelay(i);
    return total > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(total);
}

int CPictureResource::GetDurationRange(int from, int to) const {
    int count = GetFrameCount();
    // The range includes from and excludes to: with delays 10, 20, 30, 40, 50, the range 1 to 3
    // gives 20 + 30 = 50. As to must be below the frame count, the last frame's delay is never
    // part of a result.
    if (count <= 1 || to >= count || from < 0) return 0;
    long long total = 0;
    for (int i = from; i < to; ++i) total += GetFrameDelay(i);
    return total > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(total);
}

int CPictureResource::SetFrameAtTime(DWORD t) {
    if (t == 0 || GetFrameCount() <= 1) return 0;
    int total = GetTotalDuration();
    if (total <= 0) return 0;
    // Time is folded into one loop, and the frame chosen is the first whose end lies beyond it.
    // With delays 100, 100, 200, time 450 folds to 50 and gives frame 0. The sum cannot wrap:
    // before each addition it is at most 0x7FFFFFFE, and a delay adds at most 0x7FFFFFFF.
    DWORD within = t % static_cast<DWORD>(total);
    DWORD sum = 0;
    int count = GetFrameCount();
    int frame = count - 1;
    for (int i = 0; i < count; ++i) {
        sum += static_cast<DWORD>(GetFrameDelay(i));
        if (sum > within) {
            frame = i;
            break;
        }
    }
    // A result of 0 can mean that the right frame is already showing, so a caller cannot read it
    // as a failure. This also avoids a redraw on each tick.
    if (frame == GetFrame()) return 0;
    return SetFrame(frame);
}

// ---- Copy --------------------------------------------------------------------------------------

int CCopyResource::CopyFrom(CResourceObject* source, int takeGeometry) {
    // Copies of copies are refused, which also stops an entity from copying itself. The record
    // keeps the source's layer and key, not a pointer, so later changes to the source are not
    // followed.
    if (!source || source->GetTypeCode() == kKindCopy) return 0;
    if (!GetPayload()) {
        SetOwnedPayload(new ResourcePayload{kKindCopy, 0, static_cast<DWORD>(sizeof(CopyRecord)), 0, 0,
                                            NewKindRecord<CopyRecord>(), 0});
    }
    CopyRecord* r = static_cast<CopyRecord*>(GetPayload()->record);
    r->layerItemKey = source->GetLayerKey();
    r->layer = source->GetLayer();
    if (takeGeometry) {
        CResourceObject::SetSize(source->GetWidth(), source->GetHeight());
        SetAngle(source->GetAngle());
        SetAlpha(source->GetAlpha());
        UpdateResourceObject();
    }
    return 1;
}

// ---- Sequence ----------------------------------------------------------------------------------

void FreeSequenceState(void* record, DWORD recordSize) {
    if (!record) return;
    SequenceState* s = static_cast<SequenceState*>(record);
    if (s->flags & kSequenceOwnsDefinition) {
        if (IResourceManager* manager = GetEngineResourceManager()) {
            // The frames go back first because their address is stored in the definition. These
            // blocks belong to the resource manager's allocator and are returned through it, never
            // with delete. Record size 0 leaves the state itself with its owner.
            if (s->definition) {
                manager->FreeBlock(s->definition->frames);
                manager->FreeBlock(s->definition);
            }
        }
    }
    if (recordSize) delete s;
}

// Result 0 means nothing to show or ended, 1 a frame was chosen or a rewinding sequence ended, 2
// not running, and 4096 a rewinding end with kSequenceEndCode set. Callers that must tell a shown
// frame from an end at 1 have to look at active.
int StepAnimationSequence(SequenceState* s, DWORD now) {
    if (!s) return 0;
    if (s->startTime == 0) s->startTime = now;
    if (!(s->flags & kSequenceRunning)) {
        // While stopped, the start time is dragged along with the clock, so at rate 1 play resumes
        // at the start of the current frame: timeBefore 100 at time 1000 gives start 900.
        s->startTime = now - static_cast<DWORD>(s->timeBefore);
        return 2;
    }
    // Must stay ahead of the loop below, which divides by the rate.
    if (s->rate == 0.0) return 0;
    if (!s->definition) {
        s->active = 0;
        return 0;
    }
    // The unsigned difference stays right when the clock wraps past its top. Elapsed time is
    // scaled by the rate, so 60 at rate 2 counts as 120 of the sequence.
    long long t = static_cast<long long>(static_cast<double>(static_cast<DWORD>(now - s->startTime)) * s->rate);
    while (s->definition && t >= s->definition->totalDuration) {
        SequenceDef* def = s->definition;
        if (def->totalDuration <= 0) {
            // A definition without duration cannot be stepped: the sequence ends.
            s->active = 0;
            s->flags &= ~kSequenceRunning;
            return 0;
        }
        // Each pass consumes one full play and moves the start by that play's real length: 300 at
        // rate 2 moves it by 150. After a long gap several plays are consumed in one call.
        s->startTime += static_cast<DWORD>(def->totalDuration / s->rate);
        t -= def->totalDuration;
        s->frameIndex = 0;
        s->timeBefore = 0;
        // Repeats are used up first, then the next definition takes over, and with kSequenceHold
        // the same definition starts again without end. Only when none applies does the sequence
        // stop. A next definition gets no repeats, as the counter is already 0.
        if (s->repeatsLeft > 0) {
            --s->repeatsLeft;
        } else if (def->next) {
            s->definition = def->next;
        } else if (!(s->flags & kSequenceHold)) {
            s->active = 0;
            s->flags &= ~kSequenceRunning;
            if (s->flags & kSequenceRewind) {
                s->frameIndex = 0;
                s->timeBefore = 0;
                s->startTime = 0;
                return (s->flags & kSequenceEndCode) ? 4096 : 1;
            }
            return 0;
        }
    }
    SequenceDef* def = s->definition;
    if (!def) {
        s->active = 0;
        return 0;
    }
    // Relies on timeBefore being the sum of the durations before frameIndex, so the search goes on
    // from the last frame and not from 0. With durations 100 and 200 and t 120, the first is
    // passed, timeBefore becomes 100, and the second is chosen since 300 exceeds 120.
    for (int i = s->frameIndex; i < def->frameCount; ++i) {
        const SequenceFrame& f = def->frames[i];
        if (s->timeBefore + f.duration > t) {
            s->frameIndex = i;
            s->imageId = f.imageId;
            s->sourceX = f.sourceX;
            s->sourceY = f.sourceY;
            s->width = def->width;
            s->height = def->height;
            return 1;
        }
        s->timeBefore += f.duration;
    }
    s->active = 0;
    return 0;
}

// ---- Item pool ---------------------------------------------------------------------------------

void FreeItemPoolRecord(void* record, DWORD recordSize) {
    if (!record || recordSize == 0) return;
    ItemPoolRecord* r = static_cast<ItemPoolRecord*>(record);
    // The pool hangs on the record by a plain pointer, so deleting the record alone would leak it.
    delete r->pool;
    delete r;
}

int CItemPoolResource::Create() {
    auto* r = new ItemPoolRecord{};
    r->pool = new CBlockPool(16, 32);
    SetOwnedPayload(new ResourcePayload{kKindItemPool, 0, static_cast<DWORD>(sizeof(ItemPoolRecord)), 0, 0, r, 2});
    return 1;
}

// ---- Callback list -----------------------------------------------------------------------------

void FreeEntryList(void* record, DWORD recordSize) {
    if (!record) return;
    CallbackList* list = static_cast<CallbackList*>(record);
    for (int i = 0; i < list->count; ++i) {
        // Callbacks run in list order while the array still exists; entries without one are
        // skipped. Emptying the list afterwards matters for record size 0, where the list stays
        // with its owner and a second call must not release the values again.
        if (list->entries[i].release) list->entries[i].release(list->entries[i].value);
    }
    delete[] list->entries;
    list->entries = nullptr;
    list->count = 0;
    if (recordSize) delete list;
}

int CCallbackListResource::Create(CallbackEntry* entries, int count, int releaseInput) {
    // A refused call leaves the input with the caller even when releaseInput is 1. After success
    // the list calls each entry's release, so a caller that keeps its own array must not release
    // the same values.
    if (count < 0 || (count > 0 && !entries)) return 0;
    auto* list = new CallbackList{};
    list->entries = new CallbackEntry[static_cast<std::size_t>(count > 0 ? count : 1)]();
    for (int i = 0; i < count; ++i) list->entries[i] = entries[i];
    list->count = count;
    if (releaseInput == 1) delete[] entries;
    SetOwnedPayload(new ResourcePayload{kKindCallbackList, 0, static_cast<DWORD>(sizeof(CallbackList)), 0, 0, list, 2});
    return 1;
}

// ---- Particles ---------------------------------------------------------------------------------

void FreeParticleRecord(void* record, DWORD) {
    if (!record) return;
    ParticleRecord* r = static_cast<ParticleRecord*>(record);
    delete[] r->pixels;
    delete[] r->secondBuffer;
    for (Particle* p = r->particles; p;) {
        Particle* next = p->next;
        delete p;
        p = next;
    }
    delete r;
}

int CParticleBurstResource::Create(DWORD imageId, int sourceX, int sourceY, int width, int height) {
    ImageRes* image = LookUpImage(imageId);
    // Images with a palette are refused because the copy below reads four bytes per pixel. Frames
    // are stacked, so the usable height is that of all frames together.
    if (!image || image->HasPalette() || !image->pixels) return 0;
    int imageHeight = image->height * (image->frameCount > 0 ? image->frameCount : 1);
    // Cut the rectangle to the picture on every side.
    long long left = sourceX, top = sourceY, w = width, h = height;
    if (left < 0) {
        w += left;
        left = 0;
    }
    if (top < 0) {
        h += top;
        top = 0;
    }
    if (left + w > image->width) w = image->width - left;
    if (top + h > imageHeight) h = imageHeight - top;
    if (w <= 0 || h <= 0) return 0;
    sourceX = static_cast<int>(left);
    sourceY = static_cast<int>(top);
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    auto* r = new ParticleRecord{};
    r->width = width;
    r->height = height;
    // The burst gets its own copy of the pixels, row by row, so it no longer needs the image once
    // created.
    r->pixels = new DWORD[static_cast<std::size_t>(width) * height];
    const DWORD* src = reinterpret_cast<const DWORD*>(image->pixels);
    for (int y = 0; y < height; ++y) {
        std::memcpy(r->pixels + static_cast<std::size_t>(y) * width,
                    src + static_cast<std::size_t>(sourceY + y) * image->width + sourceX,
                    static_cast<std::size_t>(width) * 4);
    }
    r->spawn = SpawnParticle;
    r->step = StepParticle;
    r->reserved3 = 10000;
    r->createdAt = GetLastEngineTime();
    r->layer = 0;
    r->imageFlags = image->flags;
    // Old data is dropped only after every check has passed, so a refused call keeps the previous
    // burst.
    FreePayload();
    SetOwnedPayload(new ResourcePayload{kKindParticleBurst, imageId, static_cast<DWORD>(sizeof(ParticleRecord)),
                                        width, height, r, 2});
    return 1;
}

Particle* SpawnParticle() {
    auto* p = new Particle{};
    p->opacity = 1.0;
    p->life = 100;
    // Each step is -5 to 4 in both directions and random is 0 to 19. The three draws happen in
    // this order, which matters for repeatable results from a seeded generator. The caller owns
    // the particle until it is linked into a record's list.
    p->dx = static_cast<std::int32_t>(EngineRandom().Next() % 10) - 5;
    p->dy = static_cast<std::int32_t>(EngineRandom().Next() % 10) - 5;
    p->random = static_cast<std::int32_t>(EngineRandom().Next() % 20);
    return p;
}

int StepParticle(Particle* p) {
    if (!p) return 0;
    p->offsetX += p->dx;
    p->offsetY += p->dy;
    // Opacity uses the life before it is lowered: the first step gives 1.0 and the hundredth 0.01.
    // That hundredth step returns 0, so a fresh particle reports 99 live steps.
    p->opacity = p->life / 100.0;
    --p->life;
    return p->life > 0 ? 1 : 0;
}
