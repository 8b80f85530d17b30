// The chat markup: a text cut into pieces before every '<'; a piece that begins with '<' and holds
// a '>' starts with a tag (s= size, c= colour, f= face, l= link target, e= effects, z= emoticon)
// that sets the whole format of the piece's text. Portable: the rich edit applies the result.
#pragma once

#include <string>
#include <vector>

#include "platform/compat/compat.h"

namespace chat {

struct Piece {
    bool hasTag = false;
    std::string tag;   // from '<' to the first '>', both included; empty without a tag
    std::string text;  // what the piece shows
};

// Cuts a marked-up text into its pieces, in order. An empty text gives no piece.
std::vector<Piece> SplitMarkup(const std::string& text);

struct TagFormat {
    int height = 180;        // twips
    COLORREF color = 0;
    std::string face;        // at most 31 bytes, cut on a character boundary
    std::string target;      // at most 255 bytes, cut on a character boundary
    bool underline = false;
    bool bold = false;
    bool italic = false;
    bool link = false;       // only while links are enabled
    bool sign = false;       // 'p': open with the hall sign
    bool hasEmoticon = false;
    int emoticon = 0;
};

// The face every tag uses when it names none.
const char* DefaultFace();

// Reads one tag. A key counts only at its first occurrence in the tag, and only when '<', ',' or a
// blank stands before it; the size is cut to `maxHeight` from above only.
TagFormat ParseTag(const std::string& tag, int maxHeight, bool linksEnabled);

// Makes outside text (another player's chat) show as text: every '<' becomes a full-width one,
// except in the emoticon tags "<z=N>" (N one to three digits) and the empty tag "<>" that the chat
// itself sends with a face.
std::string NeutraliseText(const std::string& text);

}  // namespace chat
