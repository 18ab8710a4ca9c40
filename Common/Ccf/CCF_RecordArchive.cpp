#include "Ccf/CCF_RecordArchive.h"

#include "Bss/Bss_Bio/BSS_BIO_ByteOrder.h"

#include <cstring>

namespace CCF {

namespace {

// One value at the cursor of the archive's direction.
template <class T>
void transfer(bool reading, const unsigned char*& in, unsigned char*& out, T& value, T (*read)(const unsigned char*&),
              void (*write)(unsigned char*&, T))
{
    if (reading) {
        value = read(in);
    } else {
        write(out, value);
    }
}

} // namespace

bool RecordArchiveC::take(size_t size)
{
    if (!m_ok || size > m_left) {
        m_ok = false;
        return false;
    }
    m_left = static_cast<unsigned short>(m_left - size);
    m_used = static_cast<unsigned short>(m_used + size);
    return true;
}

void RecordArchiveC::field(uint8_t& value)
{
    if (take(1)) {
        transfer<uint8_t>(m_reading, m_in, m_out, value, [](const unsigned char*& in) -> uint8_t { return *in++; },
                          BSS::BIO::outUint8_t);
    }
}

void RecordArchiveC::field(uint16_t& value)
{
    if (take(2)) {
        transfer(m_reading, m_in, m_out, value, BSS::BIO::inUint16_t, BSS::BIO::outUint16_t);
    }
}

void RecordArchiveC::field(int16_t& value)
{
    fieldAs<uint16_t>(value);
}

void RecordArchiveC::field(uint32_t& value)
{
    if (take(4)) {
        transfer(m_reading, m_in, m_out, value, BSS::BIO::inUint32_t, BSS::BIO::outUint32_t);
    }
}

void RecordArchiveC::field(int32_t& value)
{
    fieldAs<uint32_t>(value);
}

void RecordArchiveC::field(float& value)
{
    if (take(4)) {
        transfer(m_reading, m_in, m_out, value, BSS::BIO::inFloat, BSS::BIO::outFloat);
    }
}

void RecordArchiveC::field(double& value)
{
    if (take(8)) {
        transfer(m_reading, m_in, m_out, value, BSS::BIO::inDouble, BSS::BIO::outDouble);
    }
}

void RecordArchiveC::field(bool& value)
{
    uint8_t stored = value ? 1 : 0;
    field(stored);
    if (m_reading && m_ok) {
        value = stored != 0;
    }
}

void RecordArchiveC::flagBits(std::initializer_list<bool*> flags)
{
    uint8_t stored = 0;
    unsigned bit = 0;
    for (const bool* flag : flags) {
        if (flag != nullptr && *flag) {
            stored = static_cast<uint8_t>(stored | 1u << bit);
        }
        ++bit;
    }
    field(stored);
    if (!m_reading || !m_ok) {
        return;
    }
    bit = 0;
    for (bool* flag : flags) {
        if (flag != nullptr) {
            *flag = (stored >> bit & 1u) != 0;
        }
        ++bit;
    }
}

void RecordArchiveC::bytes(void* data, size_t size)
{
    if (!take(size)) {
        return;
    }
    if (m_reading) {
        std::memcpy(data, m_in, size);
        m_in += size;
    } else {
        std::memcpy(m_out, data, size);
        m_out += size;
    }
}

void RecordArchiveC::text(char* text, size_t size)
{
    if (!take(size)) {
        return;
    }
    if (m_reading) {
        std::memcpy(text, m_in, size);
        text[size - 1] = '\0';
        m_in += size;
    } else {
        const size_t length = strnlen(text, size);
        std::memcpy(m_out, text, length);
        std::memset(m_out + length, 0, size - length);
        m_out += size;
    }
}

void RecordArchiveC::text(char16_t* text, size_t units)
{
    if (!take(2 * units)) {
        return;
    }
    bool ended = false;
    for (size_t i = 0; i < units; ++i) {
        if (m_reading) {
            text[i] = BSS::BIO::inUint16_t(m_in);
        } else {
            ended = ended || text[i] == u'\0';
            BSS::BIO::outUint16_t(m_out, ended ? u'\0' : text[i]);
        }
    }
    if (m_reading) {
        text[units - 1] = u'\0';
    }
}

unsigned RecordArchiveC::countedText(char16_t* text, unsigned char units)
{
    uint8_t count = units;
    field(count);
    if (!m_reading) {
        this->text(text, units);
        return units;
    }
    const unsigned kept = std::min<unsigned>(count, units);
    if (!take(2 * kept)) {
        return count;
    }
    std::fill(text, text + units, u'\0');
    for (unsigned i = 0; i < kept; ++i) {
        text[i] = BSS::BIO::inUint16_t(m_in);
    }
    text[units - 1] = u'\0';
    return count;
}

void RecordArchiveC::skip(size_t size)
{
    if (!take(size)) {
        return;
    }
    if (m_reading) {
        m_in += size;
    } else {
        std::memset(m_out, 0, size);
        m_out += size;
    }
}

} // namespace CCF
