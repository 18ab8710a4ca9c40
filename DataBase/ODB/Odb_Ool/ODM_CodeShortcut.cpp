/*
 * Converts a shortcut between its 32-bit word and its text. A word without the c_alphabetic flag
 * is a plain decimal number; with it, the word holds one character per byte, the first in the
 * lowest byte.
 */
#include "ODB/Odb_Ool/ODM_CodeShortcut.h"

#include <cstdlib>

namespace ODM {

CodeShortcutC::TextT CodeShortcutC::toText(uint32_t number)
{
    TextT text;
    if (number == c_noShortcut) {
        return text;
    }
    if ((number & c_alphabetic) == 0) {
        (void)text.sprintf("%lu", static_cast<unsigned long>(number));  // at most ten digits: always fits
        return text;
    }
    char16_t chars[c_maxAlphaChars + 1] = {};
    for (unsigned i = 0; i < c_maxAlphaChars; ++i) {
        // For 0x3141 plus the flag, the low byte gives 'A' (0x41) and the next '1' (0x31). A zero
        // byte ends the text.
        const auto code = static_cast<char16_t>((number >> (8 * i)) & 0xFFU);
        if (code == 0) {
            break;
        }
        chars[i] = code;
    }
    return TextT(chars);
}

CodeShortcutC::TextT CodeShortcutC::narrowed(const char16_t* text)
{
    char16_t chars[c_maxAlphaChars + 1] = {};
    for (unsigned i = 0; text != nullptr && i < c_maxAlphaChars && text[i] != 0; ++i) {
        // Characters from 255 up become a blank, so what remains fits the one byte that toNumber
        // packs.
        chars[i] = text[i] < 255 ? text[i] : u' ';
    }
    return TextT(chars);
}

uint32_t CodeShortcutC::toNumber(const char16_t* text)
{
    const TextT wide(text);
    char narrow[TextT::kCapacity + 1] = {};
    if (wide.isEmpty() || !wide.cstr(narrow, sizeof narrow)) {
        return c_noShortcut;
    }
    // A leading zero makes the text alphabetic: "07" packs to 0x3730 plus the flag, whereas the
    // number 7 would turn back into "7".
    bool numeric = narrow[0] != '0';
    uint32_t packed = 0;
    for (unsigned i = 0; i < c_maxAlphaChars && narrow[i] != 0; ++i) {
        // Unsigned: a character from 128 up must not spill into the other bytes.
        const auto code = static_cast<unsigned char>(narrow[i]);
        numeric = numeric && code >= '0' && code <= '9';
        packed |= static_cast<uint32_t>(code) << (8 * i);
    }
    // "12" gives the number 12 without the flag, and toText turns it back into "12".
    if (numeric) {
        return static_cast<uint32_t>(std::strtoul(narrow, nullptr, 10));
    }
    return packed | c_alphabetic;
}

}  // namespace ODM
