/*
 * Builds an error's message piece by piece: each << operator formats its value through vArgPrintf,
 * which appends at m_pos in a buffer allocated at construction.
 */
#include "Bss/Bss_Tsk/ERR_ErrorBase.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace ERR {

bool ErrorOptionsC::c_bVerbose = false;

ErrorBaseC::ErrorBaseC(long code, const char* text) : m_code(code)
{
    // Read once per object: one built without a buffer ignores later text, even if verbose is
    // switched on afterwards.
    if (ErrorOptionsC::isVerbose()) {
        m_text = new char[TEXT_SIZE]();
        m_pos = 0;
        *this << text;
    }
}

// The copy gets its own buffer, and only if verbose is set when copying.
ErrorBaseC::ErrorBaseC(const ErrorBaseC& other) : ErrorBaseC(other.m_code, other.m_text) {}

ErrorBaseC& ErrorBaseC::operator=(const ErrorBaseC& other)
{
    if (this != &other) {
        m_code = other.m_code;
        if (m_text && other.m_text) {
            *this << other.m_text;
        }
    }
    return *this;
}

ErrorBaseC::~ErrorBaseC()
{
    delete[] m_text;
}

const char* ErrorBaseC::what() const noexcept
{
    return m_text ? m_text : "";
}

ErrorBaseC& ErrorBaseC::operator<<(const char* text)
{
    if (text) {
        vArgPrintf("%s", text);
    }
    return *this;
}

ErrorBaseC& ErrorBaseC::operator<<(char c)
{
    vArgPrintf("%c", c);
    return *this;
}

ErrorBaseC& ErrorBaseC::operator<<(long value)
{
    vArgPrintf("%ld", value);
    return *this;
}

ErrorBaseC& ErrorBaseC::operator<<(unsigned long value)
{
    // Pads to eight digits: 0x2000001 gives 0x02000001.
    vArgPrintf("0x%08lx", value);
    return *this;
}

ErrorBaseC& ErrorBaseC::operator<<(double value)
{
    vArgPrintf("%f", value);
    return *this;
}

void ErrorBaseC::vArgPrintf(const char* format, ...)
{
    if (!m_text || m_pos >= TEXT_SIZE - 1) {
        return;
    }
    va_list args;
    va_start(args, format);
    // Cuts what does not fit: at m_pos 230, nine characters and the terminator go in.
    std::vsnprintf(m_text + m_pos, TEXT_SIZE - m_pos, format, args);
    va_end(args);
    // Measured, because vsnprintf returns the length before cutting.
    m_pos = static_cast<unsigned>(std::strlen(m_text));
}

} // namespace ERR
