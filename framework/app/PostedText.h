// Texts handed to another thread of the client by a posted or sent message. The sender makes the
// heap copy here; the receiver takes only a copy it finds here, so a message from another process
// can never make it read or free a pointer of its choosing.
#pragma once

#include <string>

#include "platform/compat/compat.h"

// A registered heap copy of the text; its address travels as the message's parameter.
char* NewPostedText(const char* text);
// Takes the registered copy at `param` (freed here): true with its text; false for anything else.
bool TakePostedText(UINT_PTR param, std::string& text);
// Frees a registered copy whose post failed.
void DiscardPostedText(char* copy);
