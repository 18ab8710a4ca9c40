#include "Cdt/Cdt_Fil/CDT_FIL_ListRecords.h"

#include "Bss/Bss_Bio/BSS_BIO_ByteOrder.h"
#include "Cio/Cio_Qx2/CIO_QX2_Frame.h"

#include <cstring>

namespace CDT::FIL {

namespace {

using namespace BSS::BIO;

constexpr unsigned short STATION_VERSION_1 = 1;
constexpr unsigned DEVICE_FIXED_LENGTH = 40;
constexpr unsigned FRAME_BODY_OFFSET = 5;

// A byte cursor over a record that refuses to run past its end.
class InT {
public:
    InT(const unsigned char* data, size_t size) : m_cursor(data), m_end(data + size) {}
    bool take(size_t n)
    {
        if (static_cast<size_t>(m_end - m_cursor) < n) {
            m_ok = false;
        }
        return m_ok;
    }
    uint8_t u8() { return take(1) ? *m_cursor++ : 0; }
    uint16_t u16() { return take(2) ? inUint16_t(m_cursor) : 0; }
    float f32() { return take(4) ? inFloat(m_cursor) : 0.0f; }
    double f64() { return take(8) ? inDouble(m_cursor) : 0.0; }
    void bytes(void* out, size_t n)
    {
        if (take(n)) {
            std::memcpy(out, m_cursor, n);
            m_cursor += n;
        }
    }
    void wide(char16_t* out, size_t n)
    {
        for (size_t i = 0; i < n; ++i) {
            out[i] = static_cast<char16_t>(u16());
        }
    }
    bool ok() const { return m_ok; }
    bool atEnd() const { return m_ok && m_cursor == m_end; }

private:
    const unsigned char* m_cursor;
    const unsigned char* m_end;
    bool m_ok = true;
};

void outWide(unsigned char*& cursor, const char16_t* text, size_t n)
{
    for (size_t i = 0; i < n; ++i) {
        outUint16_t(cursor, text[i]);
    }
}

void outBytes(unsigned char*& cursor, const void* data, size_t n)
{
    std::memcpy(cursor, data, n);
    cursor += n;
}

bool firstLayoutOk(unsigned azimuthStep, unsigned elevationStep)
{
    return azimuthStep >= 10 && azimuthStep <= 360 && elevationStep >= 5 && elevationStep <= 90;
}

bool gridFits(unsigned azimuths, unsigned elevations)
{
    return azimuths >= 1 && azimuths <= MAX_AZIMUTHS && elevations >= 1 && elevations <= MAX_ELEVATIONS;
}

void readGridValue(InT& in, AntennaPCVariationsT& grid, unsigned a, unsigned e, bool l1Only)
{
    grid.values[0][a][e] = static_cast<int16_t>(in.u16());
    if (!l1Only) {
        grid.values[1][a][e] = static_cast<int16_t>(in.u16());
    }
}

void writeGridValue(unsigned char*& cursor, const AntennaPCVariationsT& grid, unsigned a, unsigned e, bool l1Only)
{
    outInt16_t(cursor, grid.values[0][a][e]);
    if (!l1Only) {
        outInt16_t(cursor, grid.values[1][a][e]);
    }
}

// The length word of a length-prefixed record, then the rest into `buffer`.
short readPrefixed(std::FILE* file, unsigned char* buffer, size_t capacity, uint16_t& length)
{
    unsigned char word[2];
    if (std::fread(word, 1, 2, file) != 2) {
        return -1;
    }
    length = static_cast<uint16_t>(word[0] | word[1] << 8);
    if (length > capacity || std::fread(buffer, 1, length, file) != length) {
        return -1;
    }
    return static_cast<short>(length + 2);
}

} // namespace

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

short RecordReaderAntennaC::read(std::FILE* file, AntennaT& record, unsigned short)
{
    unsigned char frame[CIO::QX2::MAX_FRAME_LENGTH + 2];
    if (CIO::QX2::SynchronizeToQX2Msg(file, frame) != 0 || std::fread(frame + 2, 1, 2, file) != 2) {
        return -1;
    }
    const uint16_t checksumAt = static_cast<uint16_t>(frame[2] | frame[3] << 8);
    if (checksumAt < FRAME_BODY_OFFSET || checksumAt > CIO::QX2::MAX_FRAME_LENGTH - 2u ||
        std::fread(frame + 4, 1, checksumAt - 2u, file) != checksumAt - 2u || frame[4] != ANTENNA_MSG_ID) {
        return -1;
    }
    record = AntennaT{};
    InT in(frame + FRAME_BODY_OFFSET, checksumAt - FRAME_BODY_OFFSET);
    AntennaHeaderT& h = record.header;
    h.flags = in.u8();
    in.wide(h.name, ANTENNA_NAME_LENGTH);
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
            if (!in.ok() || !firstLayoutOk(azimuthStep, elevationStep)) {
                return -1;
            }
            const unsigned azimuths = 360 / azimuthStep;
            const unsigned elevations = 90 / elevationStep + 1;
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
            const unsigned azimuths = 2u * in.u8() + 1;
            const unsigned count = in.u16();
            if (!in.ok() || !gridFits(azimuths, elevations) || azimuths * elevations != count) {
                return -1;
            }
            grid.azimuths = static_cast<uint8_t>(azimuths);
            grid.elevations = static_cast<uint8_t>(elevations);
            for (unsigned e = 0; e < elevations; ++e) {
                for (unsigned a = 0; a < azimuths; ++a) {
                    readGridValue(in, grid, a, e, h.isL1Only());
                }
            }
        }
    }
    return in.atEnd() ? static_cast<short>(checksumAt + 2) : -1;
}

bool RecordWriterAntennaC::write(std::FILE* file, const AntennaT& record)
{
    unsigned char frame[CIO::QX2::MAX_FRAME_LENGTH];
    unsigned char* cursor = frame + FRAME_BODY_OFFSET;
    const AntennaHeaderT& h = record.header;
    outUint8_t(cursor, h.flags);
    outWide(cursor, h.name, ANTENNA_NAME_LENGTH);
    outBytes(cursor, h.text, ANTENNA_TEXT_LENGTH);
    outUint8_t(cursor, h.type);
    outBytes(cursor, h.text2, ANTENNA_TEXT_LENGTH);
    outUint8_t(cursor, h.value);
    outUint8_t(cursor, h.creator);
    outFloat(cursor, record.offset.height1);
    outFloat(cursor, record.offset.height2);
    if (h.isAvailablePCCorrection()) {
        const AntennaPhaseCenterT& pc = record.phaseCenter;
        const AntennaPCVariationsT& grid = pc.variations;
        outUint8_t(cursor, pc.flags);
        if (pc.flags & AntennaPhaseCenterT::CONST_OFFSET) {
            for (float value : pc.constOffset.offset) {
                outFloat(cursor, value);
            }
        }
        const bool anyGrid = pc.flags & (AntennaPhaseCenterT::GRID_AZIMUTH_STEPS | AntennaPhaseCenterT::GRID_SYMMETRIC);
        if (anyGrid && !gridFits(grid.azimuths, grid.elevations)) {
            return false;
        }
        if (pc.flags & AntennaPhaseCenterT::GRID_AZIMUTH_STEPS) {
            // The steps must give back the same grid when read.
            if (grid.elevations < 2 || 360 % grid.azimuths != 0 || 90 % (grid.elevations - 1) != 0 ||
                !firstLayoutOk(360 / grid.azimuths, 90 / (grid.elevations - 1))) {
                return false;
            }
            outUint16_t(cursor, static_cast<uint16_t>(360 / grid.azimuths));
            outUint16_t(cursor, static_cast<uint16_t>(90 / (grid.elevations - 1)));
            outUint16_t(cursor, static_cast<uint16_t>(grid.azimuths * grid.elevations));
            for (unsigned a = 0; a < grid.azimuths; ++a) {
                for (unsigned e = 0; e < grid.elevations; ++e) {
                    writeGridValue(cursor, grid, a, e, h.isL1Only());
                }
            }
        }
        if (pc.flags & AntennaPhaseCenterT::GRID_SYMMETRIC) {
            if (grid.azimuths % 2 == 0) {
                return false;
            }
            outUint8_t(cursor, grid.elevations);
            outUint8_t(cursor, static_cast<uint8_t>(grid.azimuths / 2));
            outUint16_t(cursor, static_cast<uint16_t>(grid.azimuths * grid.elevations));
            for (unsigned e = 0; e < grid.elevations; ++e) {
                for (unsigned a = 0; a < grid.azimuths; ++a) {
                    writeGridValue(cursor, grid, a, e, h.isL1Only());
                }
            }
        }
    }
    const auto bodyLength = static_cast<unsigned short>(cursor - frame - FRAME_BODY_OFFSET);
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
    InT in(buffer, length);
    in.wide(record.header.name, RECORD_NAME_LENGTH);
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
    unsigned char buffer[2 + 34 + STATION_TEXT_LENGTH + 2 + 24];
    unsigned char* cursor = buffer + 2;
    outWide(cursor, record.header.name, RECORD_NAME_LENGTH);
    outBytes(cursor, record.data.text, STATION_TEXT_LENGTH);
    outUint8_t(cursor, record.data.kind);
    outUint8_t(cursor, record.data.flags);
    if (record.data.flags & StationDataT::HAS_COORDINATES) {
        for (double value : record.data.coordinates) {
            outDouble(cursor, value);
        }
    }
    const auto size = static_cast<size_t>(cursor - buffer);
    cursor = buffer;
    outUint16_t(cursor, static_cast<uint16_t>(size - 2));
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
    InT in(buffer, length);
    in.wide(record.header.name, RECORD_NAME_LENGTH);
    record.header.port = static_cast<int16_t>(in.u16());
    record.header.proxyClass = in.u8();
    record.header.generator = in.u8();
    record.data.length = in.u16();
    if (record.data.length > DEVICE_DATA_CAPACITY) {
        return -1;
    }
    in.bytes(record.data.data, record.data.length);
    return in.atEnd() ? taken : -1;
}

bool RecordWriterDeviceC::write(std::FILE* file, const DeviceT& record)
{
    if (record.data.length > DEVICE_DATA_CAPACITY) {
        return false;
    }
    unsigned char buffer[2 + DEVICE_FIXED_LENGTH + DEVICE_DATA_CAPACITY];
    unsigned char* cursor = buffer;
    outUint16_t(cursor, static_cast<uint16_t>(DEVICE_FIXED_LENGTH + record.data.length));
    outWide(cursor, record.header.name, RECORD_NAME_LENGTH);
    outInt16_t(cursor, record.header.port);
    outUint8_t(cursor, record.header.proxyClass);
    outUint8_t(cursor, record.header.generator);
    outUint16_t(cursor, record.data.length);
    outBytes(cursor, record.data.data, record.data.length);
    const auto size = static_cast<size_t>(cursor - buffer);
    return std::fwrite(buffer, 1, size, file) == size;
}

} // namespace CDT::FIL
