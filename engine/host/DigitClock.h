// CDigitClock: a number shown with images, one picture per digit cut from a strip of ten digit
// images, with an optional sign before and unit after, left- or right-aligned or centred on the
// clock's node, leading zeros hidden on request. The strip can change with the value, other
// characters can have images, and the clock counts by a step at every tick (never below 0).
#pragma once

#include "engine/host/EngineControls.h"

#include <map>
#include <vector>

// Fills digits[0..29] from the value, units first: at least one digit, the rest 0.
typedef void (*DigitSplit)(int value, int* digits, DWORD flags);
void SplitDecimal(int value, int* digits, DWORD flags);

class CDigitClock : public CEngineControl {
public:
    static constexpr int kMaxDigits = 30;
    enum Flags : DWORD {
        kHideLeadingZeros = 0x1,
        kHideUnitsZero = 0x2,
        kAlignLeft = 0x10,
        kAlignRight = 0x20,
        kShowUnit = 0x100,
        kShowSign = 0x200,
    };
    static constexpr DWORD kDigitLinks = 0x1D06B;

    void OnCreate() override;
    void Destroy() override;
    virtual int BuildDigits(const ImageRef& strip, int count, int width, int height, int spacing, DWORD flags,
                            DigitSplit split = SplitDecimal);
    virtual void Refresh();
    virtual void ClockTick();

    void SetValue(int value);
    int GetValue() const { return m_value; }
    void SetStep(int step) { m_step = step; }
    void AddImageRange(int threshold, const ImageRef& strip);
    void SetCharImage(const char* character, const ImageRef& image);
    void PutCharImage(DWORD key, const char* character, const ImageRef& image);
    void SetUnit(DWORD key);
    void SetSignUnitSize(int signWidth, int signHeight, int unitWidth, int unitHeight);
    void SetUnitSignGaps(int signGap, int unitGap);
    void DrawImageText(CCanvasResource* canvas, int x, int y, const char* text, DWORD flags);
    void Redraw();

    ImageRef DigitImage(int n) const;
    ImageRef CharImage(const char* text) const;
    static DWORD CharKey(const char* character);

    int GetDigitCount() const { return m_count; }
    int GetDigit(int i) const { return i >= 0 && i < kMaxDigits ? m_digits[i] : -1; }
    CPictureResource* DigitPicture(int i) const;
    CPictureResource* SignPicture() const { return Picture(m_sign); }
    CPictureResource* UnitPicture() const { return Picture(m_unit); }

private:
    struct CharImageEntry {
        std::string character;
        ImageRef image;
    };
    CPictureResource* Picture(DWORD id) const;
    DWORD MakePicture(const char* name, int x, int y, int width, int height);
    void Split();
    void ShowOrMark(CPictureResource* picture);

    std::vector<std::pair<int, ImageRef>> m_ranges;
    std::map<DWORD, CharImageEntry> m_chars;
    DWORD m_sequence = 0;
    int m_step = -1;
    int m_value = 0;
    bool m_built = false;
    int m_count = 0;
    int m_width = 0, m_height = 0, m_spacing = 0;
    ImageRef m_strip{};
    int m_unitGap = -1, m_signGap = -1;
    int m_signWidth = 0, m_signHeight = 0, m_unitWidth = 0, m_unitHeight = 0;
    DWORD m_flags = 0;
    DWORD m_pictures[kMaxDigits] = {};
    DWORD m_sign = 0, m_unit = 0;
    int m_digits[kMaxDigits] = {};
    DigitSplit m_split = SplitDecimal;
};
