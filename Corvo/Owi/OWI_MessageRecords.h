#pragma once
// The records from which the outside-world messages are sent: the message
// classes, the one-shot requests and the transfers fill one and hand it to
// the port's QX2 or text encoder. Texts are zero-terminated in arrays whose
// size includes the terminator. Messages whose body has the layout of a
// request use that request's record (OWI_Requests.h) instead.
#include "Bss/Bss_Tim/BSS_TIM_Ymdhms.h"
#include "Pos/Pos_Cal/POS_CAL_Geodesy.h"
#include "Pos/Pos_Ctl/POS_Records.h"

#include <cstdint>

namespace OWI {

// A calendar time of a message; the encoder sends it in UTC.
using MessageTimeT = BSS::TIM::YmdhmsC;

// 178: terminal identification.
struct InterfaceInfoRecT {
    uint8_t sensorCode = 0; // 101..105
    bool withGuiVersion = false;
    uint32_t guiVersion = 0;
};

// 250/5: power and storage status. Battery 0 is the power board's first.
struct PowerStatusRecT {
    int8_t sensorTemperature = -1; // -1 (0xFF): not available
    struct BatteryT {
        bool valid = false;
        uint8_t charge = 0;
    } battery[3];
};

// The seven bytes that both encodings send for the power status: the
// temperature, the charges of the third, second and first battery in tens
// of percent, and three bytes without a value (0xFF stands for "not
// available" throughout).
inline void powerStatusBytes(const PowerStatusRecT& record, uint8_t (&out)[7])
{
    out[0] = static_cast<uint8_t>(record.sensorTemperature);
    for (int i = 0; i < 3; ++i) {
        const PowerStatusRecT::BatteryT& b = record.battery[2 - i];
        out[1 + i] = b.valid ? static_cast<uint8_t>(b.charge / 10) : 0xFF;
        out[4 + i] = 0xFF;
    }
}

// 250/16: memory status, by memory device (0 internal memory, 1 CF card,
// 2 RAM disk, 3 flash disk); a device is reported when `valid` is set.
struct MemoryStatusRecT {
    struct DeviceT {
        bool valid = false;
        uint64_t totalBytes = 0;
        uint64_t freeBytes = 0;

        // The sizes both encodings send, in whole kilobytes.
        uint32_t totalKilobytes() const { return static_cast<uint32_t>(totalBytes >> 10); }
        uint32_t usedKilobytes() const { return static_cast<uint32_t>((totalBytes - freeBytes) >> 10); }
    } device[4];
};

// The memory devices in the order of the status's flag bits 0 to 3.
inline constexpr int MEMORY_STATUS_DEVICES[4] = {2, 0, 1, 3};

// The status's flags: bit i set when device MEMORY_STATUS_DEVICES[i] is
// reported.
inline uint8_t memoryStatusFlags(const MemoryStatusRecT& record)
{
    uint8_t flags = 0;
    for (unsigned bit = 0; bit < 4; ++bit) {
        if (record.device[MEMORY_STATUS_DEVICES[bit]].valid) {
            flags = static_cast<uint8_t>(flags | 1u << bit);
        }
    }
    return flags;
}

// 250/131: power configuration; `second` is sent with mode 3 only.
struct PowerConfigRecT {
    uint8_t mode = 0;
    uint8_t second = 0;
};

// 4: satellite visibility, angles in whole degrees.
struct SatelliteVisibilityRecT {
    uint8_t count = 0;
    struct EntryT {
        uint8_t satellite = 0;
        uint8_t status = 0;
        uint16_t azimuth = 0;   // whole degrees, rounded
        uint16_t elevation = 0; // whole degrees, rounded
        float azimuthDegrees = 0.0f;
        float elevationDegrees = 0.0f;
    } entry[32];
};

// 136: almanac, ephemerides or one of the almanac's parameter blocks, as
// the position engine delivers them; flag bits 0 almanac, 1 ephemerides,
// 2, 3, 4 the ionosphere/UTC, subframe 5 and subframe 4 blocks.
struct SatelliteDataRecT {
    uint8_t flags = 0;
    POS_SAT_ALMANAC almanac = {};
    POS_SAT_EPHEMERIS ephemeris[32] = {};
};

// 250/2 and 250/7: position and quality.
struct PositionQualityRecT {
    bool dopValid = false;      // without both, 250/7 is not sent
    bool velocityValid = false;
    MessageTimeT time;          // of the position
    uint16_t latencyMs = 0;
    uint8_t measurementPresent = 0;
    uint16_t confidence = 0;
    uint8_t positionType = 0;
    uint8_t positionFlag = 0;
    uint8_t noPositionType = 0;
    uint8_t localGrid = 0; // 1 when converted to local grid coordinates
    double coordinates[3] = {};
    float quality[3] = {};     // one-dimensional, components 1 to 3
    float horizontalSpeed = 0; // m/s
    float course = 0;          // degrees
    static constexpr uint16_t NO_DOP = 0xFFFF;
    uint16_t dopTenths[3] = {NO_DOP, NO_DOP, NO_DOP};
    int8_t satellitesVisible = 0;
    uint8_t satellitesTracked = 0;
    uint8_t satellitesUsedL1 = 0;
    uint8_t satellitesUsedL2 = 0;
};

// Units that both encodings send: speeds in knots (one knot is 1852 m an
// hour), the course quality in arc seconds.
inline constexpr double KNOTS_PER_MPS = 3600.0 / 1852.0;
inline constexpr double ARC_SECONDS_PER_RADIAN = POS::CAL::RAD_TO_DEG * 3600.0;

// 250/8: velocity and direction.
struct VelocityRecT {
    static constexpr float MAX_SPEED_QUALITY = 999.99f; // sent at most
    MessageTimeT time;
    float horizontalSpeed = 0; // m/s
    float speedQuality = 0;    // m/s
    float course = 0;          // degrees
    float courseQuality = 0;   // radians
    uint8_t trueNorth = 1;     // 0: course against grid north
    float verticalVelocity = 0;
    float verticalQuality = 0;
};

// 13: observations (POS_OBSERVATION) go with the C/N0 (the channel's `sn`,
// quarter dB-Hz) in dB-Hz and the Doppler in Hz, by the wavelength of the
// channel's carrier.
inline constexpr double CN0_DB_HZ_PER_SN = 0.25;
inline constexpr double L1_WAVELENGTH = 299792458.0 / 1575.42e6; // metres
inline constexpr double L2_WAVELENGTH = 299792458.0 / 1227.60e6;

// 250/153: the current configuration set.
struct CurrentConfigurationRecT {
    char name[9] = {};
    char description[31] = {};
};

// 250/3: one page of a directory listing.
struct DirectoryPageT {
    static constexpr unsigned MAX_ENTRIES = 10;
    uint8_t lastPage = 0;
    uint8_t count = 0;
    struct EntryT {
        uint8_t kind = 0; // file kind; 54 and 61 carry the file's times
        char name[81] = {};
        uint32_t size = 0;
        MessageTimeT modified; // sent as stored, without time-base conversion
        uint8_t currentFile = 0;
        uint32_t startMs = 0;
        uint16_t startWeek = 0;
        uint32_t endMs = 0;
        uint16_t endWeek = 0;
    } entry[MAX_ENTRIES];
};

// 250/9: head of a system-information list; the entries are the exchange
// controller's.
struct InformationListHeadT {
    uint8_t sensorCode = 0;
    uint32_t serialNumber = 0;
    uint8_t type = 0;
};

// 250/142, 250/150, 250/164: one block of a file transfer (the data goes
// beside the record).
struct FileBlockRecT {
    uint16_t totalBlocks = 0;
    uint16_t blockNumber = 0;
    uint8_t fileKind = 0;
    char fileName[81] = {};
};
struct JobBlockRecT {
    char jobName[17] = {};
    uint16_t fileCount = 0;
    uint16_t fileNumber = 0;
    uint16_t blockCount = 0;
    uint16_t blockNumber = 0;
    uint8_t fileKind = 0;
    char fileName[81] = {}; // relative to the job's directory
};
struct RingBufferBlockRecT {
    uint8_t ringBuffer = 0;
    uint16_t fileCount = 0;
    uint16_t fileNumber = 0;
    uint16_t blockCount = 0;
    uint16_t blockNumber = 0;
    char fileName[81] = {};
};

// 250/171: one page of the device port list.
struct DevicePortListRecT {
    static constexpr unsigned MAX_ENTRIES = 25;
    uint8_t usage = 0;
    uint8_t lastPage = 0;
    uint8_t count = 0;
    struct EntryT {
        uint8_t port = 0;
        char deviceName[31] = {};
        uint8_t deviceKind = 0;
    } entry[MAX_ENTRIES];
};

// "RTD", real-time status (text only): one entry per active link.
struct RealTimeStatusRecT {
    static constexpr unsigned MAX_ENTRIES = 3;
    uint8_t count = 0;
    struct EntryT {
        uint8_t port = 0;      // port index
        uint8_t direction = 0; // 1 input, 0 output
        uint32_t counter = 0;
        uint16_t quality = 0; // hundredths of a percent
    } entry[MAX_ENTRIES];
};

// "RTP", reference station position (text only): latitude and longitude
// (radians) with coordinate kind 0, easting and northing otherwise.
struct ReferenceStationPositionRecT {
    uint32_t referenceKind = 0;
    uint32_t coordinateKind = 0; // 0 WGS84 ellipsoidal, else local grid
    uint32_t gridFlag = 0;
    double latitude = 0;
    double longitude = 0;
    double easting = 0;
    double northing = 0;
    double height = 0;
};

// "MSG", one page of the message log (text only).
struct MessageLogPageT {
    static constexpr unsigned MAX_ENTRIES = 5;
    static constexpr unsigned TEXT_SIZE = 265;
    uint8_t pageFlag = 0; // 0 more may follow, 1 last page, 2 a new entry
    uint8_t count = 0;
    struct EntryT {
        MessageTimeT time; // of logging, as the logger keeps it
        char text[TEXT_SIZE] = {};
    } entry[MAX_ENTRIES];
};

} // namespace OWI
