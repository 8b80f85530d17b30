// Random identifiers.
#pragma once

// When the text is empty, fills it with 30 random lower-case hex characters and returns 1.
// Returns 0 and leaves the text alone when it is not empty or no random bytes could be had.
// The text holds at least 31 characters.
int MakeRandomIdIfEmpty(char* text);
