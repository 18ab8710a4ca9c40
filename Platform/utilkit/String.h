#pragma once
// The text of the screens: a value string of 16-bit code units.
//
// Decisions of this library:
// - StringC(appId, token) and LoadTxt read the text tables of the text
//   applications (UTL_TextTable.h). A token that is not in its table makes
//   the constructor hold "[<application>:<token>]", so a screen never shows
//   garbage; LoadTxt answers false and leaves the string as it was.
// - Format is a member: it replaces the string with the formatted text
//   (UTL_Format.h for the conventions). The format may be the string itself.
// - Compare(other, caseSensitive): 0 when equal, negative when this string
//   sorts first, positive otherwise; code units are compared as unsigned
//   values. With caseSensitive false, letters of the Latin-1 range compare
//   as their lower-case forms.
// - The relational operators compare case-sensitively.
// - The text is reached as a view or a terminated buffer (c_str); there is
//   no implicit conversion to a pointer.
// - The text tables hold 65535 and 65534 as "no text": they load as an
//   empty string.
#include "utilkit/UTL_Format.h"

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

class StringC {
public:
    StringC() = default;
    StringC(const char16_t* text) : m_text(text != nullptr ? text : u"") {}
    StringC(std::u16string_view text) : m_text(text) {}
    StringC(std::u16string text) : m_text(std::move(text)) {}
    StringC(unsigned short appId, unsigned short token);

    bool LoadTxt(unsigned short appId, unsigned short token);

    template <class... Args>
    bool Format(const StringC& format, const Args&... args)
    {
        const std::array<UTL::FormatArgT, sizeof...(Args)> list{UTL::MakeFormatArg(args)...};
        return FormatList(format.m_text, list);
    }
    template <class... Args>
    bool Format(const char16_t* format, const Args&... args)
    {
        const std::array<UTL::FormatArgT, sizeof...(Args)> list{UTL::MakeFormatArg(args)...};
        return FormatList(format != nullptr ? format : u"", list);
    }

    int Compare(const StringC& other, bool caseSensitive = true) const;

    bool IsEmpty() const { return m_text.empty(); }
    std::size_t GetLength() const { return m_text.size(); }
    void Empty() { m_text.clear(); }
    // Removes white space (space, tab, line breaks) from both ends.
    StringC& Trim();

    const char16_t* c_str() const { return m_text.c_str(); }
    std::u16string_view View() const { return m_text; }
    // Lets a StringC stand where a view is taken (format arguments among them).
    operator std::u16string_view() const noexcept { return m_text; }
    const std::u16string& Text() const { return m_text; }

    StringC& operator+=(const StringC& other)
    {
        m_text += other.m_text;
        return *this;
    }
    friend StringC operator+(StringC left, const StringC& right) { return left += right; }

    friend bool operator==(const StringC& a, const StringC& b) { return a.m_text == b.m_text; }
    friend auto operator<=>(const StringC& a, const StringC& b) { return a.m_text <=> b.m_text; }

private:
    bool FormatList(std::u16string_view format, std::span<const UTL::FormatArgT> args);

    std::u16string m_text;
};
