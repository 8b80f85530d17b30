// Screenshots: the desktop copied into a 24-bit buffer and saved as a JPEG file.
#pragma once

#include "platform/compat/compat.h"

#include <string>
#include <vector>

// Writes the buffer as a baseline JPEG of that quality (0 to 100): width x height pixels of red,
// green and blue bytes, rows without gaps, row 0 the bottom of the picture (the file comes out
// upright). 1 after writing the file; 0 for a null buffer, and 0 with the message box
// "JpegFile :\nCan't open <path>\n" when the file cannot be created; 0 with a log line when it
// cannot be written whole.
int SaveRgbAsJpeg(const std::string& path, const BYTE* rgb, int width, int height, int quality);

// The 5-bit channel value k as 8 bits: 0, 8k + 8 for 1 to 30, 255.
BYTE ExpandChannel5(int k);
// The red, green, blue buffer of a bottom-up device-independent bitmap of 32 (blue, green, red,
// unused) or 16 (5-5-5) bits a pixel, rows padded to 4 bytes. False for any other depth.
bool ScreenBitsToRgb(const BYTE* bits, int bitsPerPixel, int width, int height, std::vector<BYTE>& rgb);

#ifdef _WIN32
// Copies the desktop and writes it as a JPEG. 1 after writing the file; 0, with a log line, when
// the screen's depth is neither 32 nor 16 bits, the copy fails or the file is not written.
int CaptureScreenToJpeg(const std::string& path, int quality);
#endif
