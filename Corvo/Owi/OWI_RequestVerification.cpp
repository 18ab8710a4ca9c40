/*
 * Decides whether a decoded request may be carried out and answers with a single result code,
 * changing nothing. There is one check per request record, and forwarded message requests go
 * through procMessageRequest, which passes class 250 on to checkMessageClass250. The checks share
 * three pieces of state set at construction: the memory device controller, the receiver's
 * properties and the restriction flag. Within a check the first failing test gives the answer, so
 * the order of tests decides which code the sender sees. Field tests rely on the request layouts:
 * a field is tested only where a layout reads it, and several marks set by markInvalid() are
 * caught as values out of range.
 */
#include "Owi/OWI_RequestVerification.h"

#include "Bss/Bss_Hal/BSS_HAL_MemDeviceController.h"
#include "Owi/OWI_RequestCatalogue.h"

#include <cstring>
#include <initializer_list>
#include <optional>

namespace OWI {

namespace {

// The five possible answers. OUT covers any field that fails its test, UNSUPPORTED an unknown
// message or a missing real-time capability, and NO_DEVICE a memory device that isAvailable()
// denies.
constexpr unsigned char OK = RESULT_DONE;
constexpr unsigned char OUT = RESULT_OUT_OF_RANGE;
constexpr unsigned char UNSUPPORTED = RESULT_UNKNOWN;
constexpr unsigned char RESTRICTED = RESULT_REFUSED;
constexpr unsigned char NO_DEVICE = RESULT_DEVICE_FAILED;

constexpr unsigned char verdict(bool ok)
{
    return ok ? OK : OUT;
}

// Both ends belong to the range, so in(q.port, 1, 4) admits 1 and 4; equal ends ask for one exact
// value.
constexpr bool in(unsigned value, unsigned low, unsigned high)
{
    return value >= low && value <= high;
}

bool oneOf(unsigned value, std::initializer_list<unsigned> values)
{
    for (unsigned v : values) {
        if (v == value) {
            return true;
        }
    }
    return false;
}

// Looks at the first character only, so a text of blanks counts as filled.
bool filled(const char* text)
{
    return text[0] != 0;
}

// Periodic rate codes of ring buffers and the position rate: 1..15, 150.
bool isShortRate(unsigned char rate)
{
    return in(rate, 1, 15) || rate == RATE_50MS;
}

// The only definition of a user-defined message that the receiver knows.
constexpr char USER_DEFINITION[] =
    "\"%f,%f,%f,%d,%d,%d,%d,%d,%f,%d,%f,%f\",Pos_Lat_rad,Pos_Lon_rad,Pos_Height,UTC_year,UTC_month,UTC_day,"
    "UTC_hour,UTC_min,UTC_sec,Sats_vis,GDOP,PDOP";
// Pins the length without the terminator, so an edit that adds or drops a character stops the
// build instead of silently refusing every definition.
static_assert(sizeof(USER_DEFINITION) - 1 == 143);

// --- parameters of message requests ---------------------------------------

bool byteParamInRange(const MsgRequestT& q, unsigned i, unsigned low, unsigned high)
{
    const RequestParamT* p = q.param(i);
    return p != nullptr && p->type == PARAM_U8 && in(p->value.u8, low, high);
}

bool wordParam(const MsgRequestT& q, unsigned i, unsigned low, unsigned high)
{
    const RequestParamT* p = q.param(i);
    // The type must match as well as the value: a 5 sent as PARAM_U8 fails here even when 5 is in
    // range. The null test comes first because a request may carry fewer parameters than the check
    // asks for.
    return p != nullptr && p->type == PARAM_U16 && in(p->value.u16, low, high);
}

// A 32-bit parameter with no bit outside `allowed`.
bool bitsParam(const MsgRequestT& q, unsigned i, uint32_t allowed)
{
    const RequestParamT* p = q.param(i);
    // With 0x66 allowed, 0x22 passes because both its bits are in the mask, while 0x08 leaves a
    // bit over and is refused. Zero passes.
    return p != nullptr && p->type == PARAM_U32 && (p->value.u32 & ~allowed) == 0;
}

bool textParam(const MsgRequestT& q, unsigned i)
{
    const RequestParamT* p = q.param(i);
    return p != nullptr && p->type == PARAM_TEXT && filled(p->value.text);
}

// The value of a numeric parameter of any type; none for text or a missing one.
std::optional<double> numericParam(const MsgRequestT& q, unsigned i)
{
    const RequestParamT* p = q.param(i);
    if (p == nullptr) {
        return std::nullopt;
    }
    const auto& v = p->value;
    switch (p->type) {
    case PARAM_U8: return v.u8;
    case PARAM_I8: return v.i8;
    case PARAM_U16: return v.u16;
    case PARAM_I16: return v.i16;
    case PARAM_U32: return v.u32;
    case PARAM_I32: return v.i32;
    case PARAM_FLOAT: return v.f;
    case PARAM_DOUBLE: return v.d;
    default: return std::nullopt;
    }
}

bool numericBelow(const MsgRequestT& q, unsigned i, double limit)
{
    const auto value = numericParam(q, i);
    // The limit itself is refused: with a limit of 4, 3 passes and 4 does not. A missing parameter
    // or a text has no value and fails too.
    return value && *value < limit;
}

bool count(const MsgRequestT& q, unsigned low, unsigned high)
{
    return in(q.paramCount, low, high);
}

} // namespace

// The controller may be null; isAvailable() then denies every device, and requests that need one
// end in NO_DEVICE.
RequestVerificationC::RequestVerificationC(BSS::HAL::MemDeviceControllerC* memDevices,
                                           const ReceiverPropertiesT& receiver, bool restricted)
    : m_memDevices(memDevices), m_receiver(receiver), m_restricted(restricted)
{
}

bool RequestVerificationC::isValidRate(unsigned char rate)
{
    return rate <= 41 || oneOf(rate, {RATE_50MS, RATE_ONCE, RATE_ON_NEW_DATA, RATE_OFF_251, RATE_OFF_PORT, RATE_OFF_ALL});
}

// Kinds that file requests accept on at least some device. The gaps count: 108, 112, 114 and 117
// are refused although their neighbours pass.
bool RequestVerificationC::isAcceptedFileKind(unsigned char kind)
{
    return oneOf(kind, {54, 61, 113, 115, 116, 200}) || in(kind, 100, 107) || in(kind, 109, 111) ||
           in(kind, 118, 123);
}

// Narrows a file kind to what one device takes; callers combine it with isAcceptedFileKind, and
// both must hold. Kind 105, for example, is accepted in general and on the internal memory, but
// not on the RAM disk, whose ranges stop at 102 and resume at 106. Any other device takes no file.
bool RequestVerificationC::isFileKindForDevice(unsigned char kind, unsigned char device)
{
    switch (device) {
    case BSS::HAL::MEM_INTERNAL:
    case BSS::HAL::MEM_CFCARD: return kind >= 62 && kind != 116;
    case BSS::HAL::MEM_RAMDISK: return in(kind, 62, 102) || in(kind, 106, 108) || oneOf(kind, {113, 114, 123});
    default: return false;
    }
}

bool RequestVerificationC::isAvailable(unsigned char device) const
{
    return m_memDevices != nullptr && m_memDevices->isAvailable(static_cast<BSS::HAL::MemDeviceType>(device));
}

// --- requests of the processor ---------------------------------------------

unsigned char RequestVerificationC::procINI(const IniRequestT& q) const
{
    // Only the three lowest flag bits are admitted, so 7 is the largest value.
    if (q.flags >= 8) {
        return OUT;
    }
    // The date and time count only when bit 0 is set; without it their contents are ignored.
    if (q.flags & 1) {
        return verdict(in(q.day, 1, 31) && in(q.month, 1, 12) && q.hour <= 23 && q.minute <= 59 && q.second <= 59);
    }
    return OK;
}

unsigned char RequestVerificationC::procCUT(const CutRequestT& q) const
{
    if (q.flags & 0x80) {
        return OUT;
    }
    if (q.flags & 0x02) {
        for (uint8_t b : q.trackingBlock) {
            // Each byte packs three fields. The low three bits must be 1, 2, 4 or 7, the next
            // three at most 3, and the top two must not both be set. 0x0A (low 2, middle 1)
            // passes; 0x0B (low 3) is refused.
            if (oneOf(b & 7, {0, 3, 5, 6}) || ((b >> 3) & 7) > 3 || (b & 0xC0) == 0xC0) {
                return OUT;
            }
        }
    }
    if ((q.flags & 0x08) && !(q.trackingByte <= 3 || q.trackingByte == 255)) {
        return OUT;
    }
    if (q.flags & 0x10) {
        for (uint8_t b : q.trackingBlock2) {
            // The same packing with other limits: low bits 0 to 4, middle bits 0 to 3. 0x1C (low
            // 4, middle 3) passes, 0x25 (low 5) does not.
            if ((b & 7) > 4 || ((b >> 3) & 7) > 3) {
                return OUT;
            }
        }
    }
    // Reads as "if bit 0x20 is set, mode must be at most 2". The same form, flag clear or value in
    // range, recurs in the checks below.
    return verdict(!(q.flags & 0x20) || q.mode <= 2);
}

unsigned char RequestVerificationC::procClass136(const Class136RequestT& q) const
{
    // Exactly one of the five lowest bits must be set; a combination such as 3 is refused.
    return verdict(oneOf(q.selector, {1, 2, 4, 8, 16}));
}

unsigned char RequestVerificationC::procAHT(const AhtRequestT& q) const
{
    // Written as two comparisons that must hold, so a height that is not a number fails as well.
    return verdict(q.source == 0 && q.height >= -999.0F && q.height <= 999.0F && q.heightKind <= 1);
}

unsigned char RequestVerificationC::procANT(const AntRequestT& q) const
{
    return verdict(q.target <= 1);
}

unsigned char RequestVerificationC::procPRT(const PrtRequestT& q) const
{
    // Ports count from 0, so the receiver has five of them, or eight with the extra ports.
    const unsigned lastPort = m_receiver.extraPorts ? 7 : 4;
    return verdict(q.port <= lastPort && q.baudCode <= 10 && q.parity <= 2 && in(q.dataBits, 7, 8) &&
                   in(q.stopBits, 1, 2) && (q.handshake == 0 || q.handshake == 2));
}

unsigned char RequestVerificationC::procPWR(const PwrRequestT& q) const
{
    // Mode 5 is admitted only by this branch, since the range below ends at 4.
    if (q.mode == 3 || q.mode == 5) {
        return verdict(q.delay <= 60);
    }
    return verdict(q.mode <= 4);
}

unsigned char RequestVerificationC::procLOG(const LogRequestT& q) const
{
    if (m_restricted) {
        return RESTRICTED;
    }
    // One bad rate refuses the whole request. Codes 0 to 19 and the 50 ms code pass, a narrower
    // set than isValidRate allows.
    for (uint8_t rate : {q.rate1, q.rate2, q.autoRate}) {
        if (!(rate < 20 || rate == RATE_50MS)) {
            return OUT;
        }
    }
    // The range is tested before the controller is asked, so an unknown device number gives OUT,
    // and NO_DEVICE is left for a known device that cannot be used.
    if (q.memDevice > 1) {
        return OUT;
    }
    if (!isAvailable(q.memDevice)) {
        return NO_DEVICE;
    }
    return verdict(q.heightKind <= 1);
}

unsigned char RequestVerificationC::procPOB(const PobRequestT&) const
{
    // The request has no fields, so the restriction alone decides.
    return m_restricted ? RESTRICTED : OK;
}

unsigned char RequestVerificationC::procPOQ(const PoqRequestT&) const
{
    return m_restricted ? RESTRICTED : OK;
}

unsigned char RequestVerificationC::procCNF(const CnfRequestT&) const
{
    return m_restricted ? RESTRICTED : OK;
}

unsigned char RequestVerificationC::procPOE(const PoeRequestT& q) const
{
    if (m_restricted) {
        return RESTRICTED;
    }
    return verdict(q.flag <= 1);
}

unsigned char RequestVerificationC::procDEL(const DelRequestT& q) const
{
    if (m_restricted) {
        return RESTRICTED;
    }
    if (q.memDevice > 2) {
        return OUT;
    }
    if (!isAvailable(q.memDevice)) {
        return NO_DEVICE;
    }
    // The kind must pass both the general list and the list of the chosen device, and the file
    // needs a name.
    return verdict(isAcceptedFileKind(q.fileKind) && filled(q.fileName) &&
                   isFileKindForDevice(q.fileKind, q.memDevice));
}

unsigned char RequestVerificationC::procFMT(const FmtRequestT& q) const
{
    if (m_restricted) {
        return RESTRICTED;
    }
    // Device 3 is admitted here, unlike in procDEL. The value 5 that markInvalid() writes when the
    // label did not read fails this test.
    if (q.memDevice >= 4) {
        return OUT;
    }
    return isAvailable(q.memDevice) ? OK : NO_DEVICE;
}

unsigned char RequestVerificationC::procTRF(const TrfRequestT& q) const
{
    // Source and target must differ, so a copy within one device is refused before either device
    // is looked up.
    if (!isAcceptedFileKind(q.fileKind) || q.sourceDevice > 2 || q.targetDevice > 2 ||
        q.sourceDevice == q.targetDevice) {
        return OUT;
    }
    if (!isAvailable(q.sourceDevice) || !isAvailable(q.targetDevice)) {
        return NO_DEVICE;
    }
    return verdict(filled(q.fileName) && filled(q.targetName));
}

unsigned char RequestVerificationC::procULF(const UlfRequestT& q) const
{
    if (m_restricted) {
        return RESTRICTED;
    }
    // The error field is how a body that did not read arrives here: markInvalid() sets it to 1
    // together with a data length of 0.
    if (q.error != 0 || q.memDevice > 2) {
        return OUT;
    }
    if (!isAvailable(q.memDevice)) {
        return NO_DEVICE;
    }
    // The block number may equal the total: block 5 of 5 passes, 6 of 5 does not. An empty block
    // is refused, and one block carries at most 1800 bytes.
    return verdict(isAcceptedFileKind(q.fileKind) && q.totalBlocks != 0 && in(q.dataLength, 1, 1800) &&
                   q.totalBlocks >= q.blockNumber && isFileKindForDevice(q.fileKind, q.memDevice));
}

unsigned char RequestVerificationC::procRTK(const RtkRequestT& q) const
{
    const unsigned k = q.linkKind;
    // Answered before the capability and field tests, because the layout reads nothing but the
    // link kind for these two.
    if (k == 2 || k == 12) { // switching a link off
        return m_restricted ? RESTRICTED : OK;
    }
    // Stands ahead of the restriction, so a receiver without real-time data answers UNSUPPORTED
    // even under restricted control.
    if (!m_receiver.realTimeIn && !m_receiver.realTimeOut) {
        return UNSUPPORTED;
    }
    if (m_restricted) {
        return RESTRICTED;
    }
    // Kinds 2 and 12 have already returned, which leaves 0, 1, 3, 10, 11 and 13 from here on.
    if (!(k <= 3 || in(k, 10, 13))) {
        return OUT;
    }
    const unsigned f = q.format;
    // The kinds for which the layout reads a format; kind 11 has none and skips this block.
    // Formats 0, 3, 5 and 7 to 15 remain.
    if (oneOf(k, {0, 1, 3, 10, 13})) {
        if (f > 15 || oneOf(f, {1, 2, 4, 6})) {
            return OUT;
        }
        if (oneOf(f, {5, 7, 8, 10, 11, 13, 15})) {
            if (q.rtcmVariant > 4) {
                return OUT;
            }
            // Variant 4 goes with any input value. Below that the input must be 6, or 8 on link
            // kind 1 only: variant 3 with input 8 passes for kind 1 and is refused for kind 0.
            if (q.rtcmVariant < 4 && !(q.rtcmInput == 6 || (q.rtcmInput == 8 && k == 1))) {
                return OUT;
            }
        }
    }
    // Ports 0 to 3 pass on any receiver, 5 to 7 only with the extra ports, and 4 on none.
    if (q.port > 7 || (q.port > 4 && !m_receiver.extraPorts) || q.port == 4) {
        return OUT;
    }
    // The record holds the number signed, so -1 and -2 become 0xFFFF and 0xFFFE here. On link kind
    // 1 these two stand for any station and skip the limits; elsewhere they are simply large
    // numbers that the limits refuse.
    const auto station = static_cast<uint16_t>(q.stationId);
    const bool anyStation = k == 1 && (station == 0xFFFF || station == 0xFFFE);
    if (!anyStation) {
        // The limit depends on the format: 31, 1023 and 4095 are the largest numbers of 5, 10 and
        // 12 bits. Station 1024 is refused for format 8 but passes for format 13.
        if (oneOf(f, {0, 9, 12}) && station > 31) {
            return OUT;
        }
        if ((in(f, 3, 8) || f == 10 || f == 11) && station > 1023) {
            return OUT;
        }
        if ((f == 13 || f == 15) && station > 4095) {
            return OUT;
        }
    }
    // Only these kinds carry their own reference ids; for kinds 0, 1 and 10 the layout fills in 1
    // and 0.
    if ((k == 3 || k == 13) && !(in(q.referenceId1, 1, 4) && q.referenceId2 <= 3 && q.optionFlag <= 1)) {
        return OUT;
    }
    if ((k == 0 || k == 3) && q.accuracyClass > 3) {
        return OUT;
    }
    if (k == 1 && !(m_receiver.realTimeIn && q.inputByte == 1)) {
        return OUT;
    }
    // The kinds with rate and option bytes need the output capability. A receiver that only takes
    // data in passed the earlier capability test and is refused here with OUT.
    if (oneOf(k, {0, 3, 10, 13})) {
        if (!m_receiver.realTimeOut) {
            return OUT;
        }
        // The whole array is tested, not only the rates the format carries, so an entry that was
        // not read must also hold at most 26.
        for (uint8_t rate : q.rates) {
            if (rate > 26) {
                return OUT;
            }
        }
        if (f == 5 && q.options[1] > 12) {
            return OUT;
        }
    }
    return OK;
}

unsigned char RequestVerificationC::procSTP(const StpRequestT& q) const
{
    // The range goes one port further than in procPRT: up to 5, or 8 with the extra ports.
    return verdict(q.port <= (m_receiver.extraPorts ? 8 : 5) && q.action <= 2);
}

unsigned char RequestVerificationC::procJOB(const JobRequestT& q) const
{
    if (m_restricted) {
        return RESTRICTED;
    }
    if (!filled(q.jobName) || !filled(q.fileName)) {
        return OUT;
    }
    if (!isAvailable(q.memDevice)) {
        return NO_DEVICE;
    }
    // Both numbers may equal their counts but not exceed them, and neither count may be zero. The
    // kinds 103 to 106 are a narrower set than other uploads accept.
    return verdict(q.fileCount != 0 && q.fileCount >= q.fileNumber && q.blockCount != 0 &&
                   q.blockCount >= q.blockNumber && in(q.dataLength, 1, 1800) && in(q.fileKind, 103, 106));
}

unsigned char RequestVerificationC::procPUR(const PurRequestT& q) const
{
    return verdict(isShortRate(q.rate));
}

unsigned char RequestVerificationC::procDSO(const DsoRequestT& q) const
{
    if (m_restricted) {
        return RESTRICTED;
    }
    // Kind 4 has no name in the layout, so the name test below must not apply to it.
    if (q.kind == 4) {
        return OK;
    }
    return verdict(oneOf(q.kind, {1, 2, 3, 5, 6}) && filled(q.name));
}

unsigned char RequestVerificationC::procOPC(const OpcRequestT& q) const
{
    // Each flag bit tells whether its field was sent; the layout leaves the field unread when the
    // bit is clear, so its value must not count.
    return verdict((!(q.flags & 1) || q.mode <= 2) && (!(q.flags & 2) || q.outputOption <= 1));
}

unsigned char RequestVerificationC::procRCM(const RcmRequestT& q) const
{
    return verdict(q.mode <= 1);
}

unsigned char RequestVerificationC::procRBF(const RbfRequestT& q) const
{
    // Bit 0 wins when both bits are set: kind 3 is treated as timed, as the binary layout reads
    // it, and its size code and count are not tested.
    const bool timed = q.kind & 1;
    if (!timed && !(q.kind & 2)) {
        return OUT;
    }
    if (q.state > 1) {
        return OUT;
    }
    if (!isAvailable(q.state)) { // the state byte names the memory device
        return NO_DEVICE;
    }
    if (!isShortRate(q.rate)) {
        return OUT;
    }
    if (!timed && !(in(q.sizeCode, 1, 10) && in(q.count, 1, 59))) {
        return OUT;
    }
    return verdict(in(q.format, 1, 2));
}

unsigned char RequestVerificationC::procRBC(const RbcRequestT& q) const
{
    // The id 100 that markInvalid() writes lies outside 0 to 9 and is refused here.
    return verdict(q.id <= 9 && oneOf(q.action, {0, 1, 100}));
}

unsigned char RequestVerificationC::procCTL(const CtlRequestT& q) const
{
    // The mask is the sum of the four blocks tested below: 0x02, 0x04, 0x20 and 0x40. Bit 0x01 is
    // refused although the layout reads two bytes for it.
    if (q.flags & ~uint32_t{0x66}) {
        return OUT;
    }
    // A sensor switched off passes whatever its port and device hold, since the text form leaves
    // both out in that case.
    const auto sensor = [](uint8_t on, uint8_t port, uint8_t device) {
        return on == 0 || (on == 1 && in(port, 1, 3) && device <= 1);
    };
    if ((q.flags & 0x02) && !sensor(q.meteoOn, q.meteoPort, q.meteoDevice)) {
        return OUT;
    }
    if ((q.flags & 0x04) && !sensor(q.tiltOn, q.tiltPort, q.tiltDevice)) {
        return OUT;
    }
    if ((q.flags & 0x20) && !(q.asciiOn == 0 || (q.asciiOn == 1 && in(q.asciiParameter, 1, 3)))) {
        return OUT;
    }
    return verdict(!(q.flags & 0x40) || q.rtmeOption <= 1);
}

unsigned char RequestVerificationC::procCFG(const CfgRequestT& q) const
{
    // Each flag bit guards its own fields, and blocks not sent are ignored. ASCII mode 3, for
    // which the layout reads a further value, is refused here.
    return verdict((!(q.flags & 0x02) || (q.meteoRate <= 26 && q.meteoFlag <= 1)) &&
                   (!(q.flags & 0x04) || (q.tiltRate <= 26 && q.tiltFlag <= 1)) &&
                   (!(q.flags & 0x08) || q.reserved == 0) && (!(q.flags & 0x10) || q.satelliteOption <= 1) &&
                   (!(q.flags & 0x20) || q.asciiMode <= 2));
}

unsigned char RequestVerificationC::procDPM(const DpmRequestT& q) const
{
    return verdict(filled(q.deviceName) && in(q.port, 1, 4));
}

unsigned char RequestVerificationC::procDCF(const DcfRequestT& q) const
{
    if (m_restricted) {
        return RESTRICTED;
    }
    if (q.action > 3) {
        return OUT;
    }
    // Action 3 carries no settings, so nothing is left to test.
    if (q.action == 3) {
        return OK;
    }
    if (q.action == 2) {
        return verdict(filled(q.deviceName) && q.removeOption <= 1);
    }
    // Leaves the classes 0 to 3, 7 to 11, 13 and 15. Handshake 5, for which the layout reads two
    // link values, is refused.
    if (!filled(q.deviceName) || q.deviceClass > 15 || oneOf(q.deviceClass, {4, 5, 6, 12, 14}) ||
        q.baudCode > 10 || q.parity > 2 || !in(q.dataBits, 7, 8) || !in(q.stopBits, 1, 2) ||
        !(q.handshake == 0 || q.handshake == 2)) {
        return OUT;
    }
    const unsigned m = q.model;
    switch (q.deviceClass) {
    case 1: return verdict(m <= 9);
    // Leaves the models 0 to 4, 6, 8, 9 and 11.
    case 2: return verdict(m <= 11 && !oneOf(m, {5, 7, 10}));
    case 3: return verdict(m <= 2);
    case 7: return verdict(m <= 6);
    case 8:
    case 9: return verdict(m <= 1);
    case 10: return verdict(m <= 3);
    case 11: return verdict(m <= 1 && q.gatewayKind <= 3);
    case 15: return verdict(m == 0 || m == 10);
    default: return OK; // classes 0 and 13
    }
}

unsigned char RequestVerificationC::procDCT(const DctRequestT& q) const
{
    if (!in(q.stationIndex, 1, 4) || !filled(q.deviceName)) {
        return OUT;
    }
    switch (q.deviceClass) {
    case 0:
    case 1:
    case 15: return OK;
    case 2:
        if (!filled(q.stationPhone) || q.dialMode > 2 || q.positionGiven > 1) {
            return OUT;
        }
        return verdict(q.positionGiven == 0 ||
                       (q.coordinateKind <= 1 && q.coordinateFlags < 32 && in(q.speedCode, 1, 9) &&
                        q.connectionElement <= 1 && q.connect <= 1));
    case 3: return verdict(filled(q.stationPhone) && q.connect <= 1);
    case 11: return verdict(q.connect <= 1);
    // Classes 7 to 10 and 13 end here, although procDCF accepts settings for them.
    default: return OUT;
    }
}

unsigned char RequestVerificationC::procGDB(const GdbRequestT& q) const
{
    if (m_restricted) {
        return RESTRICTED;
    }
    if (q.kind != 100 || q.action > 3 || q.memDevice > 1) {
        return OUT;
    }
    if (!isAvailable(q.memDevice)) {
        return NO_DEVICE;
    }
    // Actions 2 and 3 need a name; for 0 and 1 it may be empty.
    return verdict(!(q.action == 2 || q.action == 3) || filled(q.name));
}

unsigned char RequestVerificationC::procPPR(const PprRequestT& q) const
{
    if (m_restricted) {
        return RESTRICTED;
    }
    // With set at 0 the rest is ignored, because the binary form then carries no point.
    return verdict(q.set <= 1 && (q.set == 0 || (q.coordinateKind <= 1 && q.accuracyClass <= 3)));
}

unsigned char RequestVerificationC::procSCC(const SccRequestT& q) const
{
    return verdict(q.action == 0 || (q.action == 1 && filled(q.newName)));
}

unsigned char RequestVerificationC::procCMD(const CmdRequestT& q) const
{
    // The interval and option count only with splitting on, and the age only with deletion on; the
    // layout reads them under the same conditions.
    return verdict(q.reserved == 0 && q.splitOn <= 1 && q.deletionOn <= 1 &&
                   (q.splitOn == 0 || (in(q.splitInterval, 1, 10) && q.splitOption <= 1)) &&
                   (q.deletionOn == 0 || in(q.deletionAge, 1, 4)) && q.options[0] <= 1 && q.options[1] <= 1);
}

unsigned char RequestVerificationC::procLOD(const LodRequestT& q) const
{
    if (q.memDevice > 1) {
        return OUT;
    }
    if (!isAvailable(q.memDevice)) {
        return NO_DEVICE;
    }
    return verdict(in(q.loadKind, 1, 5) && filled(q.fileName));
}

// --- forwarded requests ------------------------------------------------------

unsigned char RequestVerificationC::procMessageRequest(const MsgRequestT& q) const
{
    if (m_restricted) {
        return RESTRICTED;
    }
    // A mask above 31 names a port beyond the first five, which only a receiver with extra ports
    // has. The rate is checked here once for all classes, so the cases below need only narrow it.
    if ((q.portMask > 31 && !m_receiver.extraPorts) || !isValidRate(q.rate)) {
        return OUT;
    }
    const unsigned rate = q.rate;
    const bool once = rate == RATE_ONCE;
    // The labels from idOf() are compile-time constants, so a catalogue id that collides with
    // another label here fails to build.
    switch (q.msgClass) {
    // Class 0 has no number to go by and is told apart by its text code.
    case 0:
        if (std::strcmp(q.code, "RTD") == 0) {
            return verdict(once || rate == RATE_ON_NEW_DATA);
        }
        if (std::strcmp(q.code, "MSG") == 0) {
            return verdict(oneOf(rate, {RATE_OFF, RATE_ONCE, RATE_ON_NEW_DATA}) && numericBelow(q, 0, 4));
        }
        if (std::strcmp(q.code, "RTP") == 0) {
            return verdict(once || numericBelow(q, 0, 201));
        }
        return UNSUPPORTED;
    case 4: return verdict(rate != RATE_ON_NEW_DATA);
    case 13: return OK;
    // Depends on the numeric order of the rate codes: every valid code from RATE_ON_NEW_DATA
    // upwards passes. Renumbering the codes would change what this and the next case admit.
    case 16: return verdict(rate == RATE_OFF || rate >= RATE_ON_NEW_DATA);
    case 17: return verdict(rate == RATE_OFF || rate >= RATE_ONCE);
    case idOf(RequestE::OutputSetting):
    case idOf(RequestE::INI):
    case idOf(RequestE::NmeaOutput):
    case 241: return verdict(once);
    // A text request passes without a parameter test; a binary one must name its blocks in a first
    // byte of at most 127.
    case idOf(RequestE::CUT): return verdict(q.binary == 0 || (count(q, 1, 2) && byteParamInRange(q, 0, 0, 127)));
    case idOf(RequestE::Class136): return verdict(count(q, 0, 2) && byteParamInRange(q, 0, 0, 31));
    case 178: return verdict(q.portMask <= 1 && once);
    case 250: return checkMessageClass250(q);
    default: return UNSUPPORTED;
    }
}

// Expects procMessageRequest to have tested the restriction, port mask and rate already. Each case
// tests a parameter's presence and type before reading its value directly.
unsigned char RequestVerificationC::checkMessageClass250(const MsgRequestT& q) const
{
    const bool once = q.rate == RATE_ONCE;
    // A file kind parameter that file requests accept on the device parameter.
    const auto fileOnDevice = [&q](unsigned kindParam) {
        // The range 0 to 255 admits any byte, so the first test only proves that the parameter
        // exists and is a byte. Parameter 0 is read without a test, so callers must have checked
        // it first.
        return byteParamInRange(q, kindParam, 0, 255) && isAcceptedFileKind(q.params[kindParam].value.u8) &&
               isFileKindForDevice(q.params[kindParam].value.u8, q.params[0].value.u8);
    };
    switch (q.subClass) {
    case 2:
    case subIdOf(RequestE::AHT):
    case subIdOf(RequestE::ANT): return verdict(byteParamInRange(q, 0, 0, 1));
    case 3:
        // Kind 200 also needs a fourth parameter with a name; for the other kinds three are
        // enough.
        return verdict(once && count(q, 3, 4) && byteParamInRange(q, 0, 0, 2) && fileOnDevice(1) && byteParamInRange(q, 2, 0, 3) &&
                       (q.params[1].value.u8 != 200 || textParam(q, 3)));
    case 5:
    case 16:
    case subIdOf(RequestE::PWR):
    case subIdOf(RequestE::LOG):
    case 151:
    case subIdOf(RequestE::PUR):
    case subIdOf(RequestE::CNF):
    case subIdOf(RequestE::OPC): return verdict(once);
    case 7:
    case 8: return verdict(count(q, 1, 1) && byteParamInRange(q, 0, 0, 1));
    case 9:
        if (!(once && count(q, 2, 3) && byteParamInRange(q, 0, 0, 3))) {
            return OUT;
        }
        // The value can be read directly because the test above has proved that parameter 0 is a
        // byte; swapping the two steps would read a parameter that may be missing.
        if (!isAvailable(q.params[0].value.u8)) {
            return NO_DEVICE;
        }
        return verdict(byteParamInRange(q, 1, 0, 11) && (q.paramCount == 2 || byteParamInRange(q, 2, 0, 2)));
    case subIdOf(RequestE::PRT): return verdict(once && count(q, 1, 2) && byteParamInRange(q, 0, 0, 7));
    case 142:
        if (!(once && count(q, 5, 5) && byteParamInRange(q, 0, 0, 2))) {
            return OUT;
        }
        if (!isAvailable(q.params[0].value.u8)) {
            return NO_DEVICE;
        }
        // The last test admits any 16-bit value and so checks only that the parameter is there
        // with that type.
        return verdict(fileOnDevice(1) && textParam(q, 2) && wordParam(q, 3, 1, 1800) && wordParam(q, 4, 0, 0xFFFF));
    case subIdOf(RequestE::RTK):
        if (!m_receiver.realTimeIn && !m_receiver.realTimeOut) {
            return UNSUPPORTED;
        }
        return verdict(once);
    case subIdOf(RequestE::USR): return verdict(once && count(q, 1, 1) && byteParamInRange(q, 0, 1, 10));
    case subIdOf(RequestE::JOB): {
        if (!(once && count(q, 5, 5) && textParam(q, 1) && byteParamInRange(q, 2, 0, 3))) {
            return OUT;
        }
        // When the third parameter is 3, the device must be a byte from 0 to 2; otherwise any
        // numeric type will do.
        if (q.params[2].value.u8 == 3 && !byteParamInRange(q, 0, 0, 2)) {
            return OUT;
        }
        const auto device = numericParam(q, 0);
        // The bounds come before the cast, because converting a floating-point value that does not
        // fit the byte is undefined. A missing device, or a text in its place, also gives
        // NO_DEVICE.
        if (!device || *device < 0 || *device > 255 || !isAvailable(static_cast<unsigned char>(*device))) {
            return NO_DEVICE;
        }
        return verdict(wordParam(q, 3, 1, 1800) && byteParamInRange(q, 4, 0, 3));
    }
    case 160: return verdict(q.rate == RATE_ON_NEW_DATA);
    case subIdOf(RequestE::RBF): return verdict(once && count(q, 1, 1) && byteParamInRange(q, 0, 0, 9));
    case subIdOf(RequestE::RBC): return verdict(once && count(q, 1, 1) && byteParamInRange(q, 0, 255, 255));
    case 164:
        // Unlike the upload cases, a length of 0 is admitted here.
        return verdict(once && count(q, 4, 4) && byteParamInRange(q, 0, 0, 1) && byteParamInRange(q, 1, 0, 9) &&
                       wordParam(q, 2, 0, 1800) && byteParamInRange(q, 3, 0, 3));
    case subIdOf(RequestE::CTL): return verdict(once && bitsParam(q, 0, 0x66));
    // 0x3E is the sum of the five blocks that procCFG knows, 0x02 to 0x20.
    case subIdOf(RequestE::CFG): return verdict(once && count(q, 1, 1) && bitsParam(q, 0, 0x3E));
    case subIdOf(RequestE::DPM): {
        const bool deviceClass = byteParamInRange(q, 0, 100, 111) || byteParamInRange(q, 0, 200, 200);
        return verdict(once && deviceClass && byteParamInRange(q, 1, 1, m_receiver.extraPorts ? 9 : 6) &&
                       byteParamInRange(q, 2, 0, 3));
    }
    case subIdOf(RequestE::DCF): return verdict(once && textParam(q, 0));
    case subIdOf(RequestE::DCT): return verdict(once && byteParamInRange(q, 0, 0, 4));
    case subIdOf(RequestE::GDB): {
        if (!(once && byteParamInRange(q, 0, 100, 100) && byteParamInRange(q, 1, 0, 1) && byteParamInRange(q, 2, 0, 1))) {
            return OUT;
        }
        // Action 1 asks for one named entry and needs exactly four parameters with the name last;
        // action 0 takes exactly three.
        const bool named = q.params[1].value.u8 == 1;
        return verdict(named ? (count(q, 4, 4) && textParam(q, 3)) : count(q, 3, 3));
    }
    case subIdOf(RequestE::PPR): return verdict(once && byteParamInRange(q, 0, 0, 1));
    case subIdOf(RequestE::CMD): return verdict(once && byteParamInRange(q, 0, 0, 0));
    default: return UNSUPPORTED;
    }
}

unsigned char RequestVerificationC::procNmeaOutputRequest(const NmeaRequestT& q) const
{
    if (m_restricted) {
        return RESTRICTED;
    }
    const unsigned s = q.sentence;
    // Sentences 7 and 15 fall in the gaps between the ranges and are refused.
    return verdict((q.portMask < 32 || m_receiver.extraPorts) && isValidRate(q.rate) &&
                   (in(s, 1, 6) || in(s, 8, 14) || in(s, 16, 18)));
}

unsigned char RequestVerificationC::procUserDefinedRequest(const UsrRequestT& q) const
{
    if (m_restricted) {
        return RESTRICTED;
    }
    // The definition must match the known text character by character, spaces and case included.
    // The field's size bounds the comparison, so it cannot run past a field without a terminator.
    return verdict(in(q.number, 1, 10) && q.port <= 7 && (q.rate <= 26 || q.rate == RATE_ONCE) &&
                   std::strncmp(q.definition, USER_DEFINITION, sizeof(q.definition)) == 0 && q.framing <= 1);
}

} // namespace OWI
