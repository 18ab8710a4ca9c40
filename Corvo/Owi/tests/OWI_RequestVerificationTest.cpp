// The request checks as a table: one request each, the receiver it is
// checked on, and the result its check gives.
#include "Bss/Bss_Hal/BSS_HAL_MemDeviceController.h"
#include "Owi/OWI_RequestVerification.h"
#include "Owi/tests/OwiTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

using namespace OWI;

namespace {

// Describes the receiver a row is checked on. The Checks test turns it into the constructor
// arguments of RequestVerificationC. The constants below fill it by position, so inserting or
// reordering a field silently changes what they mean. Each field needs its default value: without
// them, the const PLAIN, which has no initializer, would not compile.
struct ReceiverT {
    // Passed on as a separate argument, not as part of ReceiverPropertiesT. Every row that sets it
    // expects 5, even where a field is out of range as well: LOG with rate1 = 99 gives 5, not 2.
    bool restricted = false;
    // Decides whether the higher port numbers are accepted. PRT on port 5 gives 2 without it and 0
    // with it, and so does a message whose port mask is 32, which is bit 5.
    bool extraPorts = false;
    // Input and output are separate because a receiver may have just one of them, as ROVER_ONLY
    // does.
    bool realTimeIn = true;
    bool realTimeOut = true;
    // When false, the verification gets a null controller pointer, and a request that needs a
    // device then expects 10.
    bool memDevices = true;
};

const ReceiverT PLAIN;
// Just the first field is given; the others keep their defaults, so this differs from PLAIN in the
// restriction alone.
const ReceiverT RESTRICTED{true};
const ReceiverT EXTRA_PORTS{false, true};
// Both directions are off, but memDevices is not listed and stays true. An RTK request expects 3
// here, while a switch-off (linkKind 2) still expects 0.
const ReceiverT NO_REAL_TIME{false, false, false, false};
// Input stays on and output is off. An RTK output request expects 2 here, not the 3 of a receiver
// with neither direction.
const ReceiverT ROVER_ONLY{false, false, true, false};
const ReceiverT NO_DEVICES{false, false, true, true, false};

// One line of the table. The rows do not depend on each other, so they can be added, removed or
// reordered freely.
struct RowT {
    const char* name;
    ReceiverT receiver;
    // A std::function, so that the closures from check(), those from messageCheck() and the
    // lambdas written out in the NMEA and user-defined rows all fit in one table. It runs only
    // when the test loop calls it, so it must own everything it uses.
    std::function<unsigned char(const RequestVerificationC&)> check;
    // The rows give results as plain numbers, which pins the numeric values themselves:
    // renumbering a result code makes rows fail.
    unsigned expected;
};

// Makes a row's check from a member function of RequestVerificationC and a lambda that fills in
// the request. Record is deduced from the signature of op alone, so the lambda has to take that
// same record type by reference. It does not fit procMessageRequest rows, whose record comes ready
// from a builder.
template <class Record, class Fill>
std::function<unsigned char(const RequestVerificationC&)> check(unsigned char (RequestVerificationC::*op)(const Record&)
                                                                     const,
                                                                 Fill fill)
{
    // Captures by value, because op and fill are parameters that are gone by the time the test
    // loop calls the closure.
    return [op, fill](const RequestVerificationC& v) {
        // A new record for each call, so nothing carries over between rows. The fill lambdas set
        // just the fields their row is about, so the rows also rely on the values a
        // default-constructed record starts with.
        Record q;
        fill(q);
        return (v.*op)(q);
    };
}

using V = RequestVerificationC;

// The checks read the same record in either form.
TEST::MsgRequestBuilderC message(unsigned char msgClass, unsigned char subClass = 0)
{
    // Returns the builder rather than the finished request, so that a row can go on chaining, as
    // in message(4).rate(42). Rows that use a text code pass class 0 and add the code with code().
    return TEST::MsgRequestBuilderC(msgClass, subClass).binary();
}

// The counterpart of check() for message requests: the request is complete before the closure is
// made, so there is no fill step.
std::function<unsigned char(const RequestVerificationC&)> messageCheck(const MsgRequestT& q)
{
    // Copies the request into the closure. The argument is built from a temporary that dies when
    // the table has been built, so a captured reference would dangle in the test loop.
    return [q](const RequestVerificationC& v) { return v.procMessageRequest(q); };
}

// A quoted format of twelve conversions, followed by twelve names in the same order; the ninth,
// %f, belongs to UTC_sec and the tenth, %d, to Sats_vis. The rows copy it with strcpy, so it has
// to fit into the definition field with its terminating zero. The check compares the text closely
// enough that one changed character gives 2.
constexpr char DEFINITION[] =
    "\"%f,%f,%f,%d,%d,%d,%d,%d,%f,%d,%f,%f\",Pos_Lat_rad,Pos_Lon_rad,Pos_Height,UTC_year,UTC_month,UTC_day,"
    "UTC_hour,UTC_min,UTC_sec,Sats_vis,GDOP,PDOP";

std::vector<RowT> rows()
{
    // Many rows come in pairs around a limit or a condition. Message rate 41 gives 0 and rate 42
    // gives 2. INI with flags 6 has bit 0 clear, so day 99 passes, while flags 1 makes day 32
    // count and gives 2. Other rows fix the order of the checks: without devices, DEL on device 3
    // gives 2 but on device 1 gives 10. The rule on file kind and device appears both in DEL and
    // in the message file list, so changing it affects both groups.
    return {
        // Receiver settings.
        {"INI without time ignores its date", PLAIN, check(&V::procINI, [](IniRequestT& q) { q.flags = 6; q.day = 99; }), 0},
        {"INI with a 32nd day", PLAIN, check(&V::procINI, [](IniRequestT& q) { q.flags = 1; q.day = 32; q.month = 1; }), 2},
        {"INI with flag 8", PLAIN, check(&V::procINI, [](IniRequestT& q) { q.flags = 8; }), 2},
        {"CUT with a tracking byte of mode 3", PLAIN,
         check(&V::procCUT, [](CutRequestT& q) { q.flags = 2; std::memset(q.trackingBlock, 1, 32); q.trackingBlock[31] = 3; }), 2},
        {"CUT tracking byte 255", PLAIN, check(&V::procCUT, [](CutRequestT& q) { q.flags = 8; q.trackingByte = 255; }), 0},
        {"CUT mode 3", PLAIN, check(&V::procCUT, [](CutRequestT& q) { q.flags = 0x20; q.mode = 3; }), 2},
        {"class 136 without selector", PLAIN, check(&V::procClass136, [](Class136RequestT&) {}), 2},
        {"AHT of 999.5 m", PLAIN, check(&V::procAHT, [](AhtRequestT& q) { q.height = 999.5F; }), 2},
        {"AHT of -999 m", PLAIN, check(&V::procAHT, [](AhtRequestT& q) { q.height = -999.0F; }), 0},
        {"PRT port 5 without extra ports", PLAIN,
         check(&V::procPRT, [](PrtRequestT& q) { q.port = 5; q.dataBits = 8; q.stopBits = 1; }), 2},
        {"PRT port 5 with extra ports", EXTRA_PORTS,
         check(&V::procPRT, [](PrtRequestT& q) { q.port = 5; q.dataBits = 8; q.stopBits = 1; }), 0},
        {"PRT with handshake 1", PLAIN,
         check(&V::procPRT, [](PrtRequestT& q) { q.dataBits = 8; q.stopBits = 1; q.handshake = 1; }), 2},
        {"PWR mode 3 delay 61", PLAIN, check(&V::procPWR, [](PwrRequestT& q) { q.mode = 3; q.delay = 61; }), 2},
        {"PWR mode 4 delay 61", PLAIN, check(&V::procPWR, [](PwrRequestT& q) { q.mode = 4; q.delay = 61; }), 0},
        {"PWR mode 6", PLAIN, check(&V::procPWR, [](PwrRequestT& q) { q.mode = 6; }), 2},
        {"LOG restricted before ranges", RESTRICTED, check(&V::procLOG, [](LogRequestT& q) { q.rate1 = 99; }), 5},
        {"LOG rate 150", PLAIN, check(&V::procLOG, [](LogRequestT& q) { q.rate1 = 150; }), 0},
        {"LOG device 2", PLAIN, check(&V::procLOG, [](LogRequestT& q) { q.memDevice = 2; }), 2},
        {"LOG without devices", NO_DEVICES, check(&V::procLOG, [](LogRequestT&) {}), 10},
        {"PUR rate 16", PLAIN, check(&V::procPUR, [](PurRequestT& q) { q.rate = 16; }), 2},
        {"OPC mode 3 ignored without bit 0", PLAIN, check(&V::procOPC, [](OpcRequestT& q) { q.flags = 2; q.mode = 3; }), 0},
        {"RCM mode 2", PLAIN, check(&V::procRCM, [](RcmRequestT& q) { q.mode = 2; }), 2},
        {"RBF neither kind", PLAIN, check(&V::procRBF, [](RbfRequestT& q) { q.kind = 4; }), 2},
        {"RBF timed", PLAIN,
         check(&V::procRBF, [](RbfRequestT& q) { q.kind = 1; q.state = 1; q.rate = 4; q.format = 2; }), 0},
        {"RBF sized with count 60", PLAIN,
         check(&V::procRBF, [](RbfRequestT& q) { q.kind = 2; q.rate = 4; q.sizeCode = 1; q.count = 60; q.format = 1; }), 2},
        {"RBC clear", PLAIN, check(&V::procRBC, [](RbcRequestT& q) { q.id = 9; q.action = 100; }), 0},
        {"RBC ring buffer 10", PLAIN, check(&V::procRBC, [](RbcRequestT& q) { q.id = 10; }), 2},
        {"CTL bit 0", PLAIN, check(&V::procCTL, [](CtlRequestT& q) { q.flags = 1; }), 2},
        {"CTL meteo on port 4", PLAIN,
         check(&V::procCTL, [](CtlRequestT& q) { q.flags = 2; q.meteoOn = 1; q.meteoPort = 4; }), 2},
        {"CTL meteo off, any port", PLAIN, check(&V::procCTL, [](CtlRequestT& q) { q.flags = 2; q.meteoPort = 9; }), 0},
        {"CFG meteo rate 27", PLAIN, check(&V::procCFG, [](CfgRequestT& q) { q.flags = 2; q.meteoRate = 27; }), 2},
        {"CMD split interval 11", PLAIN,
         check(&V::procCMD, [](CmdRequestT& q) { q.splitOn = 1; q.splitInterval = 11; }), 2},
        // Survey, file and device requests.
        {"POB restricted", RESTRICTED, check(&V::procPOB, [](PobRequestT&) {}), 5},
        {"POQ", PLAIN, check(&V::procPOQ, [](PoqRequestT&) {}), 0},
        {"CNF restricted", RESTRICTED, check(&V::procCNF, [](CnfRequestT&) {}), 5},
        {"POE with a marked point id", PLAIN, check(&V::procPOE, [](PoeRequestT& q) { q.flag = INVALID_FIELD; }), 2},
        {"DEL kind 116 on device 1", PLAIN,
         check(&V::procDEL, [](DelRequestT& q) { q.memDevice = 1; q.fileKind = 116; std::strcpy(q.fileName, "F"); }), 2},
        {"DEL kind 100 on device 2", PLAIN,
         check(&V::procDEL, [](DelRequestT& q) { q.memDevice = 2; q.fileKind = 100; std::strcpy(q.fileName, "F"); }), 0},
        {"DEL device 3 before availability", NO_DEVICES,
         check(&V::procDEL, [](DelRequestT& q) { q.memDevice = 3; }), 2},
        {"DEL without devices", NO_DEVICES, check(&V::procDEL, [](DelRequestT& q) { q.memDevice = 1; }), 10},
        {"FMT device 4", PLAIN, check(&V::procFMT, [](FmtRequestT& q) { q.memDevice = 4; }), 2},
        {"TRF copies on the card", PLAIN,
         check(&V::procTRF, [](TrfRequestT& q) {
             // The two device numbers differ; the next row names device 1 as both source and
             // target and expects 2.
             q.sourceDevice = 0; q.targetDevice = 1; q.fileKind = 100;
             std::strcpy(q.fileName, "A"); std::strcpy(q.targetName, "B");
         }), 0},
        {"TRF onto its own device", PLAIN,
         check(&V::procTRF, [](TrfRequestT& q) { q.sourceDevice = 1; q.targetDevice = 1; q.fileKind = 100; }), 2},
        {"ULF marked by the decoder", PLAIN,
         check(&V::procULF, [](UlfRequestT& q) { q.error = 1; q.memDevice = 1; q.fileKind = 100; q.totalBlocks = 1; q.dataLength = 1; }), 2},
        {"ULF block 2 of 1", PLAIN,
         check(&V::procULF, [](UlfRequestT& q) { q.memDevice = 1; q.fileKind = 100; q.totalBlocks = 1; q.blockNumber = 2; q.dataLength = 1; }), 2},
        {"ULF 1800 bytes", PLAIN,
         check(&V::procULF, [](UlfRequestT& q) { q.memDevice = 1; q.fileKind = 100; q.totalBlocks = 1; q.blockNumber = 1; q.dataLength = 1800; }), 0},
        {"ULF 1801 bytes", PLAIN,
         check(&V::procULF, [](UlfRequestT& q) { q.memDevice = 1; q.fileKind = 100; q.totalBlocks = 1; q.dataLength = 1801; }), 2},
        {"JOB device 9 is not there", PLAIN,
         check(&V::procJOB, [](JobRequestT& q) { std::strcpy(q.jobName, "J"); std::strcpy(q.fileName, "F"); q.memDevice = 9; }), 10},
        {"JOB file kind 107", PLAIN,
         check(&V::procJOB, [](JobRequestT& q) {
             std::strcpy(q.jobName, "J"); std::strcpy(q.fileName, "F");
             // Counts and length are filled in so that file kind 107 is what the row tests.
             q.fileCount = q.blockCount = 1; q.dataLength = 5; q.fileKind = 107;
         }), 2},
        {"STP port 6 without extra ports", PLAIN, check(&V::procSTP, [](StpRequestT& q) { q.port = 6; }), 2},
        {"DSO kind 4 needs no name", RESTRICTED, check(&V::procDSO, [](DsoRequestT& q) { q.kind = 4; }), 5},
        {"DSO kind 1 without name", PLAIN, check(&V::procDSO, [](DsoRequestT& q) { q.kind = 1; }), 2},
        {"DPM port 5", PLAIN, check(&V::procDPM, [](DpmRequestT& q) { std::strcpy(q.deviceName, "D"); q.port = 5; }), 2},
        {"DCF factory devices", PLAIN, check(&V::procDCF, [](DcfRequestT& q) { q.action = 3; }), 0},
        {"DCF marked by the decoder", PLAIN, check(&V::procDCF, [](DcfRequestT& q) { q.action = INVALID_FIELD; }), 2},
        {"DCF phone model 7", PLAIN,
         check(&V::procDCF, [](DcfRequestT& q) {
             // Model 7 is tried together with device class 2, the class the phone rows of DCT use
             // too.
             std::strcpy(q.deviceName, "P"); q.deviceClass = 2; q.dataBits = 8; q.stopBits = 1; q.model = 7;
         }), 2},
        {"DCF gateway value kind 4", PLAIN,
         check(&V::procDCF, [](DcfRequestT& q) {
             std::strcpy(q.deviceName, "G"); q.deviceClass = 11; q.dataBits = 8; q.stopBits = 1; q.gatewayKind = 4;
         }), 2},
        {"DCT phone with coordinates", PLAIN,
         check(&V::procDCT, [](DctRequestT& q) {
             q.stationIndex = 1; std::strcpy(q.deviceName, "P"); q.deviceClass = 2; std::strcpy(q.stationPhone, "1");
             // Sets a speed code, which the next phone row leaves out.
             q.positionGiven = 1; q.coordinateFlags = 3; q.speedCode = 9;
         }), 0},
        {"DCT phone speed code 0", PLAIN,
         check(&V::procDCT, [](DctRequestT& q) {
             q.stationIndex = 1; std::strcpy(q.deviceName, "P"); q.deviceClass = 2; std::strcpy(q.stationPhone, "1");
             // speedCode is not set, so this row depends on DctRequestT starting it at 0, the
             // value in the row's name.
             q.positionGiven = 1;
         }), 2},
        {"DCT device class 5", PLAIN,
         check(&V::procDCT, [](DctRequestT& q) { q.stationIndex = 1; std::strcpy(q.deviceName, "P"); q.deviceClass = 5; }), 2},
        {"GDB delete without name", PLAIN,
         check(&V::procGDB, [](GdbRequestT& q) { q.kind = 100; q.action = 2; }), 2},
        {"PPR cartesian class 3", PLAIN,
         check(&V::procPPR, [](PprRequestT& q) { q.set = 1; q.coordinateKind = 1; q.accuracyClass = 3; }), 0},
        {"SCC without name", PLAIN, check(&V::procSCC, [](SccRequestT& q) { q.action = 1; }), 2},
        {"LOD device 2", PLAIN, check(&V::procLOD, [](LodRequestT& q) { q.memDevice = 2; q.loadKind = 1; }), 2},
        {"LOD firmware", PLAIN,
         check(&V::procLOD, [](LodRequestT& q) { q.memDevice = 1; q.loadKind = 1; std::strcpy(q.fileName, "fw"); }), 0},
        // Real-time links.
        {"RTK switch-off needs nothing else", NO_REAL_TIME, check(&V::procRTK, [](RtkRequestT& q) { q.linkKind = 2; }), 0},
        {"RTK switch-off restricted", RESTRICTED, check(&V::procRTK, [](RtkRequestT& q) { q.linkKind = 12; }), 5},
        {"RTK without real-time support", NO_REAL_TIME, check(&V::procRTK, [](RtkRequestT&) {}), 3},
        {"RTK restricted", RESTRICTED, check(&V::procRTK, [](RtkRequestT&) {}), 5},
        {"RTK output of format 5", PLAIN,
         check(&V::procRTK, [](RtkRequestT& q) { q.format = 5; q.rtcmVariant = 1; q.rtcmInput = 6; q.port = 1; q.rates[0] = 4; q.options[1] = 12; }), 0},
        {"RTK format 5 option 13", PLAIN,
         check(&V::procRTK, [](RtkRequestT& q) { q.format = 5; q.rtcmVariant = 1; q.rtcmInput = 6; q.options[1] = 13; }), 2},
        {"RTK input flag 8 on an output", PLAIN,
         check(&V::procRTK, [](RtkRequestT& q) { q.format = 5; q.rtcmVariant = 1; q.rtcmInput = 8; }), 2},
        {"RTK on port 4", PLAIN, check(&V::procRTK, [](RtkRequestT& q) { q.port = 4; }), 2},
        {"RTK station 32 in format 0", PLAIN, check(&V::procRTK, [](RtkRequestT& q) { q.stationId = 32; }), 2},
        {"RTK input from any station", PLAIN,
         check(&V::procRTK, [](RtkRequestT& q) { q.linkKind = 1; q.stationId = -1; q.inputByte = 1; }), 0},
        {"RTK output on a rover", ROVER_ONLY, check(&V::procRTK, [](RtkRequestT&) {}), 2},
        // Requests that the port routing carries out.
        {"message restricted", RESTRICTED, messageCheck(message(4).rate(4)), 5},
        {"message rate 42", PLAIN, messageCheck(message(4).rate(42)), 2},
        {"message rate 41", PLAIN, messageCheck(message(4).rate(41)), 0},
        {"message mask 32 without extra ports", PLAIN, messageCheck(message(4).rate(4).ports(32)), 2},
        {"message mask 32 with extra ports", EXTRA_PORTS, messageCheck(message(4).rate(4).ports(32)), 0},
        {"message items that did not fit", PLAIN, messageCheck(message(13).rate(RATE_NOT_DECODED)), 2},
        {"message RTD every second", PLAIN, messageCheck(message(0).code("RTD").rate(4)), 2},
        {"message unknown code", PLAIN, messageCheck(message(0).code("XYZ").rate(200)), 3},
        {"message MSG without parameter", PLAIN, messageCheck(message(0).code("MSG").rate(200)), 2},
        {"message satellite data of 32", PLAIN, messageCheck(message(136).rate(4).u8(32)), 2},
        {"message ring-buffer list of 255", PLAIN, messageCheck(message(250, 163).rate(200).u8(255)), 0},
        {"message ring-buffer list of 0", PLAIN, messageCheck(message(250, 163).rate(200).u8(0)), 2},
        {"message position once only", PLAIN, messageCheck(message(250, 5).rate(4)), 2},
        {"message file list of kind 116 on device 1", PLAIN, messageCheck(message(250, 3).rate(200).u8(1).u8(116).u8(0)), 2},
        {"message file list of kind 100 on device 2", PLAIN, messageCheck(message(250, 3).rate(200).u8(2).u8(100).u8(0)), 0},
        {"message information on a missing device", NO_DEVICES, messageCheck(message(250, 9).rate(200).u8(1).u8(0)), 10},
        {"message real-time configuration on a plain receiver", NO_REAL_TIME, messageCheck(message(250, 147).rate(200)), 3},
        {"message device list port 7 without extra ports", PLAIN, messageCheck(message(250, 171).rate(200).u8(100).u8(7).u8(0)), 2},
        {"message device list port 7 with extra ports", EXTRA_PORTS, messageCheck(message(250, 171).rate(200).u8(100).u8(7).u8(0)), 0},
        {"message database, named, three items", PLAIN, messageCheck(message(250, 174).rate(200).u8(100).u8(1).u8(0)), 2},
        {"message subclass 200", PLAIN, messageCheck(message(250, 200).rate(200)), 3},
        {"message class 99", PLAIN, messageCheck(message(99).rate(200)), 3},
        {"NMEA sentence 7", PLAIN,
         [](const V& v) { return v.procNmeaOutputRequest(TEST::nmeaRequest("", 7, 4)); }, 2},
        {"NMEA restricted", RESTRICTED,
         [](const V& v) { return v.procNmeaOutputRequest(TEST::nmeaRequest("", 1, 4)); }, 5},
        {"user-defined restricted", RESTRICTED,
         [](const V& v) { UsrRequestT q; q.number = 1; q.rate = 4; std::strcpy(q.definition, DEFINITION); return v.procUserDefinedRequest(q); }, 5},
        {"NMEA sentence 1", PLAIN,
         [](const V& v) { return v.procNmeaOutputRequest(TEST::nmeaRequest("", 1, 4)); }, 0},
        {"user-defined, the one definition", PLAIN,
         [](const V& v) { UsrRequestT q; q.number = 1; q.rate = 4; std::strcpy(q.definition, DEFINITION); return v.procUserDefinedRequest(q); }, 0},
        {"user-defined, one character off", PLAIN,
         [](const V& v) {
             // The text starts with a quote, then %f and a comma, so index 5 is the f of the
             // second conversion: "%f,%f becomes "%f,%g. The length stays the same, so the row
             // shows that the content is compared.
             UsrRequestT q; q.number = 1; q.rate = 4; std::strcpy(q.definition, DEFINITION); q.definition[5] = 'g';
             return v.procUserDefinedRequest(q);
         }, 2},
        {"user-defined, marked by the decoder", PLAIN,
         [](const V& v) { UsrRequestT q; q.number = INVALID_FIELD; std::strcpy(q.definition, DEFINITION); return v.procUserDefinedRequest(q); }, 2},
    };
}

} // namespace

// Builds a verification for each row's receiver and runs the row's check on it.
TEST(RequestVerificationTest, Checks)
{
    // Declared outside the loop because the verifications get a pointer to it. All rows with
    // devices share this one controller.
    BSS::HAL::MemDeviceControllerC memDevices;
    for (const RowT& row : rows()) {
        // Filled by position, in an order that differs from ReceiverT, where restricted comes
        // first. All the values are bool, so a swap would compile without an error.
        const ReceiverPropertiesT receiver{row.receiver.extraPorts, row.receiver.realTimeIn, row.receiver.realTimeOut};
        const RequestVerificationC verification(row.receiver.memDevices ? &memDevices : nullptr, receiver,
                                                row.receiver.restricted);
        // EXPECT rather than ASSERT, so one failing row does not hide the rows after it; the name
        // tells which row failed.
        EXPECT_EQ(row.check(verification), row.expected) << row.name;
    }
}

TEST(RequestVerificationTest, RateCodes)
{
    // The counter is wider than the rate code on purpose: an unsigned char would wrap from 255 to
    // 0 and the loop would never end.
    for (unsigned rate = 0; rate < 256; ++rate) {
        // 48 codes are valid: 0 to 41 and six single values. The list is written out here
        // independently of isValidRate, so a new rate code has to be added in both places.
        const bool valid = rate <= 41 || rate == 150 || rate == 200 || rate == 201 || rate == 251 || rate == 252 ||
                           rate == 255;
        // Prints the unsigned counter, since an unsigned char would appear in the failure text as
        // a character.
        EXPECT_EQ(RequestVerificationC::isValidRate(static_cast<unsigned char>(rate)), valid) << rate;
    }
}
