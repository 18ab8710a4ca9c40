/*
 * Loads the built-in bitmap font once and answers lookups from characters to glyph rows. The
 * constructor checks the data, copies the glyph bytes and builds the index from code points to
 * glyph numbers; Glyph then reads both without changing them. A font without a '?' makes the
 * constructor throw, so Glyph can fall back on that glyph without a further check.
 */
#include "uikit/GUI_Font.h"

#include <cstddef>
#include <stdexcept>

namespace GUI {

extern const unsigned char g_screenFont[];
extern const std::size_t g_screenFontSize;

namespace {

// PC screen font, version 1: two magic bytes, a mode byte and the glyph
// height, then 256 or 512 glyphs and, with a table, each glyph's code points
// (16-bit little-endian, 0xFFFE starts a sequence, 0xFFFF ends the glyph).
constexpr uint8_t MAGIC0 = 0x36, MAGIC1 = 0x04;
constexpr uint8_t MODE_512 = 0x01, MODE_HAS_TABLE = 0x02, MODE_SEQUENCES = 0x04;
constexpr std::size_t HEADER_SIZE = 4;

} // namespace

const FontC& FontC::Screen()
{
    // Built on the first call; if the constructor throws, the next call tries again.
    static const FontC font;
    return font;
}

FontC::FontC()
{
    const unsigned char* data = g_screenFont;
    const std::size_t size = g_screenFontSize;
    if (size < HEADER_SIZE || data[0] != MAGIC0 || data[1] != MAGIC1) {
        throw std::runtime_error("screen font: not a PC screen font of version 1");
    }
    const uint8_t mode = data[2];
    m_height = data[3];
    const unsigned count = (mode & MODE_512) != 0 ? 512 : 256;
    const std::size_t glyphBytes = std::size_t{count} * m_height;
    if (m_height == 0 || size < HEADER_SIZE + glyphBytes) {
        throw std::runtime_error("screen font: glyphs cut short");
    }
    m_glyphs.assign(data + HEADER_SIZE, data + HEADER_SIZE + glyphBytes);

    // Without a table the glyph number itself is the code point, so glyph 65 is 'A'.
    if ((mode & (MODE_HAS_TABLE | MODE_SEQUENCES)) == 0) {
        for (unsigned glyph = 0; glyph < count; ++glyph) {
            m_index.emplace(static_cast<char16_t>(glyph), glyph);
        }
    } else {
        std::size_t at = HEADER_SIZE + glyphBytes;
        for (unsigned glyph = 0; glyph < count && at + 1 < size; ++glyph) {
            bool inSequence = false;
            while (at + 1 < size) {
                const uint16_t value = static_cast<uint16_t>(data[at] | data[at + 1] << 8);
                at += 2;
                if (value == 0xFFFF) {
                    break;
                }
                if (value == 0xFFFE) {
                    inSequence = true; // combined sequences are not drawn
                } else if (!inSequence) {
                    // emplace keeps the first entry, so a code point listed under two glyphs stays
                    // with the lower one.
                    m_index.emplace(static_cast<char16_t>(value), glyph);
                }
            }
        }
    }
    const auto question = m_index.find(u'?');
    if (question == m_index.end()) {
        throw std::runtime_error("screen font: no replacement glyph");
    }
    m_replacement = question->second;
}

const uint8_t* FontC::Glyph(char16_t character) const
{
    const auto found = m_index.find(character);
    const unsigned glyph = found != m_index.end() ? found->second : m_replacement;
    // One byte a row: at height 14, glyph 65 starts at byte 910. The pointer stays valid as long
    // as the font does.
    return m_glyphs.data() + std::size_t{glyph} * m_height;
}

} // namespace GUI
