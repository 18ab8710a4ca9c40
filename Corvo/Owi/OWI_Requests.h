#pragma once
// The request records of the outside-world interface. Both request decoders
// (QX2 and text) fill the same record for a request kind; byte 0, `binary`,
// says in which encoding the request arrived and so how it is answered.
// Texts are held in fixed arrays whose size includes the terminating zero;
// the decoders always leave them terminated. A decoder that cannot fill a
// record marks it (usually its first field 255) so that the request's check
// refuses it. Records compare equal field by field.
#include <cstdint>

namespace OWI {

// Marks a record whose body did not decode (first field, action or kind).
constexpr unsigned char INVALID_FIELD = 255;
// Rate code that no output request may carry (its check refuses it with 2):
// marks an output request that did not decode (more items than the record
// holds, a port or rate out of range).
constexpr unsigned char RATE_NOT_DECODED = 254;

// Text sizes, terminator included.
constexpr unsigned NAME_SIZE = 31;     // device, job and antenna names
constexpr unsigned PATH_SIZE = 81;     // file names
constexpr unsigned POINT_ID_SIZE = 17; // point and station ids
constexpr unsigned USER_DEFINITION_SIZE = 1024;

struct IniRequestT {
    uint8_t binary = 0;
    uint8_t flags = 0; // bit 0 time, bit 1 initial position, bit 2 instrument id
    uint8_t day = 0;
    uint8_t month = 0;
    uint8_t year = 0; // minus 2000
    uint8_t hour = 0;
    uint8_t minute = 0;
    uint8_t second = 0;
    uint8_t subSecond = 0;
    int16_t timeSetting = 0; // time zone in half hours
    double initialPosition[3] = {};
    char instrumentId[8] = {};

    bool operator==(const IniRequestT&) const = default;
};

struct CutRequestT {
    uint8_t binary = 0;
    uint8_t flags = 0;
    uint8_t satellites[64] = {};
    uint8_t trackingBlock[32] = {};
    uint8_t cutOff = 0; // 255 unchanged
    uint8_t trackingByte = 0;
    uint8_t trackingBlock2[32] = {};
    uint8_t mode = 0;
    uint8_t option = 0;

    bool operator==(const CutRequestT&) const = default;
};

// Class 136: carries no field; `selector` is the byte its check reads.
struct Class136RequestT {
    uint8_t binary = 0;
    uint8_t selector = 0;

    bool operator==(const Class136RequestT&) const = default;
};

struct AhtRequestT {
    uint8_t binary = 0;
    uint8_t source = 0;
    float height = 0;
    uint8_t heightKind = 0;

    bool operator==(const AhtRequestT&) const = default;
};

struct AntRequestT {
    uint8_t binary = 0;
    uint8_t target = 0; // 0 antenna item, else real-time input
    char name[NAME_SIZE] = {};
    char secondName[32] = {};
    float values[8] = {};

    bool operator==(const AntRequestT&) const = default;
};

struct PrtRequestT {
    uint8_t binary = 0;
    uint8_t port = 0; // 0: the requesting port
    uint8_t baudCode = 0;
    uint8_t parity = 0;
    uint8_t dataBits = 0;
    uint8_t stopBits = 0;
    uint8_t handshake = 0;

    bool operator==(const PrtRequestT&) const = default;
};

struct PwrRequestT {
    uint8_t binary = 0;
    uint8_t mode = 0;
    uint8_t delay = 0;

    bool operator==(const PwrRequestT&) const = default;
};

struct LogRequestT {
    uint8_t binary = 0;
    uint8_t rate1 = 0;
    uint8_t rate2 = 0;
    uint8_t autoRate = 0;
    uint8_t memDevice = 0; // also the logging mode flag
    uint32_t sessionLength = 0;
    char jobName[NAME_SIZE] = {};
    char instrumentId[5] = {};
    float antennaHeight = 0;
    uint8_t heightKind = 0;

    bool operator==(const LogRequestT&) const = default;
};

struct PobRequestT {
    uint8_t binary = 0;

    bool operator==(const PobRequestT&) const = default;
};

struct PoeRequestT {
    uint8_t binary = 0;
    char pointId[POINT_ID_SIZE] = {};
    float value = 0;
    uint8_t flag = 0;

    bool operator==(const PoeRequestT&) const = default;
};

struct PoqRequestT {
    uint8_t binary = 0;
    uint32_t flags = 0; // bit 0 store the point (the text form's fields below)
    char pointId[POINT_ID_SIZE] = {};
    float value = 0;
    uint8_t flag = 0;

    bool operator==(const PoqRequestT&) const = default;
};

struct DelRequestT {
    uint8_t binary = 0;
    uint8_t memDevice = 0;
    uint8_t fileKind = 0;
    uint8_t nameField[3] = {};
    char fileName[PATH_SIZE] = {};

    bool operator==(const DelRequestT&) const = default;
};

struct FmtRequestT {
    uint8_t binary = 0;
    uint8_t memDevice = 0;
    char label[12] = {};

    bool operator==(const FmtRequestT&) const = default;
};

struct TrfRequestT {
    uint8_t binary = 0;
    uint8_t sourceDevice = 0;
    uint8_t targetDevice = 0;
    char fileName[PATH_SIZE] = {};
    uint8_t fileKind = 0;
    char targetName[PATH_SIZE] = {};

    bool operator==(const TrfRequestT&) const = default;
};

// The block's data follows the record (handed over beside it).
struct UlfRequestT {
    uint8_t binary = 0;
    uint8_t memDevice = 0;
    uint16_t totalBlocks = 0;
    uint16_t blockNumber = 0;
    uint8_t fileKind = 0;
    char fileName[PATH_SIZE] = {};
    uint16_t dataLength = 0;
    uint8_t error = 0; // the name or the data length did not fit the message

    bool operator==(const UlfRequestT&) const = default;
};

struct RtkRequestT {
    uint8_t binary = 0;
    uint8_t linkKind = 0;
    uint8_t format = 0;
    uint8_t port = 0;
    int16_t stationId = 0;
    char pointId[POINT_ID_SIZE] = {};
    uint8_t referenceId1 = 0;
    uint8_t referenceId2 = 0;
    uint8_t optionFlag = 0;
    uint8_t rtcmInput = 0;
    uint8_t rtcmVariant = 0;
    double referencePosition[3] = {}; // latitude, longitude, height
    uint8_t accuracyClass = 0;
    uint8_t inputByte = 0; // link kind 1: precedes the rate codes
    uint8_t rates[4] = {};
    uint8_t options[2] = {};
    uint8_t rtcm3Option = 0;

    bool operator==(const RtkRequestT&) const = default;
};

// The rate and option bytes of a real-time link that follow its fixed part,
// by format code: RTK_RATE1..4 the rate codes, RTK_OPTION1 and 2 the
// options, RTK_RTCM3 the RTCM 3 option, RTK_ZERO a byte always 0.
enum RtkByteT : uint8_t { RTK_ZERO, RTK_RATE1, RTK_RATE2, RTK_RATE3, RTK_RATE4, RTK_OPTION1, RTK_OPTION2, RTK_RTCM3 };
struct RtkFormatT {
    uint8_t count;
    RtkByteT bytes[8];
};
inline constexpr RtkFormatT RTK_FORMATS[16] = {
    {7, {RTK_ZERO, RTK_ZERO, RTK_ZERO, RTK_RATE1, RTK_RATE2, RTK_RATE3, RTK_ZERO}},                        // 0
    {0, {}},                                                                                                // 1
    {0, {}},                                                                                                // 2
    {4, {RTK_RATE1, RTK_RATE2, RTK_RATE3, RTK_OPTION1}},                                                    // 3
    {5, {RTK_RATE1, RTK_RATE2, RTK_RATE3, RTK_OPTION1, RTK_RATE4}},                                         // 4
    {5, {RTK_RATE1, RTK_RATE2, RTK_OPTION2, RTK_RATE3, RTK_OPTION1}},                                       // 5
    {6, {RTK_RATE1, RTK_RATE2, RTK_OPTION2, RTK_RATE3, RTK_OPTION1, RTK_RATE4}},                            // 6
    {5, {RTK_ZERO, RTK_RATE1, RTK_ZERO, RTK_RATE2, RTK_ZERO}},                                              // 7
    {5, {RTK_ZERO, RTK_RATE1, RTK_ZERO, RTK_RATE2, RTK_ZERO}},                                              // 8
    {4, {RTK_ZERO, RTK_RATE1, RTK_RATE2, RTK_RATE3}},                                                       // 9
    {8, {RTK_ZERO, RTK_RATE1, RTK_ZERO, RTK_RATE2, RTK_ZERO, RTK_RATE3, RTK_RATE4, RTK_OPTION1}},           // 10
    {8, {RTK_ZERO, RTK_RATE1, RTK_ZERO, RTK_RATE2, RTK_ZERO, RTK_RATE3, RTK_RATE4, RTK_OPTION1}},           // 11
    {2, {RTK_ZERO, RTK_RATE1}},                                                                             // 12
    {4, {RTK_RATE1, RTK_RATE2, RTK_RATE3, RTK_RTCM3}},                                                      // 13
    {0, {}},                                                                                                // 14
    {4, {RTK_RATE1, RTK_RATE2, RTK_RATE3, RTK_RTCM3}},                                                      // 15
};

// The record byte that a format byte stands for; null for RTK_ZERO.
template <class Record> // RtkRequestT, const or not
auto* rtkField(Record& r, RtkByteT which)
{
    switch (which) {
    case RTK_RATE1:
    case RTK_RATE2:
    case RTK_RATE3:
    case RTK_RATE4: return &r.rates[which - RTK_RATE1];
    case RTK_OPTION1:
    case RTK_OPTION2: return &r.options[which - RTK_OPTION1];
    case RTK_RTCM3: return &r.rtcm3Option;
    case RTK_ZERO: break;
    }
    return static_cast<decltype(&r.rtcm3Option)>(nullptr);
}

struct StpRequestT {
    uint8_t binary = 0;
    uint8_t port = 0;
    uint8_t action = 0;

    bool operator==(const StpRequestT&) const = default;
};

struct UsrRequestT {
    uint8_t binary = 0;
    uint8_t number = 0;
    uint8_t rate = 0;
    uint8_t port = 0; // 0: the requesting port
    char definition[USER_DEFINITION_SIZE] = {};
    float factors[3] = {}; // height, angle, unused
    uint8_t framing = 0;

    bool operator==(const UsrRequestT&) const = default;
};

struct JobRequestT {
    uint8_t binary = 0;
    char jobName[NAME_SIZE] = {};
    uint8_t memDevice = 0;
    uint16_t fileCount = 0;
    uint16_t fileNumber = 0;
    uint16_t blockCount = 0;
    uint16_t blockNumber = 0;
    uint8_t fileKind = 0;
    char fileName[PATH_SIZE] = {};
    uint16_t dataLength = 0;

    bool operator==(const JobRequestT&) const = default;
};

struct PurRequestT {
    uint8_t binary = 0;
    uint8_t rate = 0;

    bool operator==(const PurRequestT&) const = default;
};

struct CnfRequestT {
    uint8_t binary = 0;
    char name[9] = {};

    bool operator==(const CnfRequestT&) const = default;
};

struct DsoRequestT {
    uint8_t binary = 0;
    uint8_t kind = 0;
    char name[21] = {};

    bool operator==(const DsoRequestT&) const = default;
};

struct OpcRequestT {
    uint8_t binary = 0;
    uint8_t flags = 0;
    uint8_t mode = 0;
    uint8_t outputOption = 0;

    bool operator==(const OpcRequestT&) const = default;
};

struct RcmRequestT {
    uint8_t binary = 0;
    uint8_t mode = 0;

    bool operator==(const RcmRequestT&) const = default;
};

struct RbfRequestT {
    uint8_t binary = 0;
    uint8_t id = 0;
    uint8_t kind = 0;
    uint8_t state = 0;
    uint8_t rate = 0;
    uint32_t span = 0; // seconds
    uint8_t sizeCode = 0;
    uint8_t count = 0;
    uint8_t format = 0;

    bool operator==(const RbfRequestT&) const = default;
};

struct RbcRequestT {
    uint8_t binary = 0;
    uint8_t id = 0;
    uint8_t action = 0;

    bool operator==(const RbcRequestT&) const = default;
};

struct CtlRequestT {
    uint8_t binary = 0;
    uint32_t flags = 0;
    uint8_t reserved[2] = {};
    uint8_t meteoOn = 0;
    uint8_t meteoPort = 0;
    uint8_t meteoDevice = 0;
    uint8_t tiltOn = 0;
    uint8_t tiltPort = 0;
    uint8_t tiltDevice = 0;
    uint8_t asciiOn = 0;
    uint8_t asciiParameter = 0;
    uint8_t rtmeOption = 0;

    bool operator==(const CtlRequestT&) const = default;
};

struct CfgRequestT {
    uint8_t binary = 0;
    uint32_t flags = 0;
    uint8_t meteoRate = 0;
    uint8_t meteoFlag = 0;
    uint8_t tiltRate = 0;
    uint8_t tiltFlag = 0;
    uint8_t reserved = 0;
    uint8_t satelliteOption = 0;
    uint8_t asciiMode = 0;
    uint8_t asciiValue = 0; // only after ASCII mode 3

    bool operator==(const CfgRequestT&) const = default;
};

struct DpmRequestT {
    uint8_t binary = 0;
    uint8_t deviceClass = 0;
    char deviceName[NAME_SIZE] = {};
    uint8_t port = 0;

    bool operator==(const DpmRequestT&) const = default;
};

struct DcfRequestT {
    uint8_t binary = 0;
    uint8_t action = 0; // 0 create, 1 change, 2 remove, 3 factory devices
    char deviceName[NAME_SIZE] = {};
    uint8_t deviceClass = 0;
    uint8_t baudCode = 0;
    uint8_t parity = 0;
    uint8_t dataBits = 0;
    uint8_t stopBits = 0;
    uint8_t handshake = 0;
    uint16_t linkValues[2] = {}; // only with handshake 5
    uint8_t removeOption = 0;    // action 2
    uint8_t model = 0;
    uint8_t gatewayKind = 0; // class 11: which gateway value follows
    uint8_t gatewayProfile = 0;
    float gatewayFrequency = 0;
    char gatewayPhone[21] = {};
    uint16_t gatewayStation = 0;
    double modelValue = 0; // class 7
    char pin[9] = {};
    char puk[9] = {};
    char init1[67] = {};
    char init2[45] = {};
    char dial[23] = {};
    char hangUp[23] = {};
    char escape[23] = {};

    bool operator==(const DcfRequestT&) const = default;
};

struct DctRequestT {
    uint8_t binary = 0;
    uint8_t stationIndex = 0;
    char deviceName[NAME_SIZE] = {};
    uint8_t deviceClass = 0;
    uint16_t channel = 0; // radio
    char stationPhone[POINT_ID_SIZE] = {};
    uint8_t dialMode = 0;         // phone
    uint8_t positionGiven = 0;    // phone
    uint8_t coordinateKind = 0;   // phone
    uint8_t coordinateFlags = 0;  // phone
    double coordinates[5] = {};   // phone
    uint8_t speedCode = 0;        // phone
    uint8_t connectionElement = 0; // phone
    uint8_t connect = 0;          // 1 connect, else hang up

    bool operator==(const DctRequestT&) const = default;
};

struct GdbRequestT {
    uint8_t binary = 0;
    uint8_t kind = 0;
    uint8_t action = 0;
    uint8_t memDevice = 0;
    char name[NAME_SIZE] = {};
    char text1[61] = {};
    char text2[61] = {};

    bool operator==(const GdbRequestT&) const = default;
};

struct PprRequestT {
    uint8_t binary = 0;
    uint8_t set = 0;
    char pointId[POINT_ID_SIZE] = {};
    uint8_t coordinateKind = 0; // 0 geodetic, 1 cartesian
    uint8_t accuracyClass = 0;
    double geodetic[3] = {};
    double cartesian[3] = {};

    bool operator==(const PprRequestT&) const = default;
};

struct SccRequestT {
    uint8_t binary = 0;
    uint8_t action = 0;
    char newName[POINT_ID_SIZE] = {};
    char creator[NAME_SIZE] = {};
    char description[NAME_SIZE] = {};

    bool operator==(const SccRequestT&) const = default;
};

struct CmdRequestT {
    uint8_t binary = 0;
    uint8_t reserved = 0;
    uint8_t splitOn = 0;
    uint8_t deletionOn = 0;
    uint8_t splitInterval = 0;
    uint8_t splitOption = 0;
    uint8_t deletionAge = 0;
    uint8_t options[2] = {};

    bool operator==(const CmdRequestT&) const = default;
};

struct LodRequestT {
    uint8_t binary = 0;
    uint8_t memDevice = 0;
    uint8_t loadKind = 0;
    char fileName[21] = {};

    bool operator==(const LodRequestT&) const = default;
};

struct MsgLogRequestT {
    uint8_t binary = 0;
    uint8_t keep = 0; // 0: empty the message log

    bool operator==(const MsgLogRequestT&) const = default;
};

} // namespace OWI
