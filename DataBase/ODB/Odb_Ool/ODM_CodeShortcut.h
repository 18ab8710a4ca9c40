#pragma once
// The shortcut by which a code is picked quickly: a number of up to nine
// decimal digits or up to three 8-bit characters, kept by the job as one
// 32-bit word and shown as text. The word and the text are turned into each
// other here, so that a code descriptor's two forms always agree.
//
// The word: 0x7FFFFFFF means no shortcut (empty text); with the top bit
// clear it is a numeric shortcut (the text is its decimal form); with the
// top bit set, bits 0-7, 8-15 and 16-23 hold the characters (the text ends
// at the first zero byte). A text counts as numeric only when it is all
// digits and does not start with '0': "7" and "45" are numbers, "0", "07"
// and "A1" are characters.
#include "ODM_WString.h"

#include <cstdint>

namespace ODM {

class CodeShortcutC {
public:
    static constexpr uint32_t c_noShortcut = 0x7FFFFFFF;
    static constexpr uint32_t c_alphabetic = 0x80000000;
    // The most characters a shortcut text may have.
    static constexpr unsigned c_maxAlphaChars = 3;

    using TextT = WStringC<10>;

    // The text of a shortcut word.
    [[nodiscard]] static TextT toText(uint32_t number);
    // The 8-bit text a code keeps for a wide one: a character below 255
    // stays, any other becomes a space. The text must have at most
    // c_maxAlphaChars characters (the caller checks).
    [[nodiscard]] static TextT narrowed(const char16_t* text);
    // The word of a text of at most c_maxAlphaChars characters whose
    // characters are all below 256 (as narrowed gives); an empty or null
    // text, or one with a wider character, has no shortcut.
    [[nodiscard]] static uint32_t toNumber(const char16_t* text);

    CodeShortcutC() = delete;
};

}  // namespace ODM
