/*
 * Reads little-endian values and record headers from a binary file whose stream is shared by
 * copies of a GridFileC. The typed readers go through readBytes to read, which advances the
 * tracked position, and seek works from that position. Because read takes its bytes from wherever
 * the shared stream stands, a copy has to seek first when another copy has used the file. Errors
 * leave through fail, which throws.
 */
#include "CVT_GridFile.h"

#include "CVT_Error.h"

#include <bit>
#include <cstring>
#include <sys/stat.h>

namespace CVT {

// Values are read straight into variables without swapping: the bytes 34 12 must become 0x1234.
static_assert(std::endian::native == std::endian::little, "grid files are read as little-endian");

struct GridFileC::SharedFileT {
    std::FILE* fp = nullptr;
    uint64_t size = 0;

    SharedFileT() = default;
    // Two owners of one stream would close it twice.
    SharedFileT(const SharedFileT&) = delete;
    SharedFileT& operator=(const SharedFileT&) = delete;
    ~SharedFileT()
    {
        if (fp != nullptr) {
            std::fclose(fp);
        }
    }
};

void GridFileC::fail(const char* text) const
{
    ErrorC::throwSpecializedError(m_errorKind, text, false);
}

void GridFileC::open(const char* name, const char* mode)
{
    if (m_open) {
        close();
    }
    std::FILE* fp = std::fopen(name, mode);
    if (fp == nullptr) {
        fail("The Field File can not be opened");
    }
    auto shared = std::make_shared<SharedFileT>();
    shared->fp = fp;
    struct stat info {};
    if (fstat(fileno(fp), &info) == 0 && info.st_size > 0) {
        shared->size = static_cast<uint64_t>(info.st_size);
    }
    // The members change only after fopen has succeeded, so a file that cannot be opened leaves
    // the object closed.
    m_file = std::move(shared);
    m_position = 0;
    m_open = true;
}

void GridFileC::close()
{
    if (!m_open) {
        return;
    }
    std::FILE* fp = m_file != nullptr ? m_file->fp : nullptr;
    if (fp != nullptr) {
        // The stream is gone whatever fclose reports; no copy may close it again.
        m_file->fp = nullptr;
        if (std::fclose(fp) != 0) {
            fail("The Field File can not be closed");
        }
    }
    m_file.reset();
    m_open = false;
    m_position = 0;
}

uint64_t GridFileC::size() const
{
    return m_file != nullptr && m_file->fp != nullptr ? m_file->size : 0;
}

std::FILE* GridFileC::handle() const
{
    return m_file != nullptr ? m_file->fp : nullptr;
}

void GridFileC::read(uint16_t size, uint16_t count, void* destination, uint16_t& itemsRead)
{
    std::FILE* fp = handle();
    const size_t got = fp != nullptr ? std::fread(destination, size, count, fp) : 0;
    itemsRead = static_cast<uint16_t>(got);
    if (got < count) {
        fail("Error in Read from file");
    }
    // Reached only after a complete read; after a short one the tracked position still marks where
    // the read began.
    m_position += static_cast<int32_t>(size) * static_cast<int32_t>(got);
}

void GridFileC::seek(int32_t offset, uint8_t origin)
{
    if (origin > 1) {
        fail("The Field File pointer can not moved");
    }
    // Relative moves start from the tracked position, because a copy may have moved the stream's
    // own; 64 bits keep the sum from overflowing.
    const int64_t absolute = origin == 0 ? offset : static_cast<int64_t>(m_position) + offset;
    std::FILE* fp = handle();
    if (absolute < 0 || absolute > INT32_MAX || fp == nullptr ||
        std::fseek(fp, static_cast<long>(absolute), SEEK_SET) != 0) {
        fail("The Field File pointer can not moved");
    }
    m_position = static_cast<int32_t>(absolute);
}

void GridFileC::readBytes(void* destination, uint16_t length)
{
    uint16_t got = 0;
    read(1, length, destination, got);
}

uint8_t GridFileC::readU8()
{
    uint8_t v = 0;
    readBytes(&v, sizeof v);
    return v;
}

uint16_t GridFileC::readU16()
{
    uint16_t v = 0;
    readBytes(&v, sizeof v);
    return v;
}

uint32_t GridFileC::readU32()
{
    uint32_t v = 0;
    readBytes(&v, sizeof v);
    return v;
}

int32_t GridFileC::readI32()
{
    // Keeps the bit pattern: 0xFFFFFFFF becomes -1.
    return static_cast<int32_t>(readU32());
}

float GridFileC::readF32()
{
    float v = 0;
    readBytes(&v, sizeof v);
    return v;
}

double GridFileC::readF64()
{
    double v = 0;
    readBytes(&v, sizeof v);
    return v;
}

RecordHeaderT GridFileC::readRecordHeader(const RecordKindT& kind)
{
    seek(0, 0);
    bool found = false;
    try {
        for (;;) {
            const uint16_t value = readU16();
            // Steps back one byte so that the pairs overlap and a sync word at an odd offset is
            // found too: after the pair at 4 comes the one at 5.
            seek(-1, 1);
            if (value == kind.syncWord) {
                found = true;
                break;
            }
        }
    } catch (const ErrorC&) {
        // The end of the file ends the scan.
    }
    if (!found) {
        fail("Wrong QX2 Header");
    }
    // Undoes the last step back: a match at offset 5 left the position at 6, and the length field
    // starts at 7.
    seek(1, 1);
    RecordHeaderT header;
    header.syncWord = kind.syncWord;
    header.recordLength = readU32();
    header.recordId = readU8();
    if (header.recordId != kind.recordId) {
        fail(kind.wrongIdText);
    }
    header.versNo = readU8();
    if (header.versNo != 1) {
        fail(kind.wrongVersionText);
    }
    return header;
}

} // namespace CVT
