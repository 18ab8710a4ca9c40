#pragma once
// Up to 65535 variable-length records in one file, each addressed by a
// 16-bit slot. Layout (little-endian): slot count (2), reserved (1), slot
// table of 4-byte record offsets (0: empty), reserved (3), then the records
// back to back as frames 0x9C 0xAE, length L, slot, L data bytes, checksum.
// The slot table lives on the file only; every write is flushed.
#include <cstdio>
#include <vector>

namespace CDT {

class SimpleIndexedFileC {
public:
    static constexpr unsigned MAX_PATH_LENGTH = 256;

    struct RecordT {
        unsigned short slot;
        std::vector<unsigned char> data;
    };
    // The bytes of a file of `slotCount` slots as create and one add per
    // record, in the order given, leave them (built-in file images). Empty
    // for a slot outside the count or a record empty or too long for a frame.
    static std::vector<unsigned char> buildImage(unsigned short slotCount, const std::vector<RecordT>& records);

    explicit SimpleIndexedFileC(const char* path);
    ~SimpleIndexedFileC();
    // A copy of an open file opens a stream of its own on the same file, so
    // that closing one object never pulls the stream from under the other.
    SimpleIndexedFileC(const SimpleIndexedFileC& other);
    SimpleIndexedFileC& operator=(const SimpleIndexedFileC& other);

    [[nodiscard]] long create(unsigned short slotCount);
    [[nodiscard]] long open();
    [[nodiscard]] long close();
    [[nodiscard]] long delFile();
    [[nodiscard]] long copy(const char* path, bool overwrite);

    [[nodiscard]] long add(unsigned short slot, unsigned short length, const void* data);
    [[nodiscard]] long append(unsigned short slot, unsigned short length, const void* data);
    [[nodiscard]] long update(unsigned short slot, unsigned short length, const void* data);
    // On entry `length` is the buffer's capacity, on success the record's length.
    [[nodiscard]] long read(unsigned short slot, unsigned short& length, void* buffer);
    [[nodiscard]] long del(unsigned short slot);
    [[nodiscard]] long isUsed(unsigned short slot, bool* used);

private:
    [[nodiscard]] long checkSlot(unsigned short slot) const;
    [[nodiscard]] long readEntry(unsigned short slot, unsigned long& offset);
    [[nodiscard]] long writeEntry(unsigned short slot, unsigned long offset);
    [[nodiscard]] long readFrameHeader(unsigned long offset, unsigned short& length, unsigned short& slot);
    [[nodiscard]] long writeFrame(unsigned long offset, unsigned short slot, unsigned short length, const void* data);
    [[nodiscard]] long compact(unsigned short slot, unsigned long recordOffset, unsigned long gap);
    void openCopyOf(const SimpleIndexedFileC& other);

    std::FILE* m_file = nullptr;
    char m_path[MAX_PATH_LENGTH + 1] = {};
    unsigned long m_endOffset = 0;
    unsigned short m_slotCount = 0;
};

} // namespace CDT
