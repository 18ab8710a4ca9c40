/*
 * Moves an almanac and its validity flags between memory and a file with a checked header. Reading
 * validates the header, then the data, and copies to the caller only when everything fits, so a
 * failed read leaves the caller's values unchanged. Writing builds the whole image in memory first
 * and removes the file if it could not be completed.
 */
#include "Cdt/CDT_AlmanacFile.h"

#include "Bss/Bss_Bio/BSS_BIO_ByteOrder.h"
#include "Bss/Bss_Uti/BSS_UTI_Checksum.h"
#include "Cpi/CPI_ResultCodes.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

namespace CDT {

using CDV::MEC::MeAlmanacT;
using CPI::RC_NA;
using CPI::RC_NOTOK;
using CPI::RC_OK;

namespace {

struct FileCloserT {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtrT = std::unique_ptr<std::FILE, FileCloserT>;

unsigned short checksum(const unsigned char* data, unsigned long n)
{
    unsigned short sum = 0;
    BSS::UTI::ChecksumC::calc(data, n, sum);
    return sum;
}

} // namespace

long AlmanacFileC::read(const char* path, MeAlmanacT& almanac, FlagsT& flags)
{
    FilePtrT file(std::fopen(path, "rb"));
    if (!file) {
        return RC_NA;
    }
    unsigned char header[HEADER_SIZE];
    if (std::fread(header, 1, sizeof header, file.get()) != sizeof header) {
        return RC_NOTOK;
    }
    const unsigned char* cursor = header;
    const uint16_t version = BSS::BIO::inUint16_t(cursor);
    // The cursor moves on with each value: 2 + 4 + 2 bytes use up the 8 of the header, in the
    // order write puts them.
    const uint32_t length = BSS::BIO::inUint32_t(cursor);
    const uint16_t sum = BSS::BIO::inUint16_t(cursor);
    // The length comes from the file and has to be limited before it is used to fill the fixed
    // buffer.
    if (version != VERSION || length > DATA_SIZE) {
        return RC_NOTOK;
    }
    // Zeroed for short almanacs: with a length of 840 the entries and parameters are filled and
    // all 35 flags read as false.
    unsigned char data[DATA_SIZE] = {};
    // The sum covers only the length bytes read, not the zeros behind them.
    if (std::fread(data, 1, length, file.get()) != length || checksum(data, length) != sum) {
        return RC_NOTOK;
    }
    std::memcpy(almanac.satellites, data, sizeof almanac.satellites);
    std::memcpy(almanac.parameters, data + sizeof almanac.satellites, sizeof almanac.parameters);
    for (unsigned i = 0; i < CDV::MEC::MeasEngControllerC::ALMANAC_FLAGS; ++i) {
        flags[i] = data[sizeof(MeAlmanacT) + i] != 0;
    }
    return RC_OK;
}

long AlmanacFileC::write(const char* path, const MeAlmanacT& almanac, const FlagsT& flags)
{
    unsigned char bytes[HEADER_SIZE + DATA_SIZE];
    unsigned char* data = bytes + HEADER_SIZE;
    std::memcpy(data, almanac.satellites, sizeof almanac.satellites);
    std::memcpy(data + sizeof almanac.satellites, almanac.parameters, sizeof almanac.parameters);
    for (unsigned i = 0; i < CDV::MEC::MeasEngControllerC::ALMANAC_FLAGS; ++i) {
        data[sizeof(MeAlmanacT) + i] = flags[i] ? 1 : 0;
    }
    // The header comes last because its checksum needs the finished data.
    unsigned char* cursor = bytes;
    BSS::BIO::outUint16_t(cursor, VERSION);
    BSS::BIO::outUint32_t(cursor, DATA_SIZE);
    BSS::BIO::outUint16_t(cursor, checksum(data, DATA_SIZE));

    std::FILE* file = std::fopen(path, "wb");
    if (file == nullptr) {
        return RC_NOTOK;
    }
    const bool written = std::fwrite(bytes, 1, sizeof bytes, file) == sizeof bytes;
    // Buffered bytes may reach the disk only on closing, so this result counts as well, and the
    // file is closed even after a short write.
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) {
        // Opening has already emptied any earlier file, so after a failure neither old nor new
        // content remains at the path.
        std::remove(path);
        return RC_NOTOK;
    }
    return RC_OK;
}

} // namespace CDT
