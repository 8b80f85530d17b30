/*
 * Fills an empty text with a random identifier, hex-encoding 15 bytes from RandomBytes into 30
 * characters; the text must already be terminated.
 */
#include "utility/base/RandomId.h"

#include <cstring>
#include <string>

#include "utility/base/Md5.h"
#include "utility/base/System.h"

int MakeRandomIdIfEmpty(char* text) {
    if (!text || text[0] != '\0') return 0;
    unsigned char bytes[15];
    if (!RandomBytes(bytes, sizeof(bytes))) return 0;
    std::string hex;
    AppendHex(bytes, sizeof(bytes), hex);
    std::memcpy(text, hex.data(), 30);
    text[30] = '\0';
    return 1;
}
