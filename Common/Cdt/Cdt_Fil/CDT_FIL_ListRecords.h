#pragma once
// Records of the antenna, station and device lists, with their readers,
// writers and name comparisons. All integers little-endian.
//
// Antenna record: one QX2 message 108 (no sub-id) whose body is the header
// (flags, 31-character name, two 32-byte texts around the type byte, value,
// creator), two heights and, with flags bit 1, the phase-centre corrections.
// Station record: length L, 17-character name, 21-byte text (17 in version
// 1 files), kind, flags, with flags bit 0 three doubles.
// Device record: length L = 40 + D, 17-character name, port, proxy class,
// generator, D and D bytes of settings.
#include <cstdint>
#include <cstdio>

namespace CDT::FIL {

constexpr unsigned ANTENNA_NAME_LENGTH = 31;
constexpr unsigned RECORD_NAME_LENGTH = 17;
constexpr unsigned ANTENNA_TEXT_LENGTH = 32;
constexpr unsigned STATION_TEXT_LENGTH = 21;
constexpr unsigned STATION_TEXT_LENGTH_V1 = 17;
constexpr unsigned DEVICE_DATA_CAPACITY = 1500;
constexpr unsigned MAX_AZIMUTHS = 37;
constexpr unsigned MAX_ELEVATIONS = 19;
constexpr unsigned char ANTENNA_MSG_ID = 108;

struct AntennaHeaderT {
    static constexpr uint8_t L1_ONLY = 0x01;
    static constexpr uint8_t PC_CORRECTION = 0x02;

    bool isL1Only() const { return flags & L1_ONLY; }
    bool isAvailablePCCorrection() const { return flags & PC_CORRECTION; }

    uint8_t flags = 0;
    char16_t name[ANTENNA_NAME_LENGTH] = {};
    char text[ANTENNA_TEXT_LENGTH] = {};
    uint8_t type = 0;
    char text2[ANTENNA_TEXT_LENGTH] = {};
    uint8_t value = 0;
    uint8_t creator = 0;
};

struct AntennaOffsetT {
    float height1 = 0.0f;
    float height2 = 0.0f;
};

struct AntennaPCConstOffsetT {
    float offset[6] = {}; // first frequency three components, then the second
};

struct AntennaPCVariationsT {
    int16_t values[2][MAX_AZIMUTHS][MAX_ELEVATIONS] = {}; // first and second frequency
    uint8_t azimuths = 0;   // A
    uint8_t elevations = 0; // E
};

struct AntennaPhaseCenterT {
    static constexpr uint8_t CONST_OFFSET = 0x01;
    static constexpr uint8_t GRID_AZIMUTH_STEPS = 0x02; // azimuth step, elevation step
    static constexpr uint8_t GRID_SYMMETRIC = 0x04;     // E, k with A = 2k + 1

    uint8_t flags = 0;
    AntennaPCConstOffsetT constOffset;
    AntennaPCVariationsT variations;
};

struct AntennaT {
    AntennaHeaderT header;
    AntennaOffsetT offset;
    AntennaPhaseCenterT phaseCenter;
};

struct StationHeaderT {
    char16_t name[RECORD_NAME_LENGTH] = {};
};

struct StationDataT {
    static constexpr uint8_t HAS_COORDINATES = 0x01;
    char text[STATION_TEXT_LENGTH] = {};
    uint8_t kind = 0;
    uint8_t flags = 0;
    double coordinates[3] = {};
};

struct StationT {
    StationHeaderT header;
    StationDataT data;
};

struct DeviceHeaderT {
    char16_t name[RECORD_NAME_LENGTH] = {};
    int16_t port = -1;
    uint8_t proxyClass = 0;
    uint8_t generator = 0; // 1 built-in default, 0 made by the user
};

struct DeviceDataT {
    uint16_t length = 0;
    uint8_t data[DEVICE_DATA_CAPACITY] = {};
};

struct DeviceT {
    DeviceHeaderT header;
    DeviceDataT data;
};

// Names compare as 16-bit characters up to the terminator or the field's end.
int compareNames(const char16_t* a, const char16_t* b, unsigned length);

// Readers return the bytes taken from the file, -1 for the end of the list
// or a record that cannot be read; writers return false when a write fails
// or the record cannot be stored.
class RecordReaderAntennaC {
public:
    [[nodiscard]] static short read(std::FILE* file, AntennaT& record, unsigned short version);
};
class RecordWriterAntennaC {
public:
    [[nodiscard]] static bool write(std::FILE* file, const AntennaT& record);
};
class RecordReaderStationC {
public:
    [[nodiscard]] static short read(std::FILE* file, StationT& record, unsigned short version);
};
class RecordWriterStationC {
public:
    [[nodiscard]] static bool write(std::FILE* file, const StationT& record);
};
class RecordReaderDeviceC {
public:
    [[nodiscard]] static short read(std::FILE* file, DeviceT& record, unsigned short version);
};
class RecordWriterDeviceC {
public:
    [[nodiscard]] static bool write(std::FILE* file, const DeviceT& record);
};

template <class T, unsigned NameLength>
class RecordCompareByNameC {
public:
    static bool less(const T& a, const T& b) { return compareNames(a.header.name, b.header.name, NameLength) < 0; }
    static bool equal(const T& a, const T& b) { return compareNames(a.header.name, b.header.name, NameLength) == 0; }
};
using RecordCompareAntennaC = RecordCompareByNameC<AntennaT, ANTENNA_NAME_LENGTH>;
using RecordCompareStationC = RecordCompareByNameC<StationT, RECORD_NAME_LENGTH>;
using RecordCompareDeviceC = RecordCompareByNameC<DeviceT, RECORD_NAME_LENGTH>;

} // namespace CDT::FIL
