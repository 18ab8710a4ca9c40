/*
 * Carries a number, a narrow explanatory text and a short wide text as one exception. The narrow
 * text starts from a table entry looked up by number and grows through the stream operators, while
 * the wide text is replaced as a whole. The numeric operators format into a local buffer and pass
 * on to the text operator. The static throw functions build such an error, adjust one of its texts
 * and throw it.
 */
#include "CVT_Error.h"

#include "ODM_WString.h"

#include <cstdio>

namespace CVT {

namespace {

struct DescriptionRow {
    long kind;
    const char* text;
};

// Every text but that of 0 ends with a blank so an appended message reads as
// a second sentence. Rows without text (51 to 55) give "". 72 ends the table.
constexpr long kSentinel = 72;
constexpr DescriptionRow kDescriptions[] = {
    {0, "No Error has occured"},
    {10, "A severe conversion failure has occured. "},
    {11, "No coordinate system -> Calculation not possible! "},
    {20, "A severe projection failure has occured. "},
    {21, "Point is outside the projection! "},
    {30, "A severe transformation failure has occured. "},
    {40, "A severe residual failure has occured. "},
    {50, "A severe determination failure has occured. "},
    {51, nullptr},
    {52, nullptr},
    {53, nullptr},
    {54, nullptr},
    {55, nullptr},
    {60, "A severe geoid failure has occured. "},
    {61, "Point is outside of field file! "},
    {70, "A severe tessel failure has occured. "},
    {71, "Point is outside of field file! "},
    {kSentinel, nullptr},
};

// Leaves room for the longest 64-bit integer, 20 characters plus the terminator, and for the six
// significant digits of %G.
constexpr int kNumberBufferSize = 32;

} // namespace

ErrorC::ErrorC() : m_kind(0), m_text(findDescription(0)), m_wide{}
{
}

ErrorC::ErrorC(long kind) : m_kind(kind), m_text(findDescription(kind)), m_wide{}
{
}

// The wide buffer is zeroed first and then filled through setWide, so the copy is terminated like
// the source.
ErrorC::ErrorC(const ErrorC& other) : std::exception(other), m_kind(other.m_kind), m_text(other.m_text), m_wide{}
{
    setWide(other.m_wide);
}

ErrorC& ErrorC::operator=(const ErrorC& other)
{
    if (this != &other) {
        m_kind = other.m_kind;
        m_text = other.m_text;
        for (int i = 0; i < kWideCapacity; ++i) {
            m_wide[i] = other.m_wide[i];
        }
    }
    return *this;
}

ErrorC::~ErrorC() = default;

const char* ErrorC::what() const noexcept
{
    return m_text.c_str();
}

const char16_t* ErrorC::what_t() const
{
    return m_wide;
}

void ErrorC::set_kind(long kind)
{
    m_kind = kind;
    // Discards whatever had been appended to the narrow text; the wide text is kept.
    m_text = findDescription(kind);
}

ErrorC& ErrorC::operator<<(const char* text)
{
    if (text != nullptr) {
        m_text += text;
    }
    return *this;
}

ErrorC& ErrorC::operator<<(const std::string& text)
{
    m_text += text;
    return *this;
}

ErrorC& ErrorC::operator<<(const ErrorC& other)
{
    // Takes over only the narrow text; this error keeps its own number and wide text.
    m_text += other.m_text;
    return *this;
}

ErrorC& ErrorC::operator<<(char c)
{
    m_text += c;
    return *this;
}

ErrorC& ErrorC::operator<<(short value)
{
    char buffer[kNumberBufferSize];
    std::snprintf(buffer, sizeof buffer, "%d", static_cast<int>(value));
    return *this << buffer;
}

ErrorC& ErrorC::operator<<(unsigned short value)
{
    char buffer[kNumberBufferSize];
    std::snprintf(buffer, sizeof buffer, "%u", static_cast<unsigned>(value));
    return *this << buffer;
}

ErrorC& ErrorC::operator<<(long value)
{
    char buffer[kNumberBufferSize];
    std::snprintf(buffer, sizeof buffer, "%ld", value);
    return *this << buffer;
}

ErrorC& ErrorC::operator<<(unsigned long value)
{
    char buffer[kNumberBufferSize];
    std::snprintf(buffer, sizeof buffer, "%lu", value);
    return *this << buffer;
}

ErrorC& ErrorC::operator<<(float value)
{
    return *this << static_cast<double>(value);
}

ErrorC& ErrorC::operator<<(double value)
{
    char buffer[kNumberBufferSize];
    // %G keeps six significant digits, so 1234567.0 appears as 1.23457E+06. Coordinates that need
    // more digits have to be formatted by the caller.
    std::snprintf(buffer, sizeof buffer, "%G", value);
    return *this << buffer;
}

ErrorC& ErrorC::operator<<(const char16_t* text)
{
    setWide(text);
    return *this;
}

// Clears the whole buffer before copying, so a shorter text leaves no remains and the last element
// stays the terminator. For the same reason the argument must not point into this object's own
// wide text. Null leaves it empty.
void ErrorC::setWide(const char16_t* text)
{
    for (char16_t& c : m_wide) {
        c = 0;
    }
    if (text != nullptr) {
        ODM::wstrncpy(m_wide, text, kWideCapacity - 1);
    }
}

void ErrorC::throwSpecializedError(long kind, const char* text, bool replace)
{
    // Kind 61 with the text "Point is outside of Geoid file" gives "Point is outside of field
    // file! Point is outside of Geoid file" when appending, and only the second sentence when
    // replacing. A null or empty text keeps the table text in both cases.
    ErrorC error(kind);
    if (text != nullptr && text[0] != '\0') {
        if (replace) {
            error.m_text = text;
        } else {
            error << text;
        }
    }
    throw error;
}

void ErrorC::throwSpecializedError(long kind, const std::string& text, bool replace)
{
    throwSpecializedError(kind, text.c_str(), replace);
}

void ErrorC::throwSpecializedError(long kind, const char16_t* text, bool /*replace*/)
{
    ErrorC error(kind);
    if (text != nullptr) {
        error.setWide(text);
    }
    throw error;
}

// Never returns null, because the result initialises or is assigned to a std::string, which must
// not receive a null pointer. Unknown numbers yield an empty text.
const char* ErrorC::findDescription(long kind)
{
    for (const DescriptionRow& row : kDescriptions) {
        if (row.kind == kSentinel) {
            break;
        }
        if (row.kind == kind) {
            return row.text != nullptr ? row.text : "";
        }
    }
    return "";
}

} // namespace CVT
