/*
 * Turns the text body of a property file into key and value pairs, either line by line or by
 * looking up one key. Loading must come first, since it sets the stream and reads the header that
 * gives the body offset. Both ways of reading share one stream position and one line buffer, into
 * which the current key and value point, so each line read replaces the previous pair.
 */
#include "Lod/Lod_App/LOD_APP_Properties.h"

#include "Cpi/CPI_ResultCodes.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace LOD::APP {

namespace {
void copyCut(char* buf, unsigned long size, const char* text)
{
    if (size > 0) {
        std::snprintf(buf, size, "%s", text ? text : "");
    }
}
bool isBlank(char c)
{
    // isspace is undefined for negative values, which a plain char above 127 can have.
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}
} // namespace

PropertiesC::~PropertiesC() = default;

long PropertiesC::load(const char* path)
{
    if (!path || !*path) {
        return CPI::RC_NA;
    }
    // The object can be loaded again: open fails on a file that is still open, and clear drops the
    // error state of an earlier read.
    m_ownFile.close();
    m_ownFile.clear();
    m_ownFile.open(path, std::ios::in | std::ios::binary);
    if (!m_ownFile.is_open()) {
        return CPI::RC_NA;
    }
    return load(m_ownFile);
}

long PropertiesC::load(std::istream& in)
{
    // Just the address is kept, so the caller's stream must outlive the reads.
    m_in = &in;
    m_key = m_value = nullptr;
    const long rc = setSource(in);
    return rc == CPI::RC_OK ? readHeader() : rc;
}

bool PropertiesC::getNextPropertyLine()
{
    m_key = m_value = nullptr;
    while (m_in && *m_in && !m_in->eof()) {
        m_in->getline(m_line, LINE_SIZE);
        // Nothing at the end, or a line longer than the buffer.
        if ((m_in->eof() && m_in->gcount() == 0) || m_in->fail()) {
            return false;
        }
        // The file is opened in binary mode, so a CR LF line end leaves its CR here.
        std::size_t length = std::strlen(m_line);
        if (length > 0 && m_line[length - 1] == '\r') {
            m_line[--length] = '\0';
        }
        char* key = m_line;
        while (*key && isBlank(*key)) {
            ++key;
        }
        if (!*key) {
            continue;
        }
        char* end = key;
        while (*end && !isBlank(*end) && *end != '=') {
            ++end;
        }
        char* after = end;
        while (*after && isBlank(*after)) {
            ++after;
        }
        m_key = key;
        // For "Size = 12" the key ends at the first blank and the value starts at "12"; blanks
        // after the value stay in it. Without '=' the value stays null and reads as empty or 0.
        if (*after == '=') {
            *end = '\0';
            char* value = after + 1;
            while (*value && isBlank(*value)) {
                ++value;
            }
            m_value = value;
        }
        return true;
    }
    return false;
}

bool PropertiesC::hasNextKey()
{
    return getNextPropertyLine();
}

void PropertiesC::getNextKey(char* buf, unsigned long size) const
{
    copyCut(buf, size, m_key);
}

void PropertiesC::getProperty(char* buf, unsigned long size) const
{
    copyCut(buf, size, m_value);
}

void PropertiesC::getProperty(unsigned long* value) const
{
    *value = m_value ? static_cast<unsigned long>(std::atol(m_value)) : 0;
}

long PropertiesC::findKey(const char* key)
{
    if (!m_in || !key) {
        return CPI::RC_NA;
    }
    // A previous scan may have run into the end of the file, and seekg does nothing while the fail
    // bit is set.
    m_in->clear();
    m_in->seekg(m_header.ulBodyOffset);
    while (getNextPropertyLine()) {
        // The first of duplicate keys wins. A lookup also moves the position of hasNextKey, which
        // then goes on after the line found.
        if (std::strcmp(m_key, key) == 0) {
            return CPI::RC_OK;
        }
    }
    return CPI::RC_NA;
}

long PropertiesC::getProperty(const char* key, char* buf, unsigned long size)
{
    const long rc = findKey(key);
    // When the key is missing the caller's buffer is left untouched, so a default placed there
    // survives.
    if (rc == CPI::RC_OK) {
        getProperty(buf, size);
    }
    return rc;
}

long PropertiesC::getProperty(const char* key, unsigned long* value)
{
    const long rc = findKey(key);
    if (rc == CPI::RC_OK) {
        getProperty(value);
    }
    return rc;
}

} // namespace LOD::APP
