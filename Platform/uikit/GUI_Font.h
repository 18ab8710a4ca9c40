#pragma once
// The screen's bitmap font: one fixed-width font of 8x14 pixels, read once
// from the font data built into the library. A character the font lacks is
// drawn as the font's replacement glyph ('?').
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace GUI {

class FontC {
public:
    static constexpr unsigned WIDTH = 8;

    // The font of every text on the screen.
    static const FontC& Screen();

    unsigned Width() const { return WIDTH; }
    unsigned Height() const { return m_height; }
    // Height rows of one byte each, the leftmost pixel in the top bit.
    const uint8_t* Glyph(char16_t character) const;
    bool HasGlyph(char16_t character) const { return m_index.count(character) != 0; }

private:
    FontC();

    unsigned m_height = 0;
    std::vector<uint8_t> m_glyphs;
    std::unordered_map<char16_t, unsigned> m_index;
    unsigned m_replacement = 0;
};

} // namespace GUI
