/*
 * Paints the gradient on a Windows device context. It picks one of three ways by the device's
 * abilities: a single flat colour below 8 bits per pixel without a palette, a limited number of
 * bands with a palette, and unlimited bands otherwise.
 */
#include "utility/ui/GradientFill.h"

#include "platform/mfc/CDC.h"

void CGradientFill::Draw(HDC dc, int left, int top, int right, int bottom, int start, int end, int offset) const {
    const bool palette = (::GetDeviceCaps(dc, RASTERCAPS) & RC_PALETTE) != 0;
    const bool vertical = m_direction == TopToBottom || m_direction == BottomToTop;
    const int extent = vertical ? bottom - top : right - left;
    if (end == -1) end = extent;
    CDC target;
    target.Attach(dc);
    if (!palette && ::GetDeviceCaps(dc, BITSPIXEL) * ::GetDeviceCaps(dc, PLANES) < 8) {
        if (!m_stops.empty()) target.FillSolidRect(GetBandRect(left, top, right, bottom, start, end), m_stops[0]);
        // In MFC a CDC deletes a handle still attached when it is destroyed, so both exits detach
        // the caller's dc first.
        target.Detach();
        return;
    }
    GradientBandList bands;
    BuildBands(bands, offset, extent, start, end, palette ? 236u : kUnlimitedBands);
    // Bands carry only a length, so positions are summed up from start in list order.
    int position = start;
    for (const GradientBand& band : bands) {
        const RECT r = GetBandRect(left, top, right, bottom, position, position + band.length);
        if (palette) {
            HBRUSH brush = ::CreateSolidBrush(band.color);
            ::FillRect(dc, &r, brush);
            ::DeleteObject(brush);
        } else {
            target.FillSolidRect(r, band.color);
        }
        position += band.length;
    }
    target.Detach();
}
