/*
 * Feeds arbitrary bytes to the markup splitter and tag parser, then checks that neutralised text
 * splits into no tags beyond two permitted forms.
 */
#include <cstddef>
#include <cstdint>
#include <string>

#include "utility/ui/ChatMarkup.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    for (const chat::Piece& piece : chat::SplitMarkup(text)) {
        if (piece.hasTag) {
            // The result is dropped; only a crash or sanitizer report counts here.
            chat::ParseTag(piece.tag, 300, true);
        }
    }
    std::string safe = chat::NeutraliseText(text);
    for (const chat::Piece& piece : chat::SplitMarkup(safe)) {
        if (piece.hasTag && piece.tag != "<>" && piece.tag.compare(0, 3, "<z=") != 0) {
            __builtin_trap();  // outside text must not keep a formatting tag
        }
    }
    return 0;
}
