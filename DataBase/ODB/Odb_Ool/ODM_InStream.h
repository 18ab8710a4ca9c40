#pragma once
// Reads back what OutStreamC wrote, from a byte range the caller owns (a
// BLOB of a record), never past its end. A get that finds fewer bytes left
// than it needs raises 30006 and reads nothing more.
#include "os/ByteCursor.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace ODM {

class InStreamC {
public:
    InStreamC(const unsigned char* buffer, std::size_t length);
    InStreamC(const InStreamC&) = delete;
    InStreamC& operator=(const InStreamC&) = delete;

    uint8_t getU8();
    uint16_t getU16();
    uint32_t getU32();
    float getFloat();
    double getDouble();
    // Every byte but '0' is true.
    bool getBoolean();
    // A 16-bit length, then that many bytes.
    std::string getString();
    // `count` 16-bit characters (the count was read before).
    std::u16string getWChars(std::size_t count);
    // `count` bytes (the count was read before).
    std::string getBytes(std::size_t count);

    // No get has failed.
    bool good() const { return m_cursor.ok(); }
    std::size_t remaining() const { return m_cursor.remaining(); }

private:
    // Raises 30006 once a get did not fit.
    void check(unsigned long line) const;
    // The value read, once check found the get whole.
    template <class T>
    T checked(T value, unsigned long line) const;

    OS::ByteCursorC m_cursor;
};

} // namespace ODM
