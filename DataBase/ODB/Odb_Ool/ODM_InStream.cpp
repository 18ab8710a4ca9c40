/*
 * Turns little-endian bytes into values, one get at a time: the cursor moves first, then check
 * looks at its state and raises 30006 if the bytes did not suffice. Nothing read here names a
 * field's type, so the gets must follow the order of the writes.
 */
#include "ODB/Odb_Ool/ODM_InStream.h"

#include "Api/ODM_DbError.h"

namespace ODM {

namespace {

constexpr const char* kInStreamSource = "DataBase/ODB/Odb_Ool/ODM_InStream";

} // namespace

// A null buffer gets length 0 whatever the caller passed, so no get reads through it.
InStreamC::InStreamC(const unsigned char* buffer, std::size_t length)
    : m_cursor(buffer, buffer != nullptr ? length : 0, OS::ByteOrderT::LITTLE)
{
}

void InStreamC::check(unsigned long line) const
{
    if (!good()) {
        DbErrorC::throwSpecializedError(30006, "", "", kInStreamSource, line);
    }
}

template <class T>
T InStreamC::checked(T value, unsigned long line) const
{
    check(line);
    return value;
}

uint8_t InStreamC::getU8() { return checked(m_cursor.u8(), __LINE__); }

uint16_t InStreamC::getU16() { return checked(m_cursor.u16(), __LINE__); }

uint32_t InStreamC::getU32() { return checked(m_cursor.u32(), __LINE__); }

float InStreamC::getFloat() { return checked(m_cursor.f32(), __LINE__); }

double InStreamC::getDouble() { return checked(m_cursor.f64(), __LINE__); }

bool InStreamC::getBoolean()
{
    return getU8() != '0';
}

std::string InStreamC::getString()
{
    // The bytes 03 00 41 42 43 give length 3, then "ABC".
    return getBytes(getU16());
}

std::u16string InStreamC::getWChars(std::size_t count)
{
    // Checked before anything is made: a count read from a damaged block
    // must not size a buffer beyond the bytes there are.
    if (!m_cursor.fits(2 * count)) {
        m_cursor.skip(2 * count);
        check(__LINE__);
    }
    std::u16string text(count, u'\0');
    for (char16_t& c : text) {
        c = m_cursor.u16();
    }
    // No check is needed here: fits has already vouched for the bytes the loop read.
    return text;
}

std::string InStreamC::getBytes(std::size_t count)
{
    const unsigned char* bytes = m_cursor.take(count);
    check(__LINE__);
    if (count == 0) {
        return {};
    }
    return std::string(reinterpret_cast<const char*>(bytes), count);
}

} // namespace ODM
