// What the stb_image implementation of StbImage.cpp would take bytes for.
#pragma once

// True when stb would decode the bytes as a TGA picture: stb tries every format it has on any
// input, and TGA, which has no signature, last, so bytes that test as JPEG, PNG or BMP are not
// a TGA picture (they would reach those decoders without their own checks).
bool StbTakesAsTga(const unsigned char* data, int length);
