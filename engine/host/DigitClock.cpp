/*
 * Shows a number as pictures that hang from one anchor node. A new value passes through Split,
 * which fills m_digits, then Refresh, which picks the strip for the value, then Redraw, which
 * loads the images, hides leading zeros and places everything around the node. Index 0 is the
 * units place throughout, and -1 in m_digits marks a place that Redraw has hidden. BuildDigits has
 * to run after OnCreate has bound the node, and AddImageRange has an effect only after
 * BuildDigits.
 */
#include "engine/host/DigitClock.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {
// Magenta, passed along with the picture loading and canvas drawing calls below.
constexpr COLORREF kNoColor = 0xFF00FF;
}

// The array must have room for kMaxDigits ints, since all of them are written. The magnitude is
// taken in long long because -2147483648 has no positive int counterpart.
void SplitDecimal(int value, int* digits, DWORD) {
    std::fill(digits, digits + CDigitClock::kMaxDigits, 0);
    // The digits of the magnitude: a negative value shows its sign picture, not negative digits.
    long long v = value < 0 ? -static_cast<long long>(value) : value;
    int i = 0;
    // The test comes after the first pass so that 0 still yields one digit. 305 gives 5, then 0,
    // then 3, and stops when v reaches 0.
    do {
        digits[i++] = static_cast<int>(v % 10);
        v /= 10;
    } while (v != 0 && i < CDigitClock::kMaxDigits);
}

// The node has no size and waits off-screen; it serves as the anchor that the digit pictures are
// attached to and laid out from. If it can't be made, nothing is bound and BuildDigits later
// returns 0.
void CDigitClock::OnCreate() {
    CResourceObject* node = CreateNodeObject(kControlLayer, "时钟");
    if (!node) return;
    node->MoveTo(-100, -100);
    node->SetSize(0, 0);
    node->UpdateResourceObject();
    BindEntity(node);
    m_sequence = NewSequenceId();
}

void CDigitClock::Destroy() {
    if (m_system && Entity()) m_system->DestroyEntity(Entity()->GetId());
}

// Pictures are kept by id and looked up at each use, so one that has gone comes back as null, not
// as a stale pointer. Id 0 stands for no picture.
CPictureResource* CDigitClock::Picture(DWORD id) const {
    return id && m_system ? AsKind<CPictureResource>(m_system->FindObject(id)) : nullptr;
}

CPictureResource* CDigitClock::DigitPicture(int i) const {
    return i >= 0 && i < kMaxDigits ? Picture(m_pictures[i]) : nullptr;
}

// The picture starts without an image; Redraw or SetUnit loads one later. It takes the node's
// z-order and becomes its child. A return of 0 means failure, which Picture then treats as no
// picture.
DWORD CDigitClock::MakePicture(const char* name, int x, int y, int width, int height) {
    CResourceObject* node = Entity();
    CPictureResource* picture = CreatePicture(kControlLayer, x, y, 0, 0, 0, width, height, 0, name, kNoColor);
    if (!picture || !node) return 0;
    picture->SetZOrder(node->GetZOrder());
    node->AddChildObject(picture, kDigitLinks);
    return picture->GetId();
}

// Can be called again: places that already have a picture keep it, while the list of ranges starts
// over with this strip at threshold 0. Returns 0 if there is no node, else 1.
int CDigitClock::BuildDigits(const ImageRef& strip, int count, int width, int height, int spacing, DWORD flags,
                             DigitSplit split) {
    CResourceObject* node = Entity();
    if (!node) return 0;
    m_ranges.assign(1, {0, strip});
    // A count of 40 becomes 30, the size of m_pictures and m_digits.
    m_count = std::clamp(count, 0, kMaxDigits);
    // A width of 0 takes both sizes from the strip, and the height argument is then ignored: a
    // strip 200 wide and 30 high gives cells of 20 by 30.
    m_width = width ? width : strip.width / 10;
    m_height = width ? height : strip.height;
    m_spacing = spacing;
    m_flags = flags;
    m_split = split ? split : SplitDecimal;
    for (int i = 0; i < m_count; ++i) {
        if (!DigitPicture(i)) m_pictures[i] = MakePicture("数字位", node->GetX(), node->GetY(), m_width, m_height);
    }
    // The unit and sign wait off-screen until Redraw moves them next to the digits.
    if ((flags & kShowUnit) && !UnitPicture()) m_unit = MakePicture("数字单位", -1000, -1000, m_width, m_height);
    if ((flags & kShowSign) && !SignPicture()) m_sign = MakePicture("数字符号", -1000, -1000, m_width, m_height);
    // Split must come before Refresh, because Redraw reads m_digits.
    Split();
    m_built = true;
    Refresh();
    return 1;
}

void CDigitClock::Split() { m_split(m_value, m_digits, m_flags); }

void CDigitClock::SetValue(int value) {
    m_value = value;
    Split();
    Refresh();
}

void CDigitClock::ClockTick() {
    if (m_value == 0 && m_step < 0) return;
    // The sum is made in 64 bits so that it can't overflow, then limited to the int range:
    // 2147483647 with a step of 2 stays at 2147483647.
    long long next = static_cast<long long>(m_value) + m_step;
    // A count-down stops at 0, even with a step that would pass it.
    if (m_step < 0 && next < 0) next = 0;
    m_value = static_cast<int>(std::clamp<long long>(next, INT32_MIN, INT32_MAX));
    Split();
    Refresh();
}

// The ranges are in ascending order, so the last threshold not above the value wins. With
// thresholds 0 and 100, 150 takes the second strip and 99 the first. A value below all thresholds
// falls back to the front entry.
void CDigitClock::Refresh() {
    if (!m_ranges.empty()) {
        m_strip = m_ranges.front().second;
        for (const auto& range : m_ranges) {
            if (range.first <= m_value) m_strip = range.second;
        }
    }
    Redraw();
}

// Keeps m_ranges sorted with unique thresholds, which Refresh relies on; a threshold that is
// already there gets the new strip.
void CDigitClock::AddImageRange(int threshold, const ImageRef& strip) {
    if (!m_built) return;
    auto it = std::lower_bound(m_ranges.begin(), m_ranges.end(), threshold,
                               [](const std::pair<int, ImageRef>& r, int t) { return r.first < t; });
    if (it != m_ranges.end() && it->first == threshold) {
        it->second = strip;
        return;
    }
    // Worked out before the insert, which invalidates the iterator.
    const bool atEnd = it == m_ranges.end();
    m_ranges.insert(it, {threshold, strip});
    if (atEnd) Refresh();
}

// Character keys start at 0x8000, clear of the digits 0 to 9 that DigitImage also accepts. ":"
// (0x3A) gives 0x803A; the bytes B3 A4 give 0xB3A4 + 0x8000 = 0x133A4, so one-byte and two-byte
// keys don't meet either.
DWORD CDigitClock::CharKey(const char* character) {
    if (!character || !*character) return 0x8000;
    const unsigned char c0 = static_cast<unsigned char>(character[0]);
    const unsigned char c1 = static_cast<unsigned char>(character[1]);
    if (c0 > 0x80 && c1) return ((static_cast<DWORD>(c0) << 8) | c1) + 0x8000;
    return c0 | 0x8000;
}

void CDigitClock::SetCharImage(const char* character, const ImageRef& image) {
    PutCharImage(CharKey(character), character, image);
}

void CDigitClock::PutCharImage(DWORD key, const char* character, const ImageRef& image) {
    m_chars[key] = CharImageEntry{character ? character : "", image};
}

// Digits are cut from the current strip, so the result changes with the range: with a strip 200
// wide, 3 gives sourceX + 60 and width 20. Other numbers are character keys, which lets a
// DigitSplit put a character in a digit's place. An unknown key gives an empty image, whose
// imageId callers test.
ImageRef CDigitClock::DigitImage(int n) const {
    if (n >= 0 && n <= 9) {
        ImageRef ref = m_strip;
        const int cell = m_strip.width / 10;
        ref.sourceX = m_strip.sourceX + n * cell;
        ref.width = cell;
        return ref;
    }
    auto it = m_chars.find(static_cast<DWORD>(n));
    return it == m_chars.end() ? ImageRef{} : it->second.image;
}

// A lone digit comes from the strip even if SetCharImage has stored an image for it.
ImageRef CDigitClock::CharImage(const char* text) const {
    if (text && text[0] >= '0' && text[0] <= '9' && text[1] == '\0') return DigitImage(text[0] - '0');
    return DigitImage(static_cast<int>(CharKey(text)));
}

// While the clock's node is hidden, a picture must not appear on its own, so its link is marked
// instead.
void CDigitClock::ShowOrMark(CPictureResource* picture) {
    CResourceObject* node = Entity();
    if (!picture || !node) return;
    if (node->IsVisible()) {
        picture->Show();
    } else {
        node->SetLinkFlags(picture->GetId(), kLinkWasHidden);
    }
}

// Does nothing when the key has no image. The loaded size is stored because Redraw needs the width
// to place the unit, hence the Redraw at the end.
void CDigitClock::SetUnit(DWORD key) {
    const ImageRef image = DigitImage(static_cast<int>(key));  // 0 to 9 a digit, else a character key
    CResourceObject* node = Entity();
    if (!image.imageId || !node) return;
    if (!UnitPicture()) {
        m_flags |= kShowUnit;
        m_unit = MakePicture("数字单位", -1000, -1000, image.width, image.height);
    }
    CPictureResource* unit = UnitPicture();
    if (!unit) return;
    unit->Load(image.imageId, image.sourceX, image.sourceY, image.width, image.height, 0, kNoColor);
    unit->SetSize(image.width, image.height);
    m_unitWidth = image.width;
    m_unitHeight = image.height;
    ShowOrMark(unit);
    Redraw();
}

// A width below 1 leaves that side's width and height as they were.
void CDigitClock::SetSignUnitSize(int signWidth, int signHeight, int unitWidth, int unitHeight) {
    if (signWidth >= 1) m_signWidth = signWidth, m_signHeight = signHeight;
    if (unitWidth >= 1) m_unitWidth = unitWidth, m_unitHeight = unitHeight;
}

// A negative gap makes Redraw use the digit spacing.
void CDigitClock::SetUnitSignGaps(int signGap, int unitGap) {
    m_signGap = signGap;
    m_unitGap = unitGap;
}

void CDigitClock::Redraw() {
    CResourceObject* node = Entity();
    if (!node) return;
    for (int i = 0; i < m_count; ++i) {
        CPictureResource* picture = DigitPicture(i);
        if (!picture) continue;
        const ImageRef image = DigitImage(m_digits[i]);
        // Without an image id the picture keeps what it last loaded.
        if (image.imageId) picture->Load(image.imageId, image.sourceX, image.sourceY, image.width, image.height, 0, kNoColor);
        ShowOrMark(picture);
    }
    int shown = m_count;
    if (m_flags & kHideLeadingZeros) {
        // The units digit stays, so that 0 shows as "0", unless kHideUnitsZero is set as well.
        const int lowest = (m_flags & kHideUnitsZero) ? 0 : 1;
        // Also passes over the -1 left by an earlier Redraw, since SetUnit redraws without a new
        // Split and the count must come out the same. With four places, 42 hides places 3 and 2
        // and leaves shown at 2.
        for (int i = m_count - 1; i >= lowest && m_digits[i] <= 0; --i) {
            if (CPictureResource* picture = DigitPicture(i)) {
                picture->Hide();
                // ShowOrMark may have marked this link a moment ago; a hidden zero must not keep
                // the mark.
                node->ClearLinkFlags(picture->GetId(), kLinkWasHidden);
            }
            m_digits[i] = -1;
            --shown;
        }
    }
    // The layout is computed for an upright clock. The angle is put back at the end, after the
    // pictures are in place.
    const double angle = node->GetAngle();
    node->SetAngle(0.0);
    node->UpdateResourceObject();
    const int step = m_width + m_spacing;
    int x = node->GetX();
    // Finds x for the units digit; the loop below then steps left from there. With the node at 100
    // and a step of 22, four centred digits start at 100 + 11 + 22 = 133 and go on to 111, 89 and
    // 67.
    if (m_flags & kAlignLeft) {
        x = node->GetX() + step / 2 + step * (shown - 1);
    } else if (m_flags & kAlignRight) {
        x = node->GetX();
    } else if (shown == 1) {
        x = node->GetX();
    } else if (shown % 2) {
        x = node->GetX() + step * (shown / 2);
    } else if (shown > 0) {
        x = node->GetX() + step / 2 + step * (shown / 2 - 1);
    }
    const int unitsX = x;
    int lastX = x;
    for (int i = 0; i < m_count; ++i) {
        if (m_digits[i] < 0) continue;
        if (CPictureResource* picture = DigitPicture(i)) {
            picture->SetAngle(0.0);
            picture->MoveTo(x, node->GetY());
            picture->UpdateResourceObject();
        }
        lastX = x;
        x -= step;
    }
    if ((m_flags & kShowUnit) && UnitPicture()) {
        const int gap = m_unitGap < 0 ? m_spacing : m_unitGap;
        UnitPicture()->SetAngle(0.0);
        // Half of both widths plus the gap separates the two centres: units at 111, widths 20 and
        // 10 and a gap of 2 put the unit at 128.
        UnitPicture()->MoveTo(unitsX + (m_unitWidth + m_width) / 2 + gap, node->GetY());
        UnitPicture()->UpdateResourceObject();
    }
    if ((m_flags & kShowSign) && SignPicture()) {
        const int gap = m_signGap < 0 ? m_spacing : m_signGap;
        SignPicture()->SetAngle(0.0);
        SignPicture()->MoveTo(lastX - step + m_width - gap - m_signWidth, node->GetY());
        SignPicture()->UpdateResourceObject();
    }
    node->SetAngle(angle);
    node->UpdateResourceObject();
}

// Flag 2 centres the text on x, flag 4 gives a two-byte character two cells. A character without
// an image still takes its space.
void CDigitClock::DrawImageText(CCanvasResource* canvas, int x, int y, const char* text, DWORD flags) {
    if (!canvas || !text) return;
    const int step = m_width + m_spacing;
    const int length = static_cast<int>(std::strlen(text));
    int cx = (flags & 2) ? x - length * step / 2 : x;
    for (int i = 0; i < length;) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const bool wide = c > 128 && i + 1 < length;  // a lead byte at the end is one cell
        char character[3] = {text[i], wide ? text[i + 1] : '\0', '\0'};
        const int cells = wide && (flags & 4) ? 2 : 1;
        const ImageRef image = CharImage(character);
        if (image.imageId) {
            if (flags & 2) {
                canvas->DrawImageCentered(cx + cells * step / 2, y, image, image.width, m_height, 0.0, 1.0, kNoColor);
            } else {
                canvas->DrawImage(cx, y, image, image.width, m_height, 0.0, 1.0, kNoColor);
            }
        }
        cx += cells * step;
        i += wide ? 2 : 1;
    }
}
