// The skin library's reading of a skin: the skin file it was given, its folder, the colours
// and the pictures it names. Our skin files keep the library's own values in [SkinColors]
// ("Color<index>" and "Dialog", each "R G B") and [BitmapResource] (picture files by name,
// relative to the skin's folder).
#pragma once

#include <string>

#include "platform/compat/compat.h"

// "R G B", three decimal numbers 0 to 255 separated by blanks.
bool ParseSkinColor(const std::string& text, COLORREF& color);

class CSkinFile {
public:
    // Takes the skin file when it exists; otherwise the object stays (or becomes) empty.
    bool Open(const std::string& path);
    void Close();

    bool IsOpen() const { return !m_path.empty(); }
    const std::string& Path() const { return m_path; }
    // Drive and folder of the skin file, with the trailing separator.
    const std::string& Folder() const { return m_folder; }

    // Colour number index of the skin, fallback when the skin names none (or none is open).
    COLORREF Color(int index, COLORREF fallback) const;
    // The dialog background colour, fallback when there is none.
    COLORREF DialogColor(COLORREF fallback) const;
    // The picture file of a name, empty when the skin names none.
    std::string BitmapPath(const char* name) const;

private:
    COLORREF ReadColor(const char* key, COLORREF fallback) const;

    std::string m_path;
    std::string m_folder;
};
