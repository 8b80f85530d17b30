// The decisions of the count-down boxes that need no window: the icon and cancel of a style, the
// seconds of a modal box, one tick of the count-down and the growth of a box around its message.
#pragma once

#include <string>

#include "platform/compat/compat.h"

// What a count-down box shows and how: the arguments of the application's ShowCountdownBox,
// ShowCountdownBoxModeless and ShowCountdownBoxWithLink. Empty button texts keep the template's
// ("确定", "取消"); option1 is the extra height, option2 the extra width, option3 the single-button
// flag and option4 the focus-OK flag (and, for the modal box, its other template).
struct CountdownBox {
    std::string text;
    int seconds = 0;
    DWORD style = 0;
    int option1 = 0;
    int option2 = 0;
    int option3 = 0;
    int option4 = 0;
    std::string button1, button2;
    std::string link;  // the modeless box's first button opens it
    int linkFlag = 0;  // asks for the hall sign on the link
};

namespace countdown {

enum class Icon { None, Information, Error, Question, Warning };

struct StyleLook {
    Icon icon;
    bool cancelEnabled;
};

// Message-box style bits 0, 0x10, 0x21, 0x30 and 0x41 choose an icon; only 0x21, 0x41 and the
// styles without an icon leave the cancel button enabled.
StyleLook LookOfStyle(int style);

// A modal box of 0 or fewer seconds would count below zero and never end: it counts from 10.
const int kDefaultSeconds = 10;
int ModalSeconds(int seconds);

enum class Tick { ShowSeconds, AnswerOk, AnswerCancel };
// One tick of the one-second timer: the seconds go down by one; at 0 the box answers with its
// cancel when that is enabled, else with its first button. The seconds never show 0.
Tick CountDown(int& seconds, bool cancelEnabled);

// The height a box grows by to hold its message: when the width or height were given, none;
// otherwise what the measured message needs beyond the message control's height.
int ExtraHeightFor(int extraWidth, int extraHeight, int neededHeight, int controlHeight);

}  // namespace countdown
