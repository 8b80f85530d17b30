// The motion of a sliding popup: it rises 5 pixels a tick out of its base line until it stands
// at its full height, stays, then sinks 5 pixels a tick until it is gone. Portable: the popup
// window moves itself by the steps.
#pragma once

namespace ui {

struct SlideMotion {
    int top = 0;       // screen y of the popup's top edge
    int baseLine = 0;  // screen y of its bottom edge, from which it rises
    int height = 0;    // its full height
    bool rising = true;
};

struct SlideStep {
    bool move = false;          // move the window to the new top (visible height baseLine - top)
    bool fullyShown = false;    // the rise ended: start the stay
    bool destroy = false;       // the popup has sunk: destroy it
    bool halfUp = false;        // the visible height reached half the height while rising
    bool twoThirdsDown = false; // it fell to two thirds while sinking
    bool halfDown = false;      // it fell to half while sinking
};

// One 20 ms tick. The rise ends without a move, so the highest position shown is the one of the
// tick before.
SlideStep SlideTick(SlideMotion& motion);

}  // namespace ui
