/*
 * Loads, formats, compares and trims the 16-bit text held in StringC's one string. Lookups and
 * formatting build their result apart from that string and move it in at the end, so a failed
 * LoadTxt changes nothing, while FormatList stores its text even when it answers false.
 */
#include "utilkit/String.h"

#include "utilkit/UTL_TextTable.h"

#include <algorithm>

namespace {

// Upper and lower case lie 0x20 apart here, so 0xC9 becomes 0xE9; 0xD7 is the multiplication sign,
// not a letter.
char16_t foldCase(char16_t c)
{
    if ((c >= u'A' && c <= u'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) {
        return static_cast<char16_t>(c + 0x20);
    }
    return c;
}

bool isSpace(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

} // namespace

StringC::StringC(unsigned short appId, unsigned short token)
{
    if (!LoadTxt(appId, token)) {
        m_text = UTL::TextTableC::MissingText(appId, token);
    }
}

bool StringC::LoadTxt(unsigned short appId, unsigned short token)
{
    std::optional<std::u16string> text = UTL::TextTableC::Find(appId, token);
    if (!text) {
        return false;
    }
    m_text = std::move(*text);
    return true;
}

bool StringC::FormatList(std::u16string_view format, std::span<const UTL::FormatArgT> args)
{
    std::u16string out; // the format may be this string's own text
    const bool ok = UTL::FormatInto(out, format, args);
    m_text = std::move(out);
    return ok;
}

int StringC::Compare(const StringC& other, bool caseSensitive) const
{
    const size_t common = std::min(m_text.size(), other.m_text.size());
    for (size_t i = 0; i < common; ++i) {
        const char16_t a = caseSensitive ? m_text[i] : foldCase(m_text[i]);
        const char16_t b = caseSensitive ? other.m_text[i] : foldCase(other.m_text[i]);
        if (a != b) {
            return a < b ? -1 : 1;
        }
    }
    return m_text.size() == other.m_text.size() ? 0 : m_text.size() < other.m_text.size() ? -1 : 1;
}

StringC& StringC::Trim()
{
    // For text of white space only, first reaches the end and last the beginning, so the test
    // below must yield an empty string.
    const auto first = std::find_if_not(m_text.begin(), m_text.end(), isSpace);
    const auto last = std::find_if_not(m_text.rbegin(), m_text.rend(), isSpace).base();
    m_text = first < last ? std::u16string(first, last) : std::u16string();
    return *this;
}
