// Pictures other than .pps: decoded through our picture layer into ImageRes records.
#pragma once

#include "engine/resources/ImageRes.h"

#include <cstddef>
#include <string>

// The extension of a packed picture from its type hash (RSHash of the extension); empty when
// none of the picture extensions has that hash.
std::string FindImageExtension(DWORD type);
// The layer's format code of a lower-case extension, or 0 when none.
int ImageFormatForExtension(const std::string& extension);

// Decodes a picture of the extension's format. 1 after filling the image (its id and key are
// kept, the key as the colour to make transparent); 0, with a log line, for an extension
// outside the table or bytes the layer cannot decode.
int DecodeImageFile(const BYTE* data, std::size_t length, const std::string& extension, ImageRes& image);
// Reads the whole file and decodes it; 0 when the file cannot be read.
int DecodeImagePath(const std::string& path, const std::string& extension, ImageRes& image);
