/*
 * Moves a popup's top edge by one tick and reports what its window has to do; the only state is
 * the caller's struct, and the final tick of either direction returns without a move.
 */
#include "utility/ui/SlideMotion.h"

namespace ui {

SlideStep SlideTick(SlideMotion& m) {
    SlideStep step;
    if (m.rising) {
        m.top -= 5;
        if (m.top <= m.baseLine - m.height) {
            step.fullyShown = true;
            return step;
        }
        step.halfUp = m.baseLine - m.top >= m.height / 2;
    } else {
        m.top += 5;
        if (m.top >= m.baseLine) {
            step.destroy = true;
            return step;
        }
        const int visible = m.baseLine - m.top;
        // Multiplying before dividing keeps precision: height 100 gives 66. The mark flags stay
        // true on later ticks too, so they are not one-time signals.
        step.twoThirdsDown = visible <= 2 * m.height / 3;
        step.halfDown = visible <= m.height / 2;
    }
    step.move = true;
    return step;
}

}  // namespace ui
