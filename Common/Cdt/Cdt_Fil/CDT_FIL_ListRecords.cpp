/*
 * Turns antenna, station and device records into their stored bytes and back. Each reader takes
 * one record from the file's current position, checks the stored length before filling a local
 * buffer, then decodes the fields through a byte cursor. Each writer builds the whole record in
 * memory and hands it to the file in a single fwrite, so a record refused by a check puts no bytes
 * in the file. A reader and its writer must keep the same field order and the same flag tests. The
 * name comparison gives the order in which the lists keep their records.
 */
#include "Cdt/Cdt_Fil/CDT_FIL_ListRecords.h"

#include "Cio/Cio_Qx2/CIO_QX2_Frame.h"
#include "os/ByteCursor.h"
#include "os/ByteSink.h"

#include <cstring>

namespace CDT::FIL {

namespace {

using OS::ByteCursorC;
using OS::ByteOrderT;
using OS::ByteSinkC;

constexpr unsigned short STATION_VERSION_1 = 1;
// Names are stored as two bytes per character, 2 * 17 = 34. That makes a station at most 34 + 21 +
// 2 + 24 = 81 bytes and the fixed part of a device 34 + 6 = 40.
constexpr unsigned NAME_BYTES = 2 * RECORD_NAME_LENGTH;
// A station: name, text, kind and flags, and the three coordinates when it has them.
constexpr unsigned STATION_MAX_LENGTH = NAME_BYTES + STATION_TEXT_LENGTH + 2 + 3 * 8;
// A device before its data: name, port, proxy class, generator, data length.
constexpr unsigned DEVICE_FIXED_LENGTH = NAME_BYTES + 2 + 1 + 1 + 2;
// Two sync bytes, the two-byte length and the message id stand before the body.
constexpr unsigned FRAME_BODY_OFFSET = 5;

constexpr ByteOrderT ORDER = ByteOrderT::LITTLE;

void readWide(ByteCursorC& in, char16_t* out, size_t n)
{
    for (size_t i = 0; i < n; ++i) {
        out[i] = static_cast<char16_t>(in.u16());
    }
}

void writeWide(ByteSinkC& out, const char16_t* text, size_t n)
{
    for (size_t i = 0; i < n; ++i) {
        out.u16(text[i]);
    }
}

// The lower limits keep zero out of the divisions and the grid inside its arrays: an azimuth step
// of 10 gives 360 / 10 = 36 azimuths, an elevation step of 5 gives 90 / 5 + 1 = 19 elevations,
// exactly MAX_ELEVATIONS.
bool firstLayoutOk(unsigned azimuthStep, unsigned elevationStep)
{
    return azimuthStep >= 10 && azimuthStep <= 360 && elevationStep >= 5 && elevationStep <= 90;
}

// Must pass before the sizes are used as loop bounds, since they index fixed arrays. A symmetric
// grid's stored byte could otherwise ask for up to 2 * 255 + 1 = 511 azimuths.
bool gridFits(unsigned azimuths, unsigned elevations)
{
    return azimuths >= 1 && azimuths <= MAX_AZIMUTHS && elevations >= 1 && elevations <= MAX_ELEVATIONS;
}

// The two frequencies alternate value by value. An L1-only record stores just the first, and the
// second keeps the zeros of the cleared record.
void readGridValue(ByteCursorC& in, AntennaPCVariationsT& grid, unsigned a, unsigned e, bool l1Only)
{
    grid.values[0][a][e] = static_cast<int16_t>(in.u16());
    if (!l1Only) {
        grid.values[1][a][e] = static_cast<int16_t>(in.u16());
    }
}

void writeGridValue(ByteSinkC& out, const AntennaPCVariationsT& grid, unsigned a, unsigned e, bool l1Only)
{
    out.i16(grid.values[0][a][e]);
    if (!l1Only) {
        out.i16(grid.values[1][a][e]);
    }
}

// The length word of a length-prefixed record, then the rest into `buffer`.
short readPrefixed(std::FILE* file, unsigned char* buffer, size_t capacity, uint16_t& length)
{
    unsigned char word[2];
    if (std::fread(word, 1, 2, file) != 2) {
        return -1;
    }
    // Low byte first: the bytes 04 06 give 0x0604 = 1540, the longest device record.
    length = static_cast<uint16_t>(word[0] | word[1] << 8);
    // The length is tested before the read, so a damaged length word cannot run past the buffer.
    if (length > capacity || std::fread(buffer, 1, length, file) != length) {
        return -1;
    }
    // Counts the length word as well. The callers' capacities, 128 and 1540, keep the sum within a
    // short.
    return static_cast<short>(length + 2);
}

} // namespace

// Only the first differing character decides. A terminator is lower than any other character, so
// "AB" sorts before "ABC"; whatever follows a common terminator is ignored, and a name filling its
// whole field needs none.
int compareNames(const char16_t* a, const char16_t* b, unsigned length)
{
    for (unsigned i = 0; i < length; ++i) {
        if (a[i] != b[i]) {
            return a[i] < b[i] ? -1 : 1;
        }
        if (a[i] == 0) {
            return 0;
        }
    }
    return 0;
}

// The version is not used: antenna records have one layout, but the list template passes it to
// each reader.
short RecordReaderAntennaC::read(std::FILE* file, AntennaT& record, unsigned short)
{
    unsigned char frame[CIO::QX2::MAX_FRAME_LENGTH + 2];
    if (CIO::QX2::SynchronizeToQX2Msg(file, frame) != 0 || std::fread(frame + 2, 1, 2, file) != 2) {
        return -1;
    }
    // The length word doubles as the offset of the checksum, counted from the start of the frame.
    const uint16_t checksumAt = static_cast<uint16_t>(frame[2] | frame[3] << 8);
    // Below 5 the body length would wrap around; the upper limit leaves room for the two checksum
    // bytes. The read starts at offset 4 and takes checksumAt - 2 bytes: message id, body and
    // checksum. For checksumAt = 143 that is 141 bytes, with a body of 138.
    if (checksumAt < FRAME_BODY_OFFSET || checksumAt > CIO::QX2::MAX_FRAME_LENGTH - 2u ||
        std::fread(frame + 4, 1, checksumAt - 2u, file) != checksumAt - 2u || frame[4] != ANTENNA_MSG_ID) {
        return -1;
    }
    // List walks reuse one record object, so whatever the flags leave out must not keep the
    // previous record's values.
    record = AntennaT{};
    ByteCursorC in(frame + FRAME_BODY_OFFSET, checksumAt - FRAME_BODY_OFFSET, ORDER);
    AntennaHeaderT& h = record.header;
    h.flags = in.u8();
    readWide(in, h.name, ANTENNA_NAME_LENGTH);
    in.bytes(h.text, ANTENNA_TEXT_LENGTH);
    h.type = in.u8();
    in.bytes(h.text2, ANTENNA_TEXT_LENGTH);
    h.value = in.u8();
    h.creator = in.u8();
    record.offset.height1 = in.f32();
    record.offset.height2 = in.f32();
    if (h.isAvailablePCCorrection()) {
        AntennaPhaseCenterT& pc = record.phaseCenter;
        AntennaPCVariationsT& grid = pc.variations;
        pc.flags = in.u8();
        if (pc.flags & AntennaPhaseCenterT::CONST_OFFSET) {
            for (float& value : pc.constOffset.offset) {
                value = in.f32();
            }
        }
        if (pc.flags & AntennaPhaseCenterT::GRID_AZIMUTH_STEPS) {
            const unsigned azimuthStep = in.u16();
            const unsigned elevationStep = in.u16();
            const unsigned count = in.u16();
            // The cursor is checked first, so that steps missing from a short body are not used as
            // divisors.
            if (!in.ok() || !firstLayoutOk(azimuthStep, elevationStep)) {
                return -1;
            }
            const unsigned azimuths = 360 / azimuthStep;
            // Both ends of the elevation range are grid points, hence the extra one; azimuth 360
            // would repeat azimuth 0.
            const unsigned elevations = 90 / elevationStep + 1;
            // The stored count must agree with the steps: 10 and 5 degrees give 36 * 19 = 684.
            if (!gridFits(azimuths, elevations) || azimuths * elevations != count) {
                return -1;
            }
            grid.azimuths = static_cast<uint8_t>(azimuths);
            grid.elevations = static_cast<uint8_t>(elevations);
            for (unsigned a = 0; a < azimuths; ++a) {
                for (unsigned e = 0; e < elevations; ++e) {
                    readGridValue(in, grid, a, e, h.isL1Only());
                }
            }
        }
        if (pc.flags & AntennaPhaseCenterT::GRID_SYMMETRIC) {
            const unsigned elevations = in.u8();
            // An odd number by construction; k = 18 gives 37, the most the arrays hold.
            const unsigned azimuths = 2u * in.u8() + 1;
            const unsigned count = in.u16();
            if (!in.ok() || !gridFits(azimuths, elevations) || azimuths * elevations != count) {
                return -1;
            }
            grid.azimuths = static_cast<uint8_t>(azimuths);
            grid.elevations = static_cast<uint8_t>(elevations);
            // This layout runs through all azimuths of one elevation first, the other way round
            // from the layout above; the array indices stay the same.
            for (unsigned e = 0; e < elevations; ++e) {
                for (unsigned a = 0; a < azimuths; ++a) {
                    readGridValue(in, grid, a, e, h.isL1Only());
                }
            }
        }
    }
    // Bytes left over after the last field mean that flags and body disagree, so the record is
    // refused.
    return in.atEnd() ? static_cast<short>(checksumAt + 2) : -1;
}

bool RecordWriterAntennaC::write(std::FILE* file, const AntennaT& record)
{
    unsigned char frame[CIO::QX2::MAX_FRAME_LENGTH];
    // The body goes straight to its final place in the frame, with two bytes kept free behind it
    // for the checksum.
    ByteSinkC out(frame + FRAME_BODY_OFFSET, sizeof frame - FRAME_BODY_OFFSET - 2, ORDER);
    const AntennaHeaderT& h = record.header;
    out.u8(h.flags);
    writeWide(out, h.name, ANTENNA_NAME_LENGTH);
    out.bytes(h.text, ANTENNA_TEXT_LENGTH);
    out.u8(h.type);
    out.bytes(h.text2, ANTENNA_TEXT_LENGTH);
    out.u8(h.value);
    out.u8(h.creator);
    out.f32(record.offset.height1);
    out.f32(record.offset.height2);
    if (h.isAvailablePCCorrection()) {
        const AntennaPhaseCenterT& pc = record.phaseCenter;
        const AntennaPCVariationsT& grid = pc.variations;
        out.u8(pc.flags);
        if (pc.flags & AntennaPhaseCenterT::CONST_OFFSET) {
            for (float value : pc.constOffset.offset) {
                out.f32(value);
            }
        }
        const bool anyGrid = pc.flags & (AntennaPhaseCenterT::GRID_AZIMUTH_STEPS | AntennaPhaseCenterT::GRID_SYMMETRIC);
        // Also keeps azimuths from being zero in the remainder and divisions below.
        if (anyGrid && !gridFits(grid.azimuths, grid.elevations)) {
            return false;
        }
        if (pc.flags & AntennaPhaseCenterT::GRID_AZIMUTH_STEPS) {
            // The steps must give back the same grid when read.
            if (grid.elevations < 2 || 360 % grid.azimuths != 0 || 90 % (grid.elevations - 1) != 0 ||
                !firstLayoutOk(360 / grid.azimuths, 90 / (grid.elevations - 1))) {
                // A single elevation would divide by zero, and 37 azimuths do not divide 360
                // evenly, so neither has a whole step to store.
                return false;
            }
            out.u16(static_cast<uint16_t>(360 / grid.azimuths));
            out.u16(static_cast<uint16_t>(90 / (grid.elevations - 1)));
            out.u16(static_cast<uint16_t>(grid.azimuths * grid.elevations));
            for (unsigned a = 0; a < grid.azimuths; ++a) {
                for (unsigned e = 0; e < grid.elevations; ++e) {
                    writeGridValue(out, grid, a, e, h.isL1Only());
                }
            }
        }
        if (pc.flags & AntennaPhaseCenterT::GRID_SYMMETRIC) {
            // An even count cannot be written as 2k + 1: 36 would be stored as 18 and come back as
            // 37.
            if (grid.azimuths % 2 == 0) {
                return false;
            }
            out.u8(grid.elevations);
            out.u8(static_cast<uint8_t>(grid.azimuths / 2));
            out.u16(static_cast<uint16_t>(grid.azimuths * grid.elevations));
            for (unsigned e = 0; e < grid.elevations; ++e) {
                for (unsigned a = 0; a < grid.azimuths; ++a) {
                    writeGridValue(out, grid, a, e, h.isL1Only());
                }
            }
        }
    }
    if (!out.ok()) {
        return false;
    }
    const auto bodyLength = static_cast<unsigned short>(out.size());
    // The -1 stands for no sub-id. A result of 0 counts as failure; otherwise it is the length of
    // the whole frame.
    const uint16_t total = CIO::QX2::wrapQX2Msg(ANTENNA_MSG_ID, -1, bodyLength, sizeof frame, frame);
    return total != 0 && std::fwrite(frame, 1, total, file) == total;
}

short RecordReaderStationC::read(std::FILE* file, StationT& record, unsigned short version)
{
    unsigned char buffer[128];
    uint16_t length = 0;
    const short taken = readPrefixed(file, buffer, sizeof buffer, length);
    if (taken < 0) {
        return -1;
    }
    record = StationT{};
    ByteCursorC in(buffer, length, ORDER);
    readWide(in, record.header.name, RECORD_NAME_LENGTH);
    // The shorter text of a version 1 file leaves the last four bytes zero. Reading 21 bytes there
    // would swallow the kind, the flags and what follows.
    in.bytes(record.data.text, version == STATION_VERSION_1 ? STATION_TEXT_LENGTH_V1 : STATION_TEXT_LENGTH);
    record.data.kind = in.u8();
    record.data.flags = in.u8();
    if (record.data.flags & StationDataT::HAS_COORDINATES) {
        for (double& value : record.data.coordinates) {
            value = in.f64();
        }
    }
    return in.atEnd() ? taken : -1;
}

bool RecordWriterStationC::write(std::FILE* file, const StationT& record)
{
    unsigned char buffer[2 + STATION_MAX_LENGTH];
    ByteSinkC out(buffer + 2, sizeof buffer - 2, ORDER);
    writeWide(out, record.header.name, RECORD_NAME_LENGTH);
    out.bytes(record.data.text, STATION_TEXT_LENGTH);
    out.u8(record.data.kind);
    out.u8(record.data.flags);
    if (record.data.flags & StationDataT::HAS_COORDINATES) {
        for (double value : record.data.coordinates) {
            out.f64(value);
        }
    }
    if (!out.ok()) {
        return false;
    }
    // The length is known only once the fields are in, so it goes into the two bytes kept free in
    // front. It does not count itself: a station without coordinates stores 57 and takes 59 bytes.
    ByteSinkC(buffer, 2, ORDER).u16(static_cast<uint16_t>(out.size()));
    const size_t size = out.size() + 2;
    return std::fwrite(buffer, 1, size, file) == size;
}

short RecordReaderDeviceC::read(std::FILE* file, DeviceT& record, unsigned short)
{
    unsigned char buffer[DEVICE_FIXED_LENGTH + DEVICE_DATA_CAPACITY];
    uint16_t length = 0;
    const short taken = readPrefixed(file, buffer, sizeof buffer, length);
    if (taken < 0) {
        return -1;
    }
    record = DeviceT{};
    ByteCursorC in(buffer, length, ORDER);
    readWide(in, record.header.name, RECORD_NAME_LENGTH);
    record.header.port = static_cast<int16_t>(in.u16());
    record.header.proxyClass = in.u8();
    record.header.generator = in.u8();
    record.data.length = in.u16();
    // The inner length is a second, independent number from the file and must be checked before it
    // sizes the copy into the data array.
    if (record.data.length > DEVICE_DATA_CAPACITY) {
        return -1;
    }
    in.bytes(record.data.data, record.data.length);
    // Also ties the two lengths together: the outer one must be exactly 40 more than the inner
    // one.
    return in.atEnd() ? taken : -1;
}

bool RecordWriterDeviceC::write(std::FILE* file, const DeviceT& record)
{
    // Comes first because the length is the count of bytes taken from the data array.
    if (record.data.length > DEVICE_DATA_CAPACITY) {
        return false;
    }
    unsigned char buffer[2 + DEVICE_FIXED_LENGTH + DEVICE_DATA_CAPACITY];
    ByteSinkC out(buffer, sizeof buffer, ORDER);
    // The data length is known beforehand, so the prefix is written in sequence: 100 bytes of
    // settings give 140, and 142 bytes in the file.
    out.u16(static_cast<uint16_t>(DEVICE_FIXED_LENGTH + record.data.length));
    writeWide(out, record.header.name, RECORD_NAME_LENGTH);
    out.i16(record.header.port);
    out.u8(record.header.proxyClass);
    out.u8(record.header.generator);
    out.u16(record.data.length);
    out.bytes(record.data.data, record.data.length);
    if (!out.ok()) {
        return false;
    }
    const size_t size = out.size();
    return std::fwrite(buffer, 1, size, file) == size;
}

} // namespace CDT::FIL
