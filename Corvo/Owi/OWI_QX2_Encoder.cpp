/*
 * Turns records of device state and settings into QX2 messages and writes them out. The write
 * methods build a frame in a buffer on their own stack through FrameC, append the fields in wire
 * order and pass it to send, which wraps it and gives it to the port writer and the copy writer,
 * as far as these are set. A body that did not fit is not sent at all. Optional fields depend on a
 * flag, kind or mode sent before them, so the order of the calls on a frame is the message format.
 * The proc methods send a request record back out as a message and drop the result.
 */
#include "Owi/OWI_QX2_Encoder.h"

#include "Bss/Bss_Bio/BSS_BIO_Writer.h"
#include "Ccf/Ccf_Itf/CCF_ITF_DeviceData.h"
#include "Cio/Cio_Qx2/CIO_QX2_Frame.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Csc/CSC_AXC_ExchangeInformation.h"
#include "Owi/OWI_CodeTables.h"
#include "Owi/OWI_RequestCatalogue.h"
#include "Owi/Qdv/QDV_Data.h"
#include "Pos/Pos_Cal/POS_CAL_Geodesy.h"
#include "Qsc/Qsc_Evt/QSC_EVT_EventController.h"
#include "os/ByteSink.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

namespace OWI::QX2 {

namespace {

// Negative, so that 0 stays usable as a real sub-id; headerLength tests for this with subId >= 0.
constexpr short NO_SUB_ID = -1;
constexpr unsigned char MSG_SATELLITE_VISIBILITY = 4;
constexpr unsigned char MSG_EVENT_INPUT_1 = 5;
constexpr unsigned char MSG_EVENT_OTHER_INPUT = 6;
constexpr unsigned char MSG_OBSERVATION = 13;
constexpr unsigned char MSG_METEO_TILT = 16;
constexpr unsigned char MSG_OUTPUT_SETTING = idOf(RequestE::OutputSetting);
constexpr unsigned char MSG_TIME_DATE_INITIAL_POSITION = idOf(RequestE::INI);
constexpr unsigned char MSG_SATELLITE_TRACKING = idOf(RequestE::CUT);
constexpr unsigned char MSG_SATELLITE_DATA = idOf(RequestE::Class136);
constexpr unsigned char MSG_INTERFACE_INFO = 178;
constexpr unsigned char MSG_CLOSING = 241;
constexpr unsigned char MSG_EXTENDED = 250;
constexpr unsigned char MSG_ACKNOWLEDGE = 252;

// A message that reports a request's settings (or answers its query) has
// the request's id and sub-id; the catalogue gives them.
enum ExtendedT : short {
    SUB_POSITION = 2,
    SUB_DIRECTORY = 3,
    SUB_POWER_STATUS = 5,
    SUB_POSITION_QUALITY = 7,
    SUB_VELOCITY = 8,
    SUB_INFORMATION_LIST = 9,
    SUB_MEMORY_STATUS = 16,
    SUB_ANTENNA_HEIGHT = subIdOf(RequestE::AHT),
    SUB_ANTENNA_TYPE = subIdOf(RequestE::ANT),
    SUB_PORT_SETTINGS = subIdOf(RequestE::PRT),
    SUB_POWER_CONFIG = subIdOf(RequestE::PWR),
    SUB_RAW_DATA_LOGGING = subIdOf(RequestE::LOG),
    SUB_RTK_CONFIG = subIdOf(RequestE::RTK),
    SUB_USER_DEFINED = subIdOf(RequestE::USR),
    SUB_FILE_BLOCK = 142,
    SUB_JOB_BLOCK = subIdOf(RequestE::JOB),
    SUB_DYNAMICS = 151,
    SUB_POSITION_RATE = subIdOf(RequestE::PUR),
    SUB_CURRENT_CONFIGURATION = subIdOf(RequestE::CNF),
    SUB_OBSERVATION_OPTIONS = subIdOf(RequestE::OPC),
    SUB_TIME_MARK = 160,
    SUB_RING_BUFFER_CONFIG = subIdOf(RequestE::RBF),
    SUB_RING_BUFFER_CATALOGUE = subIdOf(RequestE::RBC),
    SUB_RING_BUFFER_BLOCK = 164,
    SUB_CONTROL = subIdOf(RequestE::CTL),
    SUB_CONFIGURATION = subIdOf(RequestE::CFG),
    SUB_DEVICE_PORTS = subIdOf(RequestE::DPM), // the device configuration goes under it as well
    SUB_DEVICE_CONTROL = subIdOf(RequestE::DCT),
    SUB_GEO_DATABASE = subIdOf(RequestE::GDB),
    SUB_POST_PROCESSING_REF = subIdOf(RequestE::PPR),
    SUB_MEASUREMENT_CONFIG = subIdOf(RequestE::CMD),
};

// Truncation toward zero of a value that may lie outside T or be no number:
// held at T's limits, 0 for no number. Narrower fields take the low bits of
// the 64-bit result, as a plain integer conversion would.
template <class T>
T truncated(double v)
{
    // A NaN fails both comparisons below and would reach the cast, whose result is undefined for
    // it, so it has to be caught first.
    if (std::isnan(v)) {
        return 0;
    }
    if (v <= static_cast<double>(std::numeric_limits<T>::min())) {
        return std::numeric_limits<T>::min();
    }
    // For int64_t the upper limit rounds up to 2^63 as a double, so the test must be >= to keep
    // 2^63 itself away from the cast. For uint8_t, 300.0 gives 255 and -3.0 gives 0 through the
    // test above.
    if (v >= static_cast<double>(std::numeric_limits<T>::max())) {
        return std::numeric_limits<T>::max();
    }
    return static_cast<T>(v);
}

} // namespace

// A frame being built in a caller's buffer: the body goes behind the
// header; a value that would not leave room for the checksum is not
// written and marks the frame as overflowed.
class FrameC : public OS::ByteSinkC {
public:
    // The base class is set up before the members, so its arguments are worked out from the
    // parameters and static helpers, not from m_capacity or m_subId. With a buffer of 100 bytes
    // and a sub-id, the body starts at offset 6 and may take 92 bytes.
    FrameC(unsigned char* buffer, unsigned short capacity, unsigned char id, short subId = NO_SUB_ID)
        : ByteSinkC(buffer + headerLength(subId), bodyCapacity(capacity, subId), OS::ByteOrderT::LITTLE),
          m_buffer(buffer), m_capacity(capacity), m_id(id), m_subId(subId)
    {
    }

    // Hour, minute, second, hundredths, day, month, year of the century.
    void timeBlock(const BSS::TIM::YmdhmsC& t)
    {
        // The year goes as two digits: 2024 % 100 gives 24. The braces reject a narrowing
        // conversion, so a time field that became wider than a byte would fail to compile here
        // instead of being cut.
        const uint8_t block[7] = {t.hour, t.minute, t.second, t.hundredths, t.day, t.month,
                                  static_cast<uint8_t>(t.year % 100)};
        bytes(block, sizeof block);
    }
    // Takes the time by value because toTimeBase changes it in place; the caller's record keeps
    // its own time base.
    void utcTimeBlock(BSS::TIM::YmdhmsC t)
    {
        t.toTimeBase(BSS::TIM::TB_UTC);
        timeBlock(t);
    }

    // Frames the body; 0 when it did not fit.
    unsigned short wrap()
    {
        // The size fits an unsigned short because the body's share is smaller than m_capacity,
        // which is one itself. The capacity passed on is that of the whole buffer, header and
        // checksum included.
        return ok() ? CIO::QX2::wrapQX2Msg(m_id, m_subId, static_cast<unsigned short>(size()), m_capacity, m_buffer)
                    : 0;
    }
    // Points at the header, not at the body, and is a finished frame only after wrap has returned
    // a length.
    const unsigned char* frameData() const { return m_buffer; }

private:
    // Four bytes and the id, plus the sub-id where there is one. This agrees with the decoder,
    // which reads the id at offset 4 and the sub-id at offset 5.
    static unsigned headerLength(short subId) { return subId >= 0 ? 6 : 5; }
    // The two checksum bytes follow the body.
    static unsigned bodyCapacity(unsigned short capacity, short subId)
    {
        // The comparison comes before the subtraction because the arithmetic is unsigned: a
        // capacity of 7 with a sub-id would give 7 - 6 - 2, a huge number, instead of the 0
        // returned here.
        return capacity > headerLength(subId) + 2 ? capacity - headerLength(subId) - 2 : 0;
    }

    // Start of the whole frame, owned by the caller; the sink underneath writes from behind the
    // header. The buffer must outlive the frame object.
    unsigned char* m_buffer;
    unsigned short m_capacity;
    unsigned char m_id;
    short m_subId;
};

EncoderC::EncoderC(BSS::BIO::WriterC* portWriter) : m_portWriter(portWriter) {}

EncoderC::~EncoderC()
{
    // The writers are only let go, not deleted: the encoder does not own them.
    m_portWriter = nullptr;
    m_copyWriter = nullptr;
}

// Wraps the frame and hands it to the writers that are set. An overflowed body gives RC_OVERFLOW
// before a writer is touched, so no partial message goes out. With no writer set the result is the
// frame's length.
long EncoderC::send(FrameC& frame)
{
    const unsigned short length = frame.wrap();
    if (length == 0) {
        return CPI::RC_OVERFLOW;
    }
    long result = length;
    if (m_portWriter != nullptr) {
        result = m_portWriter->write(frame.frameData(), length);
    }
    if (m_copyWriter != nullptr) {
        result = m_copyWriter->write(frame.frameData(), length);
    }
    return result;
}

// Folds the results of several frames into one. RC_NA in `written` changes nothing; otherwise the
// new result replaces one that is RC_NA or counts as sent, but not an earlier refusal. Sent,
// refused, sent therefore ends as the refusal, while a run of sent frames ends with the last one's
// result.
void EncoderC::keepFirstRefusal(long& result, long written)
{
    if (written != CPI::RC_NA && (result == CPI::RC_NA || isSent(result))) {
        result = written;
    }
}

// The sub-id byte is part of the body even for messages that have none; the decoder passes 0 for
// these. The frame itself carries no sub-id, so its header is the short one.
long EncoderC::writeAcknowledge(unsigned char id, unsigned char subId, unsigned char result)
{
    unsigned char buffer[BUFFER_SIZE];
    FrameC frame(buffer, sizeof buffer, MSG_ACKNOWLEDGE);
    frame.u8(id);
    frame.u8(subId);
    frame.u8(result);
    return send(frame);
}

long EncoderC::writeClosing()
{
    unsigned char buffer[BUFFER_SIZE];
    FrameC frame(buffer, sizeof buffer, MSG_CLOSING);
    frame.u8(0);
    return send(frame);
}

long EncoderC::writeInterfaceInfo(const InterfaceInfoRecT& record)
{
    unsigned char buffer[BUFFER_SIZE];
    FrameC frame(buffer, sizeof buffer, MSG_INTERFACE_INFO);
    frame.u8(record.sensorCode);
    // Tells the reader whether the version follows: the body is 2 bytes long without it and 6 with
    // it.
    frame.u8(record.withGuiVersion ? 1 : 0);
    if (record.withGuiVersion) {
        frame.u32(record.guiVersion);
    }
    return send(frame);
}

long EncoderC::writeOutputSetting(unsigned char portMaskBit)
{
    unsigned char buffer[BUFFER_SIZE];
    FrameC frame(buffer, sizeof buffer, MSG_OUTPUT_SETTING);
    // Only the port mask varies. The fourth byte repeats this message's own id inside the body.
    const uint8_t body[7] = {portMaskBit, 0, 200, MSG_OUTPUT_SETTING, 0, 0, 0};
    frame.bytes(body, sizeof body);
    return send(frame);
}

long EncoderC::writePowerStatus(const PowerStatusRecT& record)
{
    unsigned char buffer[BUFFER_SIZE];
    FrameC frame(buffer, sizeof buffer, MSG_EXTENDED, SUB_POWER_STATUS);
    // The array's size has to match what powerStatusBytes fills, and all of it is sent.
    uint8_t bytes[7];
    powerStatusBytes(record, bytes);
    frame.bytes(bytes, sizeof bytes);
    return send(frame);
}

long EncoderC::writeMemoryStatus(const MemoryStatusRecT& record)
{
    unsigned char buffer[BUFFER_SIZE];
    FrameC frame(buffer, sizeof buffer, MSG_EXTENDED, SUB_MEMORY_STATUS);
    frame.u8(memoryStatusFlags(record));
    // The pairs carry no device number, so a reader can only tell them apart by their order.
    // Changing the order of MEMORY_STATUS_DEVICES therefore changes the message. A device that is
    // not valid is skipped without a placeholder.
    for (int device : MEMORY_STATUS_DEVICES) {
        const MemoryStatusRecT::DeviceT& d = record.device[device];
        if (d.valid) {
            frame.u32(d.totalKilobytes());
            frame.u32(d.usedKilobytes());
        }
    }
    return send(frame);
}

long EncoderC::writePortSettings(unsigned char port, const CCF::ITF::RS232PortSettingsT& settings)
{
    unsigned char buffer[BUFFER_SIZE];
    FrameC frame(buffer, sizeof buffer, MSG_EXTENDED, SUB_PORT_SETTINGS);
    frame.u8(port);
    frame.u8(encodeBaudRate(static_cast<long>(settings.baudRate)));
    // 0 is no parity, 1 even and 2 odd. parityOdd counts only while parity is enabled, so a
    // leftover odd setting still goes out as 0.
    frame.u8(!settings.parityEnabled ? 0 : settings.parityOdd ? 2 : 1);
    frame.u8(settings.dataBits);
    frame.u8(settings.twoStopBits ? 2 : 1);
    frame.u8(settings.local ? 0 : 2);
    return send(frame);
}

long EncoderC::writePowerConfig(const PowerConfigRecT& record)
{
    unsigned char buffer[BUFFER_SIZE];
    FrameC frame(buffer, sizeof buffer, MSG_EXTENDED, SUB_POWER_CONFIG);
    frame.u8(record.mode);
    // The second byte belongs to mode 3 alone; in other modes the body ends after the mode.
    if (record.mode == 3) {
        frame.u8(record.second);
    }
    return send(frame);
}

long EncoderC::writePositionRate(unsigned char rateCode)
{
    unsigned char buffer[BUFFER_SIZE];
    FrameC frame(buffer, sizeof buffer, MSG_EXTENDED, SUB_POSITION_RATE);
    frame.u8(rateCode);
    return send(frame);
}

// The array reference fixes the size at ten in the signature, so a caller cannot pass a shorter
// array. Entries are numbered from 1 on the wire: enabled[0] goes as number 1. The body is 1 + 10
// * 3 = 31 bytes.
long EncoderC::writeRingBufferCatalogue(const uint8_t (&enabled)[10])
{
    unsigned char buffer[BUFFER_SIZE];
    FrameC frame(buffer, sizeof buffer, MSG_EXTENDED, SUB_RING_BUFFER_CATALOGUE);
    frame.u8(10);
    for (uint8_t i = 0; i < 10; ++i) {
        frame.u8(static_cast<uint8_t>(i + 1));
        frame.u8(1); // flags: the enabled byte follows
        frame.u8(enabled[i]);
    }
    return send(frame);
}

long EncoderC::writeSatelliteVisibility(const SatelliteVisibilityRecT& record)
{
    unsigned char buffer[BUFFER_SIZE];
    FrameC frame(buffer, sizeof buffer, MSG_SATELLITE_VISIBILITY);
    // The count is cut to 32 before it is sent, so that the count byte and the entries agree. At 5
    // bytes an entry the body is at most 1 + 32 * 5 = 161 bytes.
    const uint8_t count = std::min<uint8_t>(record.count, 32);
    frame.u8(count);
    for (uint8_t i = 0; i < count; ++i) {
        frame.u8(i); // the running index, not the satellite number
        frame.u16(record.entry[i].azimuth);
        frame.u16(record.entry[i].elevation);
    }
    return send(frame);
}

// A null event is a valid call and sends a body of a single 0, which says there is no event. With
// an event the leading 1 is followed by 16 bytes. The input number is not in the body; it only
// selects the message id, one for input 1 and another for the rest.
long EncoderC::writeEventData(const QSC::EVT::ExtEventRawT* event, unsigned char input)
{
    unsigned char buffer[BUFFER_SIZE];
    FrameC frame(buffer, sizeof buffer, input == 1 ? MSG_EVENT_INPUT_1 : MSG_EVENT_OTHER_INPUT);
    frame.u8(event != nullptr ? 1 : 0);
    if (event != nullptr) {
        frame.u32(event->msOfWeek);
        frame.u32(event->nanoseconds);
        frame.u16(event->week);
        frame.u16(event->count);
        frame.u16(event->value);
        frame.u16(0);
    }
    return send(frame);
}

long EncoderC::writeObservation(const POS_OBSERVATION& observation, bool withDoppler)
{
    unsigned char buffer[BUFFER_SIZE];
    FrameC frame(buffer, sizeof buffer, MSG_OBSERVATION);
    frame.u8(MSG_OBSERVATION);
    // The size of one channel's block below: 4 + 1 + 4 + 1 + 1 + 4 + 2 + 2 = 19 bytes, and 4 more
    // with Doppler. Adding or widening a channel field means changing these numbers too.
    frame.u8(withDoppler ? 23 : 19);
    // Bit 1 of the status moves to bit 2. Bits 3 and 4 then hold a value of 0, 1 or 2, where
    // status bit 0x20 wins over 0x40, and bit 5 announces Doppler. A status of 0x22 with Doppler
    // gives 4 + 8 + 32 = 44.
    uint8_t flags = static_cast<uint8_t>((observation.status & 0x02) << 1);
    if (observation.status & 0x20) {
        flags |= 1u << 3;
    } else if (observation.status & 0x40) {
        flags |= 2u << 3;
    }
    if (withDoppler) {
        flags |= 1u << 5;
    }
    frame.u8(flags);
    frame.u32(observation.time.getMilliseconds());
    frame.u16(observation.time.getWeek());
    frame.u8(observation.status2);

    // No channel count is sent. A reader gets it from the length: the body has 10 bytes before the
    // first channel, so 48 bytes without Doppler are (48 - 10) / 19 = 2 channels. Skipped channels
    // leave no gap.
    for (const POS_OBS_CHANNEL& c : observation.chan) {
        if (c.uiPrn < 1 || c.uiPrn > 32 || !(c.flags & 0x80)) {
            continue;
        }
        // Packs the channel number and the tracking flags. Flag bits 5 to 7 keep their place, bit
        // 2 goes to bit 8, bit 0 to bit 10, and the bits from 8 up to bit 19 and above. Channel 3
        // with flags 0x185 gives 0x80583. chan is not masked, so it has to stay below 32 to keep
        // out of the flag bits.
        const uint32_t status = (c.chan | (c.flags & 0xE0)) | ((c.flags >> 2 & 1u) << 8) |
                                ((c.flags & 1u) << 10) | ((c.flags >> 8 & 0x3FFu) << 19);
        // The wavelength turns range and Doppler into cycles, the unit of the phase, so it must be
        // the one of the channel's own band.
        const double lambda = (c.flags & 0x60) ? L2_WAVELENGTH : L1_WAVELENGTH;
        const int64_t whole = truncated<int64_t>(c.phase);
        // A negative whole part goes as its 32-bit two's complement.
        const auto fraction = static_cast<uint16_t>(truncated<int64_t>((c.phase - whole) * 65536.0 + 0.5));
        // Put together from the whole part and the rounded fraction, not taken from c.phase, so
        // that the range difference below refers to the rounded value. A phase of 10.25 gives 10
        // and 16384, and 10.25 again here.
        const double carrier = static_cast<double>(whole) + fraction / 65536.0;
        frame.u32(status);
        frame.u8(c.uiPrn);
        frame.f32(static_cast<float>(c.sn * CN0_DB_HZ_PER_SN));
        frame.u8(c.sn);
        // From the lock time in 1/20 s; a lock shorter than a second would
        // give a negative indicator: 0.
        frame.u8(truncated<uint8_t>(25.0 * std::log(0.05 * c.cont) + 0.5));
        frame.u32(static_cast<uint32_t>(whole));
        frame.u16(fraction);
        // Only the difference between range and carrier is sent, in 1/32 cycle, because it fits 16
        // bits where the range would not: 2.5 cycles go as 80, and the field reaches to about 1023
        // cycles either way.
        frame.i16(static_cast<int16_t>(truncated<int64_t>((c.range / lambda - carrier) * 32.0 + 0.5)));
        if (withDoppler) {
            // In 1/1024 cycle with the sign turned: a Doppler of two wavelengths goes as -2048.
            frame.i32(static_cast<int32_t>(truncated<int64_t>(c.doppler / lambda * -1024.0)));
        }
    }
    return send(frame);
}

long EncoderC::writeMeteoTiltData(const QDV::QDV_DATA& reading)
{
    unsigned char buffer[BUFFER_SIZE];
    FrameC frame(buffer, sizeof buffer, MSG_METEO_TILT);
    // Tenths of a second because the field has 24 bits: a week is 6,048,000 tenths, which fits,
    // while its 604,800,000 milliseconds would not.
    const uint32_t tenths = reading.time.getMilliseconds() / 100;
    if (reading.kind == QDV::QDV_DATA::KIND_METEO) {
        frame.u8(1);
        frame.u24(tenths);
        frame.f32(static_cast<float>(reading.pressure * 0.001));
        frame.f32(static_cast<float>(reading.temperature));
        frame.f32(static_cast<float>(reading.humidity));
        // The sizeof limits on the text fields work only as long as the members are arrays. Were
        // one turned into a pointer, the code would still compile, but the limit would shrink to
        // the size of a pointer less one.
        frame.text(reading.sensorId, sizeof reading.sensorId - 1);
    } else if (reading.kind == QDV::QDV_DATA::KIND_TILT) {
        frame.u8(2);
        frame.u24(tenths);
        frame.f32(static_cast<float>(reading.tiltN * POS::CAL::RAD_TO_DEG));
        frame.f32(static_cast<float>(reading.tiltE * POS::CAL::RAD_TO_DEG));
        frame.f32(static_cast<float>(reading.temperature));
        frame.text(reading.sensorId, sizeof reading.sensorId - 1);
    } else {
        // A reading of another kind still gets an answer: a single 0 in place of the kind.
        frame.u8(0);
    }
    return send(frame);
}

// Sends one part per call, even when several flag bits are set: the almanac goes before the
// ephemeris, and these before the parameter blocks 4, 8 and 16, of which the first one flagged is
// sent. Flags of 3 therefore send the almanac alone. Almanac and ephemeris take one frame per
// satellite and return the combined result of these frames.
long EncoderC::writeSatelliteData(const SatelliteDataRecT& record)
{
    static constexpr uint8_t ALMANAC = 1;
    static constexpr uint8_t EPHEMERIS = 2;
    static constexpr uint8_t VALID = 2;
    // Shared by all frames of the call. That works because send is done with one frame before the
    // next is built over it, and each new FrameC starts with an empty body.
    unsigned char buffer[BUFFER_SIZE];
    // RC_NA when the part had nothing to send.
    long result = CPI::RC_NA;
    if (record.flags & ALMANAC) {
        for (const POS_SAT_ALM_ENTRY& sat : record.almanac.sat) {
            if (sat.id == 0) {
                continue;
            }
            FrameC frame(buffer, sizeof buffer, MSG_SATELLITE_DATA);
            frame.u8(ALMANAC);
            frame.u8(sat.id);
            frame.u8(sat.status);
            // Words go out only with status 2. With another status the body ends here after 3
            // bytes, so the reader still learns of the satellite and its status.
            if (sat.status == VALID) {
                frame.bytes(sat.words, sizeof sat.words);
            }
            keepFirstRefusal(result, send(frame));
        }
        return result;
    }
    if (record.flags & EPHEMERIS) {
        for (const POS_SAT_EPHEMERIS& e : record.ephemeris) {
            if (e.prn == 0) {
                continue;
            }
            FrameC frame(buffer, sizeof buffer, MSG_SATELLITE_DATA);
            frame.u8(EPHEMERIS);
            frame.u8(e.prn);
            frame.u8(e.valid);
            if (e.valid != 0) {
                frame.i16(e.health);
                frame.u16(e.week);
                frame.u16(e.iodc);
                for (uint16_t p : e.producer) {
                    frame.u16(p);
                }
                frame.i16(e.iode);
                frame.f32(e.tgd);
                frame.f64(e.m0);
                frame.f32(e.delta_n);
                // The values in such a braced list must have one type or the loop does not
                // compile, so doubles and floats are in separate lists. The order across the lists
                // is the order on the wire.
                for (double d : {e.e, e.sqrt_a, e.omega0, e.i0, e.omega}) {
                    frame.f64(d);
                }
                for (float f : {e.omega_dot, e.idot, e.cuc, e.cus, e.crc, e.crs, e.cic, e.cis}) {
                    frame.f32(f);
                }
                frame.u32(e.toe);
                frame.u32(e.toc);
                for (float f : {e.af0, e.af1, e.af2}) {
                    frame.f32(f);
                }
            }
            keepFirstRefusal(result, send(frame));
        }
        return result;
    }
    // The parameter blocks, numbered by their flag bit.
    const struct {
        uint8_t number;
        const POS_SAT_ALM_PAGE& page;
    } blocks[] = {{4, record.almanac.iono_utc}, {8, record.almanac.health1}, {16, record.almanac.health2}};
    for (const auto& block : blocks) {
        if (record.flags & block.number) {
            FrameC frame(buffer, sizeof buffer, MSG_SATELLITE_DATA);
            frame.u8(block.number);
            frame.u8(block.page.status);
            if (block.page.status == VALID) {
                frame.bytes(block.page.words, sizeof block.page.words);
            }
            return send(frame);
        }
    }
    return result;
}

// Common body of the plain position and the position with quality, which differ in the sub-id and
// in the tail that `withQuality` adds. A change before that tail affects both messages.
long EncoderC::writePosition(unsigned char subId, const PositionQualityRecT& record, bool withQuality)
{
    unsigned char buffer[BUFFER_SIZE];
    FrameC frame(buffer, sizeof buffer, MSG_EXTENDED, subId);
    frame.utcTimeBlock(record.time);
    frame.u16(record.latencyMs);
    frame.u8(record.measurementPresent);
    frame.u16(record.confidence);
    frame.u8(record.positionType);
    frame.u8(record.positionFlag);
    frame.u8(record.noPositionType);
    frame.u8(record.localGrid);
    frame.u8(record.localGrid);
    for (double c : record.coordinates) {
        frame.f64(c);
    }
    for (float q : record.quality) {
        frame.f32(q);
    }
    if (withQuality) {
        frame.f32(static_cast<float>(record.horizontalSpeed * KNOTS_PER_MPS));
        frame.f32(record.course);
        for (uint16_t dop : record.dopTenths) {
            // DOPs are stored in tenths, so 14 goes as 1.4. The marker for a missing DOP has to be
            // tested before scaling, or it would go out as a large but plausible number; -1 cannot
            // be mistaken for a DOP.
            frame.f32(dop == PositionQualityRecT::NO_DOP ? -1.0f : static_cast<float>(dop * 0.1));
        }
        // The visible count is signed and can be negative; without the limit, -1 would go out as
        // 255 satellites.
        frame.u8(static_cast<uint8_t>(std::max<int8_t>(record.satellitesVisible, 0)));
        frame.u8(record.satellitesTracked);
        frame.u8(std::max(record.satellitesUsedL1, record.satellitesUsedL2));
    }
    return send(frame);
}

long EncoderC::writePositionOutput(const PositionQualityRecT& record)
{
    return writePosition(SUB_POSITION, record, false);
}

long EncoderC::writePositionAndQuality(const PositionQualityRecT& record)
{
    // Without both DOP and velocity nothing is written. RC_NA tells the caller that there was
    // nothing to send, as distinct from a refused write.
    if (!record.dopValid || !record.velocityValid) {
        return CPI::RC_NA;
    }
    return writePosition(SUB_POSITION_QUALITY, record, true);
}

long EncoderC::writeVelocityAndDirection(const VelocityRecT& record)
{
    unsigned char buffer[BUFFER_SIZE];
    FrameC frame(buffer, sizeof buffer, MSG_EXTENDED, SUB_VELOCITY);
    frame.utcTimeBlock(record.time);
    // The speed goes as the record holds it, whereas writePosition converts it to knots. The
    // course quality is converted from radians: 0.001 becomes about 206 arc seconds.
    frame.f32(record.horizontalSpeed);
    frame.f32(std::min(record.speedQuality, VelocityRecT::MAX_SPEED_QUALITY));
    frame.f32(record.course);
    frame.f32(static_cast<float>(record.courseQuality * ARC_SECONDS_PER_RADIAN));
    frame.u8(record.trueNorth);
    frame.f32(record.verticalVelocity);
    frame.f32(record.verticalQuality);
    return send(frame);
}

long EncoderC::writeTimeMark(uint32_t pulseParameter, uint16_t eventValue)
{
    unsigned char buffer[BUFFER_SIZE];
    FrameC frame(buffer, sizeof buffer, MSG_EXTENDED, SUB_TIME_MARK);
    frame.u32(pulseParameter);
    frame.u16(eventValue);
    return send(frame);
}

long EncoderC::writeAntennaHeight(const AhtRequestT& record)
{
    unsigned char buffer[BUFFER_SIZE];
    FrameC frame(buffer, sizeof buffer, MSG_EXTENDED, SUB_ANTENNA_HEIGHT);
    frame.u8(record.source);
    frame.f32(record.height);
    frame.u8(record.heightKind);
    return send(frame);
}

long EncoderC::writeAntennaType(const AntRequestT& record)
{
    unsigned char buffer[BUFFER_SIZE];
    FrameC frame(buffer, sizeof buffer, MSG_EXTENDED, SUB_ANTENNA_TYPE);
    frame.u8(record.target);
    frame.text(record.name, sizeof record.name - 1);
    frame.text(record.secondName, sizeof record.secondName - 1);
    for (float v : record.values) {
        frame.f32(v);
    }
    return send(frame);
}

long EncoderC::writeRawDataLogging(const LogRequestT& record)
{
    unsigned char buffer[BUFFER_SIZE];
    FrameC frame(buffer, sizeof buffer, MSG_EXTENDED, SUB_RAW_DATA_LOGGING);
    frame.u8(record.rate1);
    frame.u8(record.rate2);
    frame.u8(record.autoRate);
    frame.u8(record.memDevice);
    frame.u32(record.sessionLength);
    frame.text(record.jobName, sizeof record.jobName - 1);
    frame.text(record.instrumentId, sizeof record.instrumentId - 1);
    frame.f32(record.antennaHeight);
    frame.u8(record.heightKind);
    return send(frame);
}

// The link kind decides the layout. Kinds 0, 1, 10, 3 and 13 have the common fields, and others
// send the kind alone. Kinds 3 and 13 add two reference ids, and kinds 0 and 3 a reference
// position with its accuracy class. Kind 1 ends with its input byte, while the remaining four end
// with the bytes their format asks for.
long EncoderC::writeRtkConfig(const RtkRequestT& record)
{
    unsigned char buffer[BUFFER_SIZE];
    FrameC frame(buffer, sizeof buffer, MSG_EXTENDED, SUB_RTK_CONFIG);
    const uint8_t k = record.linkKind;
    frame.u8(k);
    const bool firstGroup = k == 0 || k == 1 || k == 10;
    const bool withReferenceIds = k == 3 || k == 13;
    if (!firstGroup && !withReferenceIds) {
        return send(frame);
    }
    frame.u8(record.format);
    frame.u8(record.port);
    frame.i16(record.stationId);
    frame.text(record.pointId, sizeof record.pointId - 1);
    if (withReferenceIds) {
        frame.u8(record.referenceId1);
        frame.u8(record.referenceId2);
    }
    frame.u8(record.optionFlag);
    frame.u8(record.rtcmInput);
    frame.u8(record.rtcmVariant);
    if (k == 0 || k == 3) {
        for (double c : record.referencePosition) {
            frame.f64(c);
        }
        frame.u8(record.accuracyClass);
    }
    if (k == 1) {
        frame.u8(record.inputByte);
        return send(frame);
    }
    // Guards the table access: a format beyond the table adds no bytes, and the frame is still
    // sent.
    if (record.format < std::size(RTK_FORMATS)) {
        const RtkFormatT& f = RTK_FORMATS[record.format];
        for (uint8_t i = 0; i < f.count; ++i) {
            const uint8_t* field = rtkField(record, f.bytes[i]);
            // A field the record does not have goes as 0 instead of being left out, so the bytes
            // behind it keep their positions.
            frame.u8(field != nullptr ? *field : 0);
        }
    }
    return send(frame);
}

long EncoderC::writeObservationOptions(const OpcRequestT& record)
{
    unsigned char buffer[BUFFER_SIZE];
    FrameC frame(buffer, sizeof buffer, MSG_EXTENDED, SUB_OBSERVATION_OPTIONS);
    // The flags go first because a reader needs them to know which of the two bytes follow: with
    // 0x02 alone the second byte of the body is the output option, not the mode.
    frame.u8(record.flags);
    if (record.flags & 0x01) {
        frame.u8(record.mode);
    }
    if (record.flags & 0x02) {
        frame.u8(record.outputOption);
    }
    return send(frame);
}

long EncoderC::writeRingBufferConfig(const RbfRequestT& record)
{
    unsigned char buffer[BUFFER_SIZE];
    FrameC frame(buffer, sizeof buffer, MSG_EXTENDED, SUB_RING_BUFFER_CONFIG);
    frame.u8(record.id);
    frame.u8(record.kind);
    // Bit 0 is tested first, so a kind of 3 takes the first layout. That has 7 bytes behind the
    // kind, the second one 5, and a kind with neither bit none.
    if (record.kind & 0x01) {
        frame.u8(record.state);
        frame.u8(record.rate);
        frame.u32(record.span);
        frame.u8(record.format);
    } else if (record.kind & 0x02) {
        frame.u8(record.state);
        frame.u8(record.rate);
        frame.u8(record.sizeCode);
        frame.u8(record.count);
        frame.u8(record.format);
    }
    return send(frame);
}

long EncoderC::writeControl(const CtlRequestT& record)
{
    unsigned char buffer[BUFFER_SIZE];
    FrameC frame(buffer, sizeof buffer, MSG_EXTENDED, SUB_CONTROL);
    // Parts follow in the order of their flag bits. Flags of 0x05 give 4 bytes of flags, the two
    // zeros of bit 0 and the three tilt bytes, 9 in all. The zeros hold the place of that part;
    // without them a reader would take the tilt bytes for it.
    frame.u32(record.flags);
    if (record.flags & 0x01) {
        frame.u8(0);
        frame.u8(0);
    }
    if (record.flags & 0x02) {
        frame.u8(record.meteoOn);
        frame.u8(record.meteoPort);
        frame.u8(record.meteoDevice);
    }
    if (record.flags & 0x04) {
        frame.u8(record.tiltOn);
        frame.u8(record.tiltPort);
        frame.u8(record.tiltDevice);
    }
    if (record.flags & 0x20) {
        frame.u8(record.asciiOn);
        frame.u8(record.asciiParameter);
    }
    if (record.flags & 0x40) {
        frame.u8(record.rtmeOption);
    }
    return send(frame);
}

// Serves writeConfiguration and procCFG, which differ only in whether the ASCII value follows the
// ASCII mode. With flags of 0x22 the body is 4 + 2 + 1 = 7 bytes for the first and 8 for the
// second.
long EncoderC::writeConfigurationLayout(const CfgRequestT& record, bool asciiValueAlways)
{
    unsigned char buffer[BUFFER_SIZE];
    FrameC frame(buffer, sizeof buffer, MSG_EXTENDED, SUB_CONFIGURATION);
    frame.u32(record.flags);
    if (record.flags & 0x02) {
        frame.u8(record.meteoRate);
        frame.u8(record.meteoFlag);
    }
    if (record.flags & 0x04) {
        frame.u8(record.tiltRate);
        frame.u8(record.tiltFlag);
    }
    if (record.flags & 0x08) {
        frame.u8(0);
    }
    if (record.flags & 0x10) {
        frame.u8(record.satelliteOption);
    }
    if (record.flags & 0x20) {
        frame.u8(record.asciiMode);
        if (asciiValueAlways) {
            frame.u8(record.asciiValue);
        }
    }
    return send(frame);
}

long EncoderC::writeConfiguration(const CfgRequestT& record)
{
    return writeConfigurationLayout(record, false);
}

void EncoderC::procCFG(const CfgRequestT& record)
{
    writeConfigurationLayout(record, true);
}

long EncoderC::writeMeasurementConfig(const CmdRequestT& record)
{
    unsigned char buffer[BUFFER_SIZE];
    FrameC frame(buffer, sizeof buffer, MSG_EXTENDED, SUB_MEASUREMENT_CONFIG);
    frame.u8(record.reserved);
    // Any value but 0 ends the message after this byte. Otherwise the body has 5 bytes, plus 2
    // when splitting is on and 1 when deletion is on. Both switches must be exactly 1 to bring
    // their values along.
    if (record.reserved == 0) {
        frame.u8(record.splitOn);
        frame.u8(record.deletionOn);
        if (record.splitOn == 1) {
            frame.u8(record.splitInterval);
            frame.u8(record.splitOption);
        }
        if (record.deletionOn == 1) {
            frame.u8(record.deletionAge);
        }
        frame.u8(record.options[0]);
        frame.u8(record.options[1]);
    }
    return send(frame);
}

// The body grows in steps: the action, then for actions 0 and 1 the name and six setting bytes,
// two link values for handshake 5, and at last a part that depends on the device class. A class
// the switch does not list ends after the common part.
long EncoderC::writeDeviceConfiguration(const DcfRequestT& record)
{
    unsigned char buffer[BUFFER_SIZE];
    FrameC frame(buffer, sizeof buffer, MSG_EXTENDED, SUB_DEVICE_PORTS);
    frame.u8(record.action);
    if (record.action != 0 && record.action != 1) {
        return send(frame);
    }
    frame.text(record.deviceName, sizeof record.deviceName - 1);
    const uint8_t settings[6] = {record.deviceClass, record.baudCode, record.parity,
                                 record.dataBits,    record.stopBits, record.handshake};
    frame.bytes(settings, sizeof settings);
    if (record.handshake == 5) {
        frame.u16(record.linkValues[0]);
        frame.u16(record.linkValues[1]);
    }
    // Two initialisations, dial, hang-up and escape command.
    const auto commands = [&] {
        frame.text(record.init1, sizeof record.init1 - 1);
        frame.text(record.init2, sizeof record.init2 - 1);
        frame.text(record.dial, sizeof record.dial - 1);
        frame.text(record.hangUp, sizeof record.hangUp - 1);
        frame.text(record.escape, sizeof record.escape - 1);
    };
    switch (record.deviceClass) {
    case 1:
    case 8:
    case 9:
    case 10: frame.u8(record.model); break;
    case 2:
    case 15:
        frame.u8(record.model);
        frame.text(record.pin, sizeof record.pin - 1);
        frame.text(record.puk, sizeof record.puk - 1);
        if (record.model == 0) {
            commands();
        }
        break;
    case 3:
        frame.u8(record.model);
        if (record.model == 0) {
            commands();
        }
        break;
    case 7:
        frame.u8(record.model);
        frame.f64(record.modelValue);
        break;
    case 11:
        frame.u8(record.model);
        frame.u8(record.gatewayKind);
        // One value follows, and its width depends on the kind: a byte, a float, a text or 16
        // bits. An unlisted kind adds nothing.
        switch (record.gatewayKind) {
        case 0: frame.u8(record.gatewayProfile); break;
        case 1: frame.f32(record.gatewayFrequency); break;
        case 2: frame.text(record.gatewayPhone, sizeof record.gatewayPhone - 1); break;
        case 3: frame.u16(record.gatewayStation); break;
        default: break;
        }
        break;
    default: break;
    }
    return send(frame);
}

long EncoderC::writeDeviceControl(const DctRequestT& record)
{
    unsigned char buffer[BUFFER_SIZE];
    FrameC frame(buffer, sizeof buffer, MSG_EXTENDED, SUB_DEVICE_CONTROL);
    frame.u8(record.stationIndex);
    frame.text(record.deviceName, sizeof record.deviceName - 1);
    frame.u8(record.deviceClass);
    switch (record.deviceClass) {
    case 1: frame.u16(record.channel); break;
    case 2:
    case 15:
        frame.text(record.stationPhone, sizeof record.stationPhone - 1);
        frame.u8(record.dialMode);
        frame.u8(record.positionGiven);
        // The position is optional and can be partial. Flag bit 0 brings the first pair of
        // coordinates, bit 1 or 2 the second pair, and the fifth value goes in either case. Flags
        // of 0x01 thus send three doubles, 24 bytes.
        if (record.positionGiven == 1) {
            frame.u8(record.coordinateKind);
            frame.u8(record.coordinateFlags);
            if (record.coordinateFlags & 0x01) {
                frame.f64(record.coordinates[0]);
                frame.f64(record.coordinates[1]);
            }
            if (record.coordinateFlags & 0x06) {
                frame.f64(record.coordinates[2]);
                frame.f64(record.coordinates[3]);
            }
            frame.f64(record.coordinates[4]);
        }
        frame.u8(record.speedCode);
        frame.u8(record.connectionElement);
        frame.u8(record.connect);
        break;
    case 3:
        frame.text(record.stationPhone, sizeof record.stationPhone - 1);
        frame.u8(record.connect);
        break;
    case 11: frame.u8(record.connect); break;
    default: break;
    }
    return send(frame);
}

void EncoderC::procINI(const IniRequestT& record)
{
    writeTimeDateInitialPosition(record);
}

long EncoderC::writeTimeDateInitialPosition(const IniRequestT& record)
{
    unsigned char buffer[BUFFER_SIZE];
    FrameC frame(buffer, sizeof buffer, MSG_TIME_DATE_INITIAL_POSITION);
    frame.u8(record.flags);
    if (record.flags & 0x01) {
        // The date goes before the time here, the reverse of timeBlock, and there are no
        // hundredths, so the two cannot share code.
        const uint8_t time[6] = {record.day, record.month, record.year, record.hour, record.minute, record.second};
        frame.bytes(time, sizeof time);
        frame.i16(record.timeSetting);
    }
    if (record.flags & 0x02) {
        frame.u8(0);
        for (double c : record.initialPosition) {
            frame.f64(c);
        }
    }
    if (record.flags & 0x04) {
        frame.text(record.instrumentId, sizeof record.instrumentId - 1);
    }
    return send(frame);
}

void EncoderC::procCUT(const CutRequestT& record)
{
    writeSatelliteTracking(record);
}

// Seven optional parts follow the flags in ascending bit order. The second tracking block belongs
// to bit 4 and so comes after the cut-off and the tracking byte, not next to the first block.
long EncoderC::writeSatelliteTracking(const CutRequestT& record)
{
    unsigned char buffer[BUFFER_SIZE];
    FrameC frame(buffer, sizeof buffer, MSG_SATELLITE_TRACKING);
    frame.u8(record.flags);
    if (record.flags & 0x01) {
        frame.bytes(record.satellites, sizeof record.satellites);
    }
    if (record.flags & 0x02) {
        frame.bytes(record.trackingBlock, sizeof record.trackingBlock);
    }
    if (record.flags & 0x04) {
        frame.u8(record.cutOff);
    }
    if (record.flags & 0x08) {
        frame.u8(record.trackingByte);
    }
    if (record.flags & 0x10) {
        frame.bytes(record.trackingBlock2, sizeof record.trackingBlock2);
    }
    if (record.flags & 0x20) {
        frame.u8(record.mode);
    }
    if (record.flags & 0x40) {
        frame.u8(record.option);
    }
    return send(frame);
}

void EncoderC::procUSR(const UsrRequestT& record)
{
    writeUserDefinition(record);
}

long EncoderC::writeUserDefinition(const UsrRequestT& record)
{
    // Room for the longest definition the record holds.
    unsigned char buffer[BUFFER_SIZE + USER_DEFINITION_SIZE];
    // The frame takes its capacity as an unsigned short, so the enlarged buffer has to stay below
    // 65536 bytes or the size would be cut.
    FrameC frame(buffer, sizeof buffer, MSG_EXTENDED, SUB_USER_DEFINED);
    frame.u8(record.number);
    frame.u8(record.rate);
    frame.u8(record.port);
    frame.text(record.definition, sizeof record.definition - 1);
    for (float f : record.factors) {
        frame.f32(f);
    }
    frame.u8(record.framing);
    return send(frame);
}

void EncoderC::procGDB(const GdbRequestT& record)
{
    writeGeoDatabase(record);
}

long EncoderC::writeGeoDatabase(const GdbRequestT& record)
{
    static constexpr uint8_t DONE = 100;
    static constexpr uint8_t WITH_TEXTS = 4;
    unsigned char buffer[BUFFER_SIZE];
    FrameC frame(buffer, sizeof buffer, MSG_EXTENDED, SUB_GEO_DATABASE);
    frame.u8(record.kind);
    frame.u8(record.action);
    // Only kind 100 goes beyond kind and action. It adds the memory device and, for action 4, the
    // name and two texts.
    if (record.kind == DONE) {
        frame.u8(record.memDevice);
        if (record.action == WITH_TEXTS) {
            frame.text(record.name, sizeof record.name - 1);
            frame.text(record.text1, sizeof record.text1 - 1);
            frame.text(record.text2, sizeof record.text2 - 1);
        }
    }
    return send(frame);
}

long EncoderC::writeDynamics(unsigned char dynamics)
{
    unsigned char buffer[BUFFER_SIZE];
    FrameC frame(buffer, sizeof buffer, MSG_EXTENDED, SUB_DYNAMICS);
    frame.u8(dynamics);
    return send(frame);
}

long EncoderC::writePostProcessingRef(const PprRequestT& record)
{
    unsigned char buffer[BUFFER_SIZE];
    FrameC frame(buffer, sizeof buffer, MSG_EXTENDED, SUB_POST_PROCESSING_REF);
    frame.u8(record.set);
    if (record.set == 1) {
        frame.text(record.pointId, sizeof record.pointId - 1);
        frame.u8(record.coordinateKind);
        frame.u8(record.accuracyClass);
        // Both arrays must have the same type and length: only then does the conditional yield an
        // array the loop can run over. With different lengths they would turn into pointers and no
        // longer compile.
        for (double c : record.coordinateKind == 0 ? record.geodetic : record.cartesian) {
            frame.f64(c);
        }
    }
    return send(frame);
}

long EncoderC::writeCurrentConfiguration(const CurrentConfigurationRecT& record)
{
    unsigned char buffer[BUFFER_SIZE];
    FrameC frame(buffer, sizeof buffer, MSG_EXTENDED, SUB_CURRENT_CONFIGURATION);
    frame.text(record.name, sizeof record.name - 1);
    frame.text(record.description, sizeof record.description - 1);
    return send(frame);
}

long EncoderC::writeDevicePortList(const DevicePortListRecT& record)
{
    unsigned char buffer[BUFFER_SIZE];
    FrameC frame(buffer, sizeof buffer, MSG_EXTENDED, SUB_DEVICE_PORTS);
    // The limit is applied before the value is narrowed to a byte, and the limited count is used
    // for both the count byte and the loop, so they cannot disagree.
    const auto count = static_cast<uint8_t>(std::min<unsigned>(record.count, DevicePortListRecT::MAX_ENTRIES));
    frame.u8(record.usage);
    frame.u8(record.lastPage);
    frame.u8(count);
    for (uint8_t i = 0; i < count; ++i) {
        const DevicePortListRecT::EntryT& e = record.entry[i];
        frame.u8(e.port);
        frame.text(e.deviceName, sizeof e.deviceName - 1);
        frame.u8(e.deviceKind);
    }
    return send(frame);
}

long EncoderC::writeDirectory(const DirectoryPageT& page)
{
    unsigned char buffer[BUFFER_SIZE];
    FrameC frame(buffer, sizeof buffer, MSG_EXTENDED, SUB_DIRECTORY);
    const auto count = static_cast<uint8_t>(std::min<unsigned>(page.count, DirectoryPageT::MAX_ENTRIES));
    frame.u8(page.lastPage);
    frame.u8(count);
    for (uint8_t i = 0; i < count; ++i) {
        const DirectoryPageT::EntryT& e = page.entry[i];
        frame.u8(e.kind);
        frame.text(e.name, sizeof e.name - 1);
        frame.u32(e.size);
        // Goes out in the time base the entry has; there is no conversion to UTC as there is for
        // positions.
        frame.timeBlock(e.modified);
        // Logging files carry 14 more bytes, with their start and end as milliseconds and week. No
        // flag announces them, so a reader must judge by the kind byte as isLoggingFileKind does.
        if (isLoggingFileKind(e.kind)) {
            frame.u8(e.currentFile);
            frame.u8(0);
            frame.u32(e.startMs);
            frame.u16(e.startWeek);
            frame.u32(e.endMs);
            frame.u16(e.endWeek);
        }
    }
    return send(frame);
}

// Sends as many entries as fit into one frame. The number is known only at the end, so a 0 is
// written first and overwritten later. The return value is that of the write and does not show
// that entries were left out.
long EncoderC::writeInformationList(const InformationListHeadT& head,
                                    const std::vector<CSC::AXC::SystemInformationEntryT>& entries)
{
    unsigned char buffer[BLOCK_BUFFER_SIZE];
    FrameC frame(buffer, sizeof buffer, MSG_EXTENDED, SUB_INFORMATION_LIST);
    frame.u8(head.sensorCode);
    frame.u32(head.serialNumber);
    frame.u8(head.type);
    // Offset within the body, 1 + 4 + 1 = 6 here; taken from the frame so that it stays right when
    // the fields before it change.
    const std::size_t countAt = frame.size();
    frame.u8(0);
    uint8_t sent = 0;
    for (const CSC::AXC::SystemInformationEntryT& e : entries) {
        // The count is one byte, so the list stops at 255 entries; one more would wrap it to 0.
        if (sent == 0xFF) {
            break;
        }
        const std::size_t entryAt = frame.size();
        // The layout depends on the type of the list, not on the entry, so all entries of one
        // message have the same fields.
        switch (head.type) {
        case 0: {
            frame.text(e.name.c_str(), e.name.size());
            frame.text(e.text.c_str(), e.text.size());
            const uint8_t time[7] = {e.hour, e.minute, e.second, e.hundredths, e.day, e.month, e.year};
            frame.bytes(time, sizeof time);
            break;
        }
        case 5:
            frame.u8(0); // the exchange entry has no field for the leading byte
            frame.u16(e.number1);
            frame.u16(e.number2);
            break;
        case 6:
        case 7:
        case 9:
            frame.text(e.name.c_str(), e.name.size());
            frame.u16(e.number1);
            frame.u16(e.number2);
            break;
        case 8:
            frame.text(e.name.c_str(), e.name.size());
            frame.text(e.text.c_str(), e.text.size());
            frame.u16(e.number1);
            frame.u16(e.number2);
            break;
        default:
            frame.text(e.name.c_str(), e.name.size());
            frame.text(e.text.c_str(), e.text.size());
            break;
        }
        // Checked once per entry, since an overflow in one of its fields stays marked. Cutting
        // back to the entry's start keeps the frame ending on a whole entry, in step with `sent`.
        if (!frame.ok()) {
            frame.rewind(entryAt); // the entry that does not fit is left out, and so are the rest
            break;
        }
        ++sent;
    }
    frame.data()[countAt] = sent;
    return send(frame);
}

// `data` must hold at least `length` bytes. A block that does not fit with its header fields is
// not shortened: the frame is marked as overflowed and the call returns RC_OVERFLOW with nothing
// sent.
long EncoderC::writeFileBlock(const FileBlockRecT& record, const unsigned char* data, unsigned short length)
{
    unsigned char buffer[BLOCK_BUFFER_SIZE];
    FrameC frame(buffer, sizeof buffer, MSG_EXTENDED, SUB_FILE_BLOCK);
    frame.u16(record.totalBlocks);
    frame.u16(record.blockNumber);
    frame.u8(record.fileKind);
    frame.text(record.fileName, sizeof record.fileName - 1);
    frame.u16(length);
    frame.bytes(data, length);
    return send(frame);
}

// Counts go before numbers here, files before blocks. The same holds for the ring buffer block
// below, which starts with the buffer's number instead of a job name and has no file kind.
long EncoderC::writeJobBlock(const JobBlockRecT& record, const unsigned char* data, unsigned short length)
{
    unsigned char buffer[BLOCK_BUFFER_SIZE];
    FrameC frame(buffer, sizeof buffer, MSG_EXTENDED, SUB_JOB_BLOCK);
    frame.text(record.jobName, sizeof record.jobName - 1);
    frame.u16(record.fileCount);
    frame.u16(record.fileNumber);
    frame.u16(record.blockCount);
    frame.u16(record.blockNumber);
    frame.u8(record.fileKind);
    frame.text(record.fileName, sizeof record.fileName - 1);
    frame.u16(length);
    frame.bytes(data, length);
    return send(frame);
}

long EncoderC::writeRingBufferBlock(const RingBufferBlockRecT& record, const unsigned char* data,
                                    unsigned short length)
{
    unsigned char buffer[BLOCK_BUFFER_SIZE];
    FrameC frame(buffer, sizeof buffer, MSG_EXTENDED, SUB_RING_BUFFER_BLOCK);
    frame.u8(record.ringBuffer);
    frame.u16(record.fileCount);
    frame.u16(record.fileNumber);
    frame.u16(record.blockCount);
    frame.u16(record.blockNumber);
    frame.text(record.fileName, sizeof record.fileName - 1);
    frame.u16(length);
    frame.bytes(data, length);
    return send(frame);
}

} // namespace OWI::QX2
