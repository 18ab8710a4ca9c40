/*
 * Stores records of varying length in one file and finds each by its slot number through a table
 * of file offsets at the front. The file starts with the slot count and the table; the frames
 * follow, each with sync bytes, length, slot, data and checksum. An offset of 0 marks a free slot.
 * A record whose length changes is deleted and appended, and deleting normally rebuilds the file
 * to close the gap. create or open must come before slot access; m_slotCount and m_endOffset then
 * mirror the file, and new frames go to m_endOffset.
 */
#include "Cdt/CDT_SimpleIndexedFile.h"

#include "Bss/Bss_Bio/BSS_BIO_ByteOrder.h"
#include "Bss/Bss_Hal/BSS_HAL_PathMap.h"
#include "Cio/Cio_Qx2/CIO_QX2_Frame.h"
#include "Cpi/CPI_ResultCodes.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace CDT {

namespace {

using CPI::RC_IVPARAM;
using CPI::RC_NA;
using CPI::RC_NOTOK;
using CPI::RC_OK;

constexpr unsigned char SYNC1 = 0x9C;
constexpr unsigned char SYNC2 = 0xAE;
// Two bytes each for sync, length and slot.
constexpr unsigned long FRAME_HEADER = 6;
constexpr unsigned long FRAME_OVERHEAD = 8; // header and checksum
constexpr unsigned long TABLE_OFFSET = 3;
constexpr unsigned long MOVE_BLOCK = 512;

// Where the first frame can start: 46 for 10 slots. It is never 0, which is why 0 can stand for a
// free slot in the table.
unsigned long tableEnd(unsigned short slotCount)
{
    return 6 + 4ul * slotCount;
}

// Slot 0 has its entry at 3, slot 5 at 23. compact also passes the slot count itself, to get the
// end of the last entry: 43 for 10 slots, 3 bytes before tableEnd.
unsigned long entryOffset(unsigned short slot)
{
    return TABLE_OFFSET + 4ul * slot;
}

// Data bytes, slot bytes and checksum sum to 0 modulo 65536.
uint16_t frameChecksum(unsigned short slot, unsigned short length, const void* data)
{
    const uint16_t sum = CIO::QX2::calcQX2Checksum(length, static_cast<const unsigned char*>(data));
    // Both bytes of the slot are taken off singly, so slot 258 lowers the sum by 2 and 1. The cast
    // wraps a negative result modulo 65536.
    return static_cast<uint16_t>(sum - (slot & 0xFF) - (slot >> 8));
}

// readAt and writeAt seek first each time, which also gives the reposition that C requires when an
// update stream changes between reading and writing.
bool seekTo(std::FILE* f, unsigned long offset)
{
    return std::fseek(f, static_cast<long>(offset), SEEK_SET) == 0;
}

bool readAt(std::FILE* f, unsigned long offset, void* data, size_t n)
{
    return seekTo(f, offset) && std::fread(data, 1, n, f) == n;
}

// Leaves the stream right behind the written bytes, where writeFrame goes on without another seek.
bool writeAt(std::FILE* f, unsigned long offset, const void* data, size_t n)
{
    return seekTo(f, offset) && std::fwrite(data, 1, n, f) == n;
}

// Copies n bytes from `offset` of `in` to the current position of `out`.
bool copyBytes(std::FILE* in, unsigned long offset, unsigned long n, std::FILE* out)
{
    unsigned char block[MOVE_BLOCK];
    if (!seekTo(in, offset)) {
        return false;
    }
    // 1200 bytes go in parts of 512, 512 and 176. On failure the output keeps what was written so
    // far, and the caller has to deal with it.
    while (n > 0) {
        const size_t part = n < MOVE_BLOCK ? n : MOVE_BLOCK;
        if (std::fread(block, 1, part, in) != part || std::fwrite(block, 1, part, out) != part) {
            return false;
        }
        n -= part;
    }
    return true;
}

} // namespace

SimpleIndexedFileC::SimpleIndexedFileC(const char* path)
{
    // A path longer than the array is cut but still terminated; a null path becomes an empty one.
    std::snprintf(m_path, sizeof m_path, "%s", path ? path : "");
}

SimpleIndexedFileC::~SimpleIndexedFileC()
{
    (void)close(); // every write was flushed: a failed close loses nothing
}

SimpleIndexedFileC::SimpleIndexedFileC(const SimpleIndexedFileC& other)
{
    openCopyOf(other);
}

SimpleIndexedFileC& SimpleIndexedFileC::operator=(const SimpleIndexedFileC& other)
{
    // Assigning an object to itself would otherwise close the file before its state is looked at.
    if (this != &other) {
        (void)close(); // every write was flushed: a failed close loses nothing
        openCopyOf(other);
    }
    return *this;
}

// Needs m_file to be null on entry; the assignment closes first for that. The copy opens a stream
// of its own, because two owners of one FILE would close it twice. If that fails, the copy is
// simply not open. End offset and slot count are taken as they stand now and are not shared
// afterwards.
void SimpleIndexedFileC::openCopyOf(const SimpleIndexedFileC& other)
{
    std::memcpy(m_path, other.m_path, sizeof m_path);
    if (other.m_file != nullptr) {
        m_file = std::fopen(m_path, "rb+");
    }
    if (m_file != nullptr) {
        m_endOffset = other.m_endOffset;
        m_slotCount = other.m_slotCount;
    }
}

// Builds in memory the layout that create and append produce on disk. One unusable record, with a
// slot out of range, no data or more than the 65535 bytes its length field can hold, makes the
// whole result empty. If a slot comes twice, its entry points to the later record.
std::vector<unsigned char> SimpleIndexedFileC::buildImage(unsigned short slotCount, const std::vector<RecordT>& records)
{
    std::vector<unsigned char> image(tableEnd(slotCount), 0);
    unsigned char* cursor = image.data();
    BSS::BIO::outUint16_t(cursor, slotCount);
    for (const RecordT& record : records) {
        if (record.slot >= slotCount || record.data.empty() || record.data.size() > 0xFFFF) {
            return {};
        }
        const auto length = static_cast<unsigned short>(record.data.size());
        // Frames follow one another in the order given: with 2 slots the first starts at 14, and
        // after 10 bytes of data, 18 with the overhead, the next starts at 32.
        const unsigned long offset = image.size();
        cursor = image.data() + entryOffset(record.slot);
        BSS::BIO::outUint32_t(cursor, static_cast<uint32_t>(offset));
        image.resize(offset + FRAME_OVERHEAD + length);
        // resize may have moved the storage, so the cursor is taken anew from data().
        cursor = image.data() + offset;
        *cursor++ = SYNC1;
        *cursor++ = SYNC2;
        BSS::BIO::outUint16_t(cursor, length);
        BSS::BIO::outUint16_t(cursor, record.slot);
        std::copy(record.data.begin(), record.data.end(), cursor);
        cursor += length;
        BSS::BIO::outUint16_t(cursor, frameChecksum(record.slot, length, record.data.data()));
    }
    return image;
}

long SimpleIndexedFileC::create(unsigned short slotCount)
{
    if (m_file != nullptr) {
        return RC_NOTOK;
    }
    // This mode empties a file that already exists.
    m_file = std::fopen(m_path, "wb+");
    if (m_file == nullptr) {
        return RC_NOTOK;
    }
    m_slotCount = slotCount;
    unsigned char zeros[MOVE_BLOCK] = {};
    unsigned char* cursor = zeros;
    BSS::BIO::outUint16_t(cursor, slotCount);
    unsigned long left = tableEnd(slotCount);
    bool ok = true;
    while (ok && left > 0) {
        const size_t part = left < MOVE_BLOCK ? left : MOVE_BLOCK;
        ok = std::fwrite(zeros, 1, part, m_file) == part;
        // Only the first block carries the slot count; the blocks after it are all zeros, which
        // marks the slots free. For 200 slots, 806 bytes go out as 512 and 294.
        zeros[0] = zeros[1] = 0;
        left -= part;
    }
    if (!ok || std::fflush(m_file) != 0) {
        return RC_NOTOK;
    }
    m_endOffset = tableEnd(slotCount);
    return RC_OK;
}

long SimpleIndexedFileC::open()
{
    if (m_file != nullptr) {
        return RC_NOTOK;
    }
    // This mode does not create a file, so a missing one gives RC_NA.
    m_file = std::fopen(m_path, "rb+");
    if (m_file == nullptr) {
        return RC_NA;
    }
    unsigned char count[2];
    // Stays -1 if the seek fails, which the check for at least 2 bytes then catches.
    long length = -1;
    if (std::fseek(m_file, 0, SEEK_END) == 0) {
        length = std::ftell(m_file);
    }
    // A count whose table does not fit into the file would send every
    // slot lookup past its end.
    if (length < 2 || !readAt(m_file, 0, count, 2) ||
        tableEnd(static_cast<unsigned short>(count[0] | count[1] << 8)) > static_cast<unsigned long>(length)) {
        std::fclose(m_file);
        m_file = nullptr;
        return RC_NA;
    }
    m_slotCount = static_cast<unsigned short>(count[0] | count[1] << 8);
    // The next frame is appended at the end of the file as found.
    m_endOffset = static_cast<unsigned long>(length);
    return RC_OK;
}

// Succeeds with nothing open, so callers need not ask first. fclose gives up the stream even when
// it fails, so the members are reset in both cases.
long SimpleIndexedFileC::close()
{
    long result = RC_OK;
    if (m_file != nullptr && std::fclose(m_file) != 0) {
        result = RC_NOTOK;
    }
    m_file = nullptr;
    m_slotCount = 0;
    m_endOffset = 0;
    return result;
}

long SimpleIndexedFileC::delFile()
{
    // Works on a file that is not open too. The path is kept, so create can follow on the same
    // object.
    if (close() != RC_OK) {
        return RC_NOTOK;
    }
    return BSS::HAL::PathMapC::removeFile(m_path);
}

long SimpleIndexedFileC::copy(const char* path, bool overwrite)
{
    if (path == nullptr) {
        return RC_NOTOK;
    }
    // Remembered so that the object is left open or closed as it was found.
    const bool wasOpen = m_file != nullptr;
    if (!wasOpen && open() != RC_OK) {
        return RC_NA;
    }
    long result = RC_OK;
    // Opening for reading tests whether the target exists without creating it; if it does and
    // overwrite is off, the result is RC_IVPARAM.
    std::FILE* probe = overwrite ? nullptr : std::fopen(path, "rb");
    if (probe != nullptr) {
        std::fclose(probe);
        result = RC_IVPARAM;
    } else if (std::FILE* target = std::fopen(path, "wb+"); target == nullptr) {
        result = RC_NOTOK;
    } else {
        const bool copied = copyBytes(m_file, 0, m_endOffset, target);
        // fclose stands first so that the target is closed even after a failed copy. It also
        // counts towards the result, as buffered data may fail only when it is written out here.
        if (std::fclose(target) != 0 || !copied) {
            result = RC_NOTOK;
        }
    }
    if (!wasOpen) {
        (void)close(); // only read from
    }
    return result;
}

// readEntry and writeEntry use m_file and the slot unchecked, so this has to pass before them.
long SimpleIndexedFileC::checkSlot(unsigned short slot) const
{
    return m_file != nullptr && slot < m_slotCount ? RC_OK : RC_NOTOK;
}

long SimpleIndexedFileC::readEntry(unsigned short slot, unsigned long& offset)
{
    unsigned char bytes[4];
    if (!readAt(m_file, entryOffset(slot), bytes, 4)) {
        return RC_NOTOK;
    }
    const unsigned char* cursor = bytes;
    offset = BSS::BIO::inUint32_t(cursor);
    return RC_OK;
}

long SimpleIndexedFileC::writeEntry(unsigned short slot, unsigned long offset)
{
    unsigned char bytes[4];
    unsigned char* cursor = bytes;
    BSS::BIO::outUint32_t(cursor, static_cast<uint32_t>(offset));
    return writeAt(m_file, entryOffset(slot), bytes, 4) && std::fflush(m_file) == 0 ? RC_OK : RC_NOTOK;
}

// Leaves the stream at the first data byte, and read continues from there. On failure length and
// slot are unchanged.
long SimpleIndexedFileC::readFrameHeader(unsigned long offset, unsigned short& length, unsigned short& slot)
{
    unsigned char header[FRAME_HEADER];
    if (!readAt(m_file, offset, header, sizeof header) || header[0] != SYNC1 || header[1] != SYNC2) {
        return RC_NOTOK;
    }
    const unsigned char* cursor = header + 2;
    length = BSS::BIO::inUint16_t(cursor);
    slot = BSS::BIO::inUint16_t(cursor);
    return RC_OK;
}

long SimpleIndexedFileC::writeFrame(unsigned long offset, unsigned short slot, unsigned short length,
                                    const void* data)
{
    unsigned char header[FRAME_HEADER] = {SYNC1, SYNC2};
    unsigned char* cursor = header + 2;
    BSS::BIO::outUint16_t(cursor, length);
    BSS::BIO::outUint16_t(cursor, slot);
    unsigned char checksum[2];
    cursor = checksum;
    BSS::BIO::outUint16_t(cursor, frameChecksum(slot, length, data));
    // Only the header is placed by a seek; data and checksum follow on from it, so the order of
    // these writes matters.
    const bool ok = writeAt(m_file, offset, header, sizeof header) &&
                    std::fwrite(data, 1, length, m_file) == length && std::fwrite(checksum, 1, 2, m_file) == 2 &&
                    std::fflush(m_file) == 0;
    return ok ? RC_OK : RC_NOTOK;
}

long SimpleIndexedFileC::add(unsigned short slot, unsigned short length, const void* data)
{
    // RC_IVPARAM from update means the slot is free, which is the one case for append. Other
    // failures are passed on.
    const long result = update(slot, length, data);
    return result == RC_IVPARAM ? append(slot, length, data) : result;
}

long SimpleIndexedFileC::append(unsigned short slot, unsigned short length, const void* data)
{
    unsigned long offset = 0;
    if (checkSlot(slot) != RC_OK || data == nullptr || readEntry(slot, offset) != RC_OK) {
        return RC_NOTOK;
    }
    if (offset != 0) {
        return RC_IVPARAM;
    }
    // The frame is written before its table entry, so a failure in between leaves the slot free
    // and the existing records untouched. With the end at 46, 10 bytes of data move it to 64.
    const unsigned long recordOffset = m_endOffset;
    if (writeFrame(recordOffset, slot, length, data) != RC_OK) {
        return RC_NOTOK;
    }
    m_endOffset = recordOffset + FRAME_OVERHEAD + length;
    return writeEntry(slot, recordOffset);
}

long SimpleIndexedFileC::update(unsigned short slot, unsigned short length, const void* data)
{
    unsigned long offset = 0;
    if (checkSlot(slot) != RC_OK || data == nullptr || readEntry(slot, offset) != RC_OK) {
        return RC_NOTOK;
    }
    if (offset == 0) {
        return RC_IVPARAM;
    }
    unsigned short storedLength = 0;
    unsigned short storedSlot = 0;
    if (readFrameHeader(offset, storedLength, storedSlot) != RC_OK) {
        return RC_NOTOK;
    }
    // A record of the same length is overwritten where it stands, and its table entry stays valid.
    if (storedLength == length) {
        return writeFrame(offset, slot, length, data);
    }
    // del frees the slot and may move the end of the file, so append takes a new position from
    // m_endOffset.
    const long removed = del(slot);
    return removed == RC_OK ? append(slot, length, data) : removed;
}

// length is the capacity of the buffer on entry and the size of the record on success; on failure
// it is unchanged, though the buffer may already have been written to.
long SimpleIndexedFileC::read(unsigned short slot, unsigned short& length, void* buffer)
{
    unsigned long offset = 0;
    if (checkSlot(slot) != RC_OK || buffer == nullptr || readEntry(slot, offset) != RC_OK) {
        return RC_NOTOK;
    }
    if (offset == 0) {
        return RC_IVPARAM;
    }
    unsigned short storedLength = 0;
    unsigned short storedSlot = 0;
    // The conditions run in this order on purpose: the size is compared with the capacity before
    // data reaches the buffer, and the read starts where the header ended. A different slot in the
    // frame means the table entry leads to another record.
    if (readFrameHeader(offset, storedLength, storedSlot) != RC_OK || storedLength > length || storedSlot != slot ||
        std::fread(buffer, 1, storedLength, m_file) != storedLength) {
        return RC_NOTOK;
    }
    unsigned char checksum[2];
    if (std::fread(checksum, 1, 2, m_file) != 2 ||
        static_cast<uint16_t>(checksum[0] | checksum[1] << 8) != frameChecksum(slot, storedLength, buffer)) {
        return RC_NOTOK;
    }
    length = storedLength;
    return RC_OK;
}

long SimpleIndexedFileC::del(unsigned short slot)
{
    unsigned long offset = 0;
    if (checkSlot(slot) != RC_OK || readEntry(slot, offset) != RC_OK) {
        return RC_NOTOK;
    }
    if (offset == 0) {
        return RC_IVPARAM;
    }
    unsigned short length = 0;
    unsigned short storedSlot = 0;
    // A record whose frame cannot be read, or whose length runs past the end
    // of the file, is only unhooked from its slot.
    if (readFrameHeader(offset, length, storedSlot) == RC_OK && offset + FRAME_OVERHEAD + length <= m_endOffset) {
        return compact(slot, offset, FRAME_OVERHEAD + length);
    }
    // The frame stays in the file, but no table entry leads to it from this slot.
    return writeEntry(slot, 0);
}

// The file is rebuilt without the record beside the original and then put
// in its place, so a write that fails on the way leaves the original, slot
// table and records, exactly as it was.
long SimpleIndexedFileC::compact(unsigned short slot, unsigned long recordOffset, unsigned long gap)
{
    // The temporary file lies in the same directory, so the rename does not have to cross file
    // systems.
    const std::string tempPath = std::string(m_path) + "~";
    std::FILE* temp = std::fopen(tempPath.c_str(), "wb");
    if (temp == nullptr) {
        return RC_NOTOK;
    }
    bool ok = copyBytes(m_file, 0, TABLE_OFFSET, temp);
    for (unsigned short i = 0; ok && i < m_slotCount; ++i) {
        unsigned long entry = 0;
        ok = readEntry(i, entry) == RC_OK;
        if (i == slot) {
            // The removed slot becomes free, and records behind the gap move down by it. With the
            // record at 46 and a gap of 18, an entry of 64 becomes 46; smaller ones, free slots
            // with 0 included, stay.
            entry = 0;
        } else if (entry > recordOffset) {
            entry -= gap;
        }
        unsigned char bytes[4];
        unsigned char* cursor = bytes;
        BSS::BIO::outUint32_t(cursor, static_cast<uint32_t>(entry));
        ok = ok && std::fwrite(bytes, 1, 4, temp) == 4;
    }
    const unsigned long tail = recordOffset + gap;
    // Copies what lies between the last entry and the record, then everything behind the record.
    // For 10 slots and a record at 46, the first part is the 3 bytes from 43.
    ok = ok && copyBytes(m_file, entryOffset(m_slotCount), recordOffset - entryOffset(m_slotCount), temp) &&
         copyBytes(m_file, tail, m_endOffset - tail, temp);
    // The close comes first so that it happens after a failed copy too, and its own failure also
    // discards the new file.
    if (std::fclose(temp) != 0 || !ok) {
        std::remove(tempPath.c_str());
        return RC_NOTOK;
    }
    // rename replaces the file in one step; the stream is reopened on
    // the new file.
    std::fclose(m_file);
    m_file = nullptr;
    if (std::rename(tempPath.c_str(), m_path) != 0) {
        std::remove(tempPath.c_str());
        // The original is unchanged, so slot count and end offset still fit it. If it does not
        // open again, m_file is null and checkSlot refuses further access.
        m_file = std::fopen(m_path, "rb+");
        return RC_NOTOK;
    }
    m_file = std::fopen(m_path, "rb+");
    if (m_file == nullptr) {
        m_slotCount = 0;
        m_endOffset = 0;
        return RC_NOTOK;
    }
    // Lowered only now that the shorter file is in place and open.
    m_endOffset -= gap;
    return RC_OK;
}

// Looks at the table alone, so a slot counts as used even if its frame cannot be read.
long SimpleIndexedFileC::isUsed(unsigned short slot, bool* used)
{
    unsigned long offset = 0;
    if (checkSlot(slot) != RC_OK || used == nullptr || readEntry(slot, offset) != RC_OK) {
        return RC_NOTOK;
    }
    *used = offset != 0;
    return RC_OK;
}

} // namespace CDT
