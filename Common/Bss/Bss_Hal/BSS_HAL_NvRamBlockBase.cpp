/*
 * Checks a block's header against its data and keeps a packed list of items behind the fixed part.
 * Reading and writing both locate an item with findItem, which steps from header to header. The
 * methods keep no state: the caller passes the list's bounds, and a write updates the caller's
 * used length and checksum along with the bytes. All refusals come before the first change, so a
 * failed write leaves everything as it was.
 */
#include "Bss/Bss_Hal/BSS_HAL_NvRamBlockBase.h"

#include "Bss/Bss_Bio/BSS_BIO_ByteOrder.h"

#include <cstdio>
#include <cstring>

namespace BSS::HAL {

namespace {

// Takes the pointer by value, so the advance made by inUint16_t stays in here.
uint16_t readU16(const unsigned char* at)
{
    return BSS::BIO::inUint16_t(at);
}

void writeU16(unsigned char* at, uint16_t value)
{
    BSS::BIO::outUint16_t(at, value);
}

unsigned char xorOf(const unsigned char* data, size_t len)
{
    unsigned char x = 0;
    for (size_t i = 0; i < len; ++i) {
        x ^= data[i];
    }
    return x;
}

} // namespace

unsigned short NvRamBlockBaseC::getVersion(const unsigned char* block)
{
    return readU16(block);
}

unsigned short NvRamBlockBaseC::getUsedLength(const unsigned char* block)
{
    return readU16(block + 3);
}

unsigned char NvRamBlockBaseC::ComputeChecksum(const unsigned char* data, unsigned short len)
{
    return xorOf(data, len);
}

bool NvRamBlockBaseC::CheckDataBlock(unsigned short version, unsigned char* block, unsigned short len)
{
    if (getVersion(block) != version) {
        std::printf("Wrong Version! Reset NvRam\n");
        return false;
    }
    // An all-zero block has a matching checksum of 0; the length test is what rejects it when
    // version 0 is expected.
    if (getUsedLength(block) == 0) {
        std::printf("Wrong Size! Reset NvRam\n");
        return false;
    }
    if (ComputeChecksum(block + HEADER_SIZE, len) != block[2]) {
        std::printf("Wrong Chksum! Reset NvRam\n");
        return false;
    }
    std::printf("NvRam Check Passed\n");
    return true;
}

unsigned char* NvRamBlockBaseC::findItem(unsigned char* start, unsigned char* end, unsigned char id)
{
    // Id 255 would be stored as 0, the mark of free space.
    if (id == NO_ITEM_ID) {
        return nullptr;
    }
    unsigned char* item = start;
    // Only the item's header is known to lie before the end; its data may reach past it, which
    // readUserDefinedData checks for itself.
    while (item + ITEM_HEADER_SIZE <= end && item[0] != 0) {
        if (item[0] == id + 1) {
            return item;
        }
        // An item with 5 bytes of data takes 8, so the next one starts 8 bytes on.
        item += ITEM_HEADER_SIZE + readU16(item + 1);
    }
    return nullptr;
}

bool NvRamBlockBaseC::readUserDefinedData(unsigned char* start, unsigned char* end, unsigned char id,
                                          unsigned char* buf, unsigned short* len)
{
    const unsigned short room = *len;
    const unsigned char* item = findItem(start, end, id);
    if (item == nullptr || item + ITEM_HEADER_SIZE + readU16(item + 1) > end) {
        *len = 0;
        return false;
    }
    *len = readU16(item + 1);
    if (*len > room) {
        return false;
    }
    std::memcpy(buf, item + ITEM_HEADER_SIZE, *len);
    return true;
}

bool NvRamBlockBaseC::getSizeUserDefinedData(unsigned char* start, unsigned char* end, unsigned char id,
                                             unsigned short* len)
{
    const unsigned char* item = findItem(start, end, id);
    *len = item ? readU16(item + 1) : 0;
    return item != nullptr;
}

bool NvRamBlockBaseC::writeUserDefinedData(unsigned char* start, unsigned char* end, unsigned char id,
                                           const unsigned char* data, unsigned short len, unsigned short& used,
                                           unsigned char& checksum)
{
    if (id == NO_ITEM_ID) {
        return false;
    }
    unsigned char* item = findItem(start, end, id);
    if (item == nullptr) {
        unsigned char* at = start + used;
        // At least one byte stays free behind the list. With 10 bytes used, an item of 4 ends at
        // 17: an area of 17 bytes refuses it, one of 18 takes it.
        if (at + len + ITEM_HEADER_SIZE >= end) {
            return false;
        }
        at[0] = static_cast<unsigned char>(id + 1);
        writeU16(at + 1, len);
        std::memcpy(at + ITEM_HEADER_SIZE, data, len);
        checksum ^= xorOf(at, len + ITEM_HEADER_SIZE);
        used = static_cast<unsigned short>(used + len + ITEM_HEADER_SIZE);
        return true;
    }
    const unsigned short oldLen = readU16(item + 1);
    unsigned char* oldData = item + ITEM_HEADER_SIZE;
    if (oldLen == len) {
        // The length field is unchanged here, so only the data bytes are exchanged in the
        // checksum.
        checksum ^= xorOf(oldData, len) ^ xorOf(data, len);
        std::memcpy(oldData, data, len);
        return true;
    }
    unsigned char* listEnd = start + used;
    unsigned char* tail = oldData + oldLen;
    const long tailBytes = listEnd - tail;
    if (listEnd - oldLen + len >= end) {
        return false;
    }
    // Takes out the old length field and data. The id stays, and the items behind may move freely,
    // since XOR does not depend on position.
    checksum ^= xorOf(item + 1, oldLen + 2);
    // Must precede the copy of the new data, as a longer item would overwrite its successor. The
    // ranges can overlap, hence memmove; data must not point into the list.
    std::memmove(oldData + len, tail, static_cast<size_t>(tailBytes));
    if (len < oldLen) {
        // The bytes given up at the list's end become free space again.
        std::memset(oldData + len + tailBytes, 0, oldLen - len);
    }
    writeU16(item + 1, len);
    std::memcpy(oldData, data, len);
    checksum ^= xorOf(item + 1, len + 2);
    used = static_cast<unsigned short>(used - oldLen + len);
    return true;
}

} // namespace BSS::HAL
