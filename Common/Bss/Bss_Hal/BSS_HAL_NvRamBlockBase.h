#pragma once
// The rules of an NV-RAM block: an 8-byte header (version, XOR checksum of
// the used data, used length), the block's fixed part and a list of items
// (stored id = id + 1, 16-bit length, data) up to the block's end.
#include <cstdint>

namespace BSS::HAL {

class NvRamBlockBaseC {
public:
    static constexpr unsigned short HEADER_SIZE = 8;
    static constexpr unsigned short ITEM_HEADER_SIZE = 3;
    static constexpr unsigned char NO_ITEM_ID = 255;

    static unsigned short getVersion(const unsigned char* block);
    static unsigned short getUsedLength(const unsigned char* block);

protected:
    ~NvRamBlockBaseC() = default;

    static unsigned char ComputeChecksum(const unsigned char* data, unsigned short len);
    // Prints the outcome of the check to standard output.
    static bool CheckDataBlock(unsigned short version, unsigned char* block, unsigned short len);
    // `len` holds the room at `buf` on entry and the item's length on return.
    // An item longer than the room is not copied: false with `len` set to the
    // length it needs. An item that does not exist: false with `len` 0.
    [[nodiscard]] static bool readUserDefinedData(unsigned char* start, unsigned char* end, unsigned char id, unsigned char* buf,
                                    unsigned short* len);
    [[nodiscard]] static bool getSizeUserDefinedData(unsigned char* start, unsigned char* end, unsigned char id,
                                       unsigned short* len);
    [[nodiscard]] static bool writeUserDefinedData(unsigned char* start, unsigned char* end, unsigned char id,
                                     const unsigned char* data, unsigned short len, unsigned short& used,
                                     unsigned char& checksum);

private:
    // The item with `id`, or null. Items behind an item of length 0 stay
    // reachable: only free space (stored id 0) or the block's end stops it.
    static unsigned char* findItem(unsigned char* start, unsigned char* end, unsigned char id);
};

} // namespace BSS::HAL
