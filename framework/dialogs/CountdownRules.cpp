/*
 * Pure functions without state of their own; the caller keeps the seconds and passes them in by
 * reference on each tick.
 */
#include "framework/dialogs/CountdownRules.h"

namespace countdown {

StyleLook LookOfStyle(int style) {
    switch (style) {
    // Whole values are compared, not single bits: 0x31 matches no case and gets no icon.
    case 0: return {Icon::Information, false};
    case 0x10: return {Icon::Error, false};
    case 0x21: return {Icon::Question, true};
    case 0x30: return {Icon::Warning, false};
    case 0x41: return {Icon::Information, true};
    default: return {Icon::None, true};
    }
}

int ModalSeconds(int seconds) { return seconds > 0 ? seconds : kDefaultSeconds; }

Tick CountDown(int& seconds, bool cancelEnabled) {
    --seconds;
    if (seconds > 0) {
        return Tick::ShowSeconds;
    }
    // From 1 the tick reaches 0 and answers; from 2 it shows 1.
    seconds = 0;
    return cancelEnabled ? Tick::AnswerCancel : Tick::AnswerOk;
}

int ExtraHeightFor(int extraWidth, int extraHeight, int neededHeight, int controlHeight) {
    if (extraWidth != 0 || extraHeight != 0) {
        return extraHeight;
    }
    return neededHeight > controlHeight ? neededHeight - controlHeight : 0;
}

}  // namespace countdown
