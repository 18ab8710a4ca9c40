/*
 * Works on a caller's buffer and keeps copies of its header values in members, which are written
 * back after a change. init comes first: it sets the buffer, size and data pointer that the other
 * methods use unchecked. The field setters change bytes of the fixed part and the checksum only,
 * while writeItem can also change the used length and so stores the whole header. Checking and the
 * item list are left to the base class, which is told where the list starts and ends.
 */
#pragma once
// One block of an NV-RAM image over its fixed part DATA_BLOCK. Every change
// is made in the image buffer and folded into the header's checksum.
#include "Bss/Bss_Bio/BSS_BIO_ByteOrder.h"
#include "Bss/Bss_Hal/BSS_HAL_NvRamBlockBase.h"
#include "Bss/Bss_Tsk/SYS_Panic.h"
#include "Cpi/CPI_ResultCodes.h"

#include <algorithm>
#include <cstring>

namespace BSS::HAL {

template <class DATA_BLOCK>
class NvRamBlockC : public NvRamBlockBaseC {
public:
    static constexpr unsigned short FIXED_SIZE = sizeof(DATA_BLOCK);

    // True when the block passed its check; else it was reset to empty.
    [[nodiscard]] bool init(unsigned char* start, unsigned short size, unsigned short version)
    {
        if (size < FIXED_SIZE + HEADER_SIZE) {
            SYS_PANIC("unBlockSize >= sizeof(DATA_BLOCK) + (8)", size, FIXED_SIZE);
            return false;
        }
        m_start = start;
        m_size = size;
        reload();
        // The stored length may be garbage, so it is clamped to what the buffer holds. With a
        // fixed part of 100 and a size of 512, a stored 60 is checked over 100 bytes and a stored
        // 60000 over 504.
        const unsigned short tested =
            std::min<unsigned short>(std::max<unsigned short>(m_used, FIXED_SIZE), size - HEADER_SIZE);
        if (CheckDataBlock(version, start, tested)) {
            // writeItem subtracts FIXED_SIZE from the used length; a smaller value would wrap
            // there.
            if (m_used < FIXED_SIZE) {
                m_used = FIXED_SIZE;
                storeHeader();
            }
            return true;
        }
        // Zeros make the item list free space, and their XOR is 0, which matches the checksum set
        // below.
        std::memset(start, 0, size);
        m_version = version;
        m_checksum = 0;
        m_used = FIXED_SIZE;
        storeHeader();
        return false;
    }

    void reload()
    {
        if (m_start == nullptr) {
            SYS_PANIC("m_puiStartAdress != 0", 0, 0);
            return;
        }
        const unsigned char* at = m_start;
        // The reads advance the pointer: version at bytes 0 and 1, checksum at 2, used length at 3
        // and 4. The data begins only at byte 8.
        m_version = BSS::BIO::inUint16_t(at);
        m_checksum = *at++;
        m_used = BSS::BIO::inUint16_t(at);
        m_data = m_start + HEADER_SIZE;
    }

    void setField(unsigned short offset, const void* source, unsigned short len)
    {
        unsigned char* field = m_data + offset;
        // XOR undoes itself, so the old bytes are taken out and the new ones put in without
        // scanning the block. With checksum 0x55, changing 0x0F to 0x3C gives 0x5A, then 0x66. The
        // caller must keep offset plus len within the fixed part.
        m_checksum ^= ComputeChecksum(field, len);
        std::memcpy(field, source, len);
        m_checksum ^= ComputeChecksum(field, len);
        m_start[2] = m_checksum;
    }

    void setString(unsigned short offset, const char* text, unsigned short len)
    {
        // len must be 1 to 256. Longer text is cut to len - 1 bytes, and the zeros behind it end
        // the string and overwrite what is left of a longer old one.
        unsigned char buffer[256] = {};
        const size_t n = std::min<size_t>(std::strlen(text), static_cast<size_t>(len - 1));
        std::memcpy(buffer, text, n);
        setField(offset, buffer, len);
    }

    void setUint32(unsigned short offset, uint32_t value)
    {
        unsigned char bytes[4];
        unsigned char* at = bytes;
        BSS::BIO::outUint32_t(at, value);
        setField(offset, bytes, 4);
    }

    uint32_t getUint32(unsigned short offset) const
    {
        const unsigned char* at = m_data + offset;
        return BSS::BIO::inUint32_t(at);
    }

    const unsigned char* field(unsigned short offset) const { return m_data + offset; }

    [[nodiscard]] bool writeItem(unsigned char id, const void* data, unsigned short len)
    {
        // The base class counts only the list's bytes, without the fixed part. A refused write
        // changes neither the count nor the checksum, so nothing needs to be stored then.
        unsigned short used = static_cast<unsigned short>(m_used - FIXED_SIZE);
        if (!writeUserDefinedData(listStart(), m_start + m_size, id, static_cast<const unsigned char*>(data), len,
                                  used, m_checksum)) {
            return false;
        }
        m_used = static_cast<unsigned short>(FIXED_SIZE + used);
        storeHeader();
        return true;
    }

    // `len`: the room at `buffer` in, the item's length out. RC_NA when there
    // is no such item, RC_NOTOK (nothing copied) when it needs more room.
    [[nodiscard]] long readItem(unsigned char id, void* buffer, unsigned short* len)
    {
        if (readUserDefinedData(listStart(), m_start + m_size, id, static_cast<unsigned char*>(buffer), len)) {
            return CPI::RC_OK;
        }
        // An item that is too long leaves its length in len, which is above the room and so never
        // 0; 0 therefore means that there is no item.
        return *len == 0 ? CPI::RC_NA : CPI::RC_NOTOK;
    }

    unsigned char* getStart() const { return m_start; }

private:
    unsigned char* listStart() const { return m_data + FIXED_SIZE; }
    void storeHeader()
    {
        unsigned char* at = m_start;
        BSS::BIO::outUint16_t(at, m_version);
        BSS::BIO::outUint8_t(at, m_checksum);
        BSS::BIO::outUint16_t(at, m_used);
    }

    unsigned char* m_data = nullptr;
    unsigned short m_version = 0;
    unsigned char m_checksum = 0;
    unsigned short m_used = 0;
    unsigned short m_size = 0;
    unsigned char* m_start = nullptr;
};

} // namespace BSS::HAL
