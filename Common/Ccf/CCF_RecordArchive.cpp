/*
 * Lets one description of a record's fields serve for reading and writing: m_reading selects the
 * input cursor or the output sink. Reads store a value only after the cursor has delivered it, so
 * a record that ends early leaves the remaining targets as they were.
 */
#include "Ccf/CCF_RecordArchive.h"

#include <cstring>

namespace CCF {

// The two member pointers name the cursor's and the sink's call for the same type, which keeps
// both directions at one width.
template <class T>
void RecordArchiveC::transfer(T& value, T (OS::ByteCursorC::*read)(), void (OS::ByteSinkC::*write)(T))
{
    if (!m_reading) {
        (m_out.*write)(value);
        return;
    }
    const T stored = (m_in.*read)();
    if (m_in.ok()) {
        value = stored;
    }
}

void RecordArchiveC::field(uint8_t& value) { transfer(value, &OS::ByteCursorC::u8, &OS::ByteSinkC::u8); }

void RecordArchiveC::field(uint16_t& value) { transfer(value, &OS::ByteCursorC::u16, &OS::ByteSinkC::u16); }

void RecordArchiveC::field(int16_t& value) { transfer(value, &OS::ByteCursorC::i16, &OS::ByteSinkC::i16); }

void RecordArchiveC::field(uint32_t& value) { transfer(value, &OS::ByteCursorC::u32, &OS::ByteSinkC::u32); }

void RecordArchiveC::field(int32_t& value) { transfer(value, &OS::ByteCursorC::i32, &OS::ByteSinkC::i32); }

void RecordArchiveC::field(float& value) { transfer(value, &OS::ByteCursorC::f32, &OS::ByteSinkC::f32); }

void RecordArchiveC::field(double& value) { transfer(value, &OS::ByteCursorC::f64, &OS::ByteSinkC::f64); }

// Stored as one byte; a value other than 0 reads as true.
void RecordArchiveC::field(bool& value)
{
    uint8_t stored = value ? 1 : 0;
    field(stored);
    if (m_reading && isOk()) {
        value = stored != 0;
    }
}

// The first flag is bit 0, and a null pointer holds its bit's place: a set flag, a null and
// another set flag give 1 + 4 = 5. One byte has room for eight.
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
    if (!m_reading || !isOk()) {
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
    if (!m_reading) {
        m_out.bytes(data, size);
        return;
    }
    const unsigned char* stored = m_in.take(size);
    if (stored != nullptr && size != 0) {
        std::memcpy(data, stored, size);
    }
}

void RecordArchiveC::text(char* text, size_t size)
{
    if (!m_reading) {
        m_out.fixedText(text, size);
        return;
    }
    const unsigned char* stored = m_in.take(size);
    if (stored != nullptr) {
        std::memcpy(text, stored, size);
        // The last byte is given up for the terminator, so size must be at least 1.
        text[size - 1] = '\0';
    }
}

void RecordArchiveC::text(char16_t* text, size_t units)
{
    if (!m_reading) {
        // Claimed whole first: a field that does not fit writes no unit.
        unsigned char* room = m_out.take(2 * units);
        if (room == nullptr) {
            return;
        }
        OS::ByteSinkC field(room, 2 * units, ORDER);
        bool ended = false;
        for (size_t i = 0; i < units; ++i) {
            // After the first zero the rest is written as zeros, so leftovers behind the text's
            // end stay out of the record.
            ended = ended || text[i] == u'\0';
            field.u16(ended ? u'\0' : text[i]);
        }
        return;
    }
    const unsigned char* stored = m_in.take(2 * units);
    if (stored == nullptr) {
        return;
    }
    OS::ByteCursorC field(stored, 2 * units, ORDER);
    for (size_t i = 0; i < units; ++i) {
        text[i] = field.u16();
    }
    text[units - 1] = u'\0';
}

// Returns the stored count even if it exceeds units. With a count of 20 and 17 units, 17 are
// consumed and 20 is returned, which tells the caller that three still lie ahead.
unsigned RecordArchiveC::countedText(char16_t* text, unsigned char units)
{
    uint8_t count = units;
    field(count);
    if (!m_reading) {
        this->text(text, units);
        return units;
    }
    const unsigned kept = std::min<unsigned>(count, units);
    const unsigned char* stored = m_in.take(2 * kept);
    if (stored == nullptr) {
        return count;
    }
    OS::ByteCursorC field(stored, 2 * kept, ORDER);
    // Cleared only once the units are at hand, so a failed read keeps the old text.
    std::fill(text, text + units, u'\0');
    for (unsigned i = 0; i < kept; ++i) {
        text[i] = field.u16();
    }
    text[units - 1] = u'\0';
    return count;
}

void RecordArchiveC::skip(size_t size)
{
    if (m_reading) {
        m_in.skip(size);
    } else {
        // Writing fills the gap with zeros, so later fields keep the positions that reading
        // expects.
        m_out.zeros(size);
    }
}

} // namespace CCF
