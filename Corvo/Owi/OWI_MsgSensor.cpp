/*
 * Answers questions about the configuration set's name, the sensor switches and the sensor
 * settings by reading the configuration items anew, filling a reply record and passing it to the
 * port's binary or text encoder. Two classes split this into request, which rebuilds the record,
 * and output, which sends what the record holds, so output on its own repeats the last request's
 * values. MsgConfigurationC does both steps in collect. The templates at the top do the reading
 * that the meteo and tilt groups share.
 */
#include "Owi/OWI_MsgSensor.h"

#include "Bss/Bss_Tsk/SYS_Panic.h"
#include "Bss/Bss_Uti/BSS_UTI_WString.h"
#include "Ccf/CCF_AsciiInputConfig.h"
#include "Ccf/CCF_InfoConfig.h"
#include "Ccf/CCF_PortDeviceConfig.h"
#include "Ccf/Ccf_Itf/CCF_ITF_DeviceProxy.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Owi/Nmea/OWI_NMEA_Encoder.h"
#include "Owi/OWI_MsgDeviceKind.h"
#include "Owi/OWI_SubController.h"
#include "Qcf/QCF_MeteoTiltConfig.h"
#include "Qcf/QCF_RtmeConfig.h"
#include "Qcf/QCF_SatSettingsConfig.h"

#include <cstring>
#include <iterator>

namespace OWI {

namespace {

// The same bits select groups in a request and mark them in the reply's flags, so a changed value
// alters both directions.
enum : uint32_t {
    GROUP_METEO = 0x02,
    GROUP_TILT = 0x04,
    GROUP_ZERO_BYTE = 0x08,
    GROUP_SATELLITE = 0x10,
    GROUP_ASCII_INPUT = 0x20,
    GROUP_REAL_TIME_INPUT = 0x40,
};

// The position in a device table is the code sent in the reply: "Meteo Met3A" goes out as 1. New
// names belong at the end, or the existing codes shift.
constexpr uint8_t UNKNOWN_DEVICE = 255;
constexpr const char* METEO_DEVICES[] = {"Meteo Met3", "Meteo Met3A"};
constexpr const char* TILT_DEVICES[] = {"Tilt MD900-T", "Tilt D2K-PL"};

// The position of an interval is the rate index of the reply. The values must stay ascending,
// because rateIndex takes the first one that is large enough.
constexpr uint32_t SENSOR_RATES_MS[] = {0,      100,    200,    500,    1000,   2000,   3000,
                                        4000,   5000,   6000,   10000,  12000,  15000,  20000,
                                        30000,  60000,  120000, 180000, 240000, 300000, 360000,
                                        600000, 720000, 900000, 1200000, 1800000, 3600000};

// The ASCII input item's mode as the reply codes it; 255 for a mode that
// has no code.
constexpr uint8_t ASCII_MODE_CODES[] = {2, 0, 1};
constexpr uint8_t NO_ASCII_MODE = 255;

// The real-time input link's engine option that the reply reports as 1
// (the height filter).
constexpr uint8_t INPUT_OPTION_HEIGHT_FILTER = 2;

template <class Item>
Item readSensorItem()
{
    // A failed read ends in a panic rather than an error result, so the callers have no failure
    // path for it.
    Item item;
    if (item.get() != CPI::RC_OK) {
        SYS_PANIC("rc == RC_OK:%lx, %lx", 0, 0);
    }
    return item;
}

// The comparison is exact, including case. A name outside the table yields 255, which goes into
// the reply as the device code and does not fail the request.
template <std::size_t N>
uint8_t deviceIndex(const char* name, const char* const (&table)[N])
{
    for (std::size_t i = 0; i < N; ++i) {
        if (std::strcmp(table[i], name) == 0) {
            return static_cast<uint8_t>(i);
        }
    }
    return UNKNOWN_DEVICE;
}

struct SensorSwitchT {
    uint8_t on = 0;
    uint8_t port = 0;
    uint8_t device = 0;
};

// The first entry of a sensor item; a switched-on sensor must have its
// device on its port.
template <class Item, std::size_t N>
bool readSensorSwitch(const char* const (&devices)[N], SensorSwitchT& sensor)
{
    const Item item = readSensorItem<Item>();
    // A sensor without an entry counts as switched off on port 0, which is a valid answer and not
    // a failure.
    if (item.m_vecItems.empty()) {
        sensor = SensorSwitchT{};
        return true;
    }
    const QCF::MeteoTiltCfgItemC& entry = item.m_vecItems.front();
    sensor.on = entry.isActive() ? 1 : 0;
    sensor.port = entry.getPort();
    // A switched-off sensor still reports its port, but the port is not searched for a device. The
    // device code then keeps the caller's 0, which is also the code of the first table entry, so
    // it has a meaning only while the sensor is on.
    if (sensor.on == 0) {
        return true;
    }
    CCF::PortDeviceConfigC ports = readSensorItem<CCF::PortDeviceConfigC>();
    CCF::PortDeviceConfigC::DeviceProxyPtrT device = ports.getDeviceOnPort(sensor.port);
    if (!device) {
        return false;
    }
    char name[NAME_SIZE];
    deviceName(*device, name);
    sensor.device = deviceIndex(name, devices);
    return true;
}

// Rate index and flag of a sensor item's first entry; false without one.
template <class Item>
bool readSensorSetting(uint8_t& rate, uint8_t& flag)
{
    // Without an entry both outputs stay untouched; collect relies on this to keep the values of
    // its freshly reset record.
    const Item item = readSensorItem<Item>();
    if (item.m_vecItems.empty()) {
        return false;
    }
    const QCF::MeteoTiltCfgItemC& entry = item.m_vecItems.front();
    rate = MsgConfigurationC::rateIndex(entry.m_ulRate);
    flag = entry.m_bFlag ? 1 : 0;
    return true;
}

} // namespace

long MsgCurrentConfigurationC::request(unsigned short, unsigned long)
{
    if (!isActive()) {
        return CPI::RC_OK;
    }
    const CCF::InfoConfigC info = readSensorItem<CCF::InfoConfigC>();
    m_record = CurrentConfigurationRecT{};
    // The length passed is one less than the field, which keeps room for the terminator in the
    // record reset just above.
    BSS_UTI_WCharToAscii(info.getName(), m_record.name, sizeof m_record.name - 1);
    BSS_UTI_WCharToAscii(info.getDescription(), m_record.description, sizeof m_record.description - 1);
    return output();
}

long MsgCurrentConfigurationC::output()
{
    if (!isActive()) {
        return CPI::RC_OK;
    }
    SubControllerC& port = *getSubController();
    return sentResult(isBinary(), isBinary() ? port.getQX2Encoder().writeCurrentConfiguration(m_record)
                                             : port.getTextEncoder().encodeCNF(m_record));
}

MsgControlC::MsgControlC(bool binary, unsigned char msgId, unsigned char rate, SubControllerC* subController,
                         bool active, uint32_t selection)
    : MsgBaseC(binary, msgId, rate, subController, active), m_selection(selection)
{
    scheduleNextOutput();
}

void MsgControlC::setRate(unsigned char rate)
{
    // The new code is stored before the next output is scheduled, so that the schedule follows the
    // new rate.
    setRateCode(rate);
    scheduleNextOutput();
}

long MsgControlC::request(unsigned short, unsigned long)
{
    if (!isActive()) {
        return CPI::RC_OK;
    }
    m_record = CtlRequestT{};
    m_record.binary = isBinary() ? 1 : 0;
    // The selection is echoed whole, so a selected group without an entry is still flagged and
    // carries its reset values. This differs from collect, which flags such sensor groups only
    // when they have data.
    m_record.flags = m_selection;
    if (m_selection & GROUP_METEO) {
        SensorSwitchT meteo;
        if (!readSensorSwitch<QCF::MeteoConfigC>(METEO_DEVICES, meteo)) {
            return CPI::RC_NOTOK;
        }
        m_record.meteoOn = meteo.on;
        m_record.meteoPort = meteo.port;
        m_record.meteoDevice = meteo.device;
    }
    if (m_selection & GROUP_TILT) {
        SensorSwitchT tilt;
        // A failure here drops the meteo values already read as well: the reply goes out complete
        // or not at all.
        if (!readSensorSwitch<QCF::TiltConfigC>(TILT_DEVICES, tilt)) {
            return CPI::RC_NOTOK;
        }
        m_record.tiltOn = tilt.on;
        m_record.tiltPort = tilt.port;
        m_record.tiltDevice = tilt.device;
    }
    if (m_selection & GROUP_ASCII_INPUT) {
        const CCF::AsciiInputConfigC ascii = readSensorItem<CCF::AsciiInputConfigC>();
        m_record.asciiOn = ascii.isEnabled() ? 1 : 0;
        m_record.asciiParameter = ascii.getPort();
    }
    if (m_selection & GROUP_REAL_TIME_INPUT) {
        const QCF::RtmeInConfigC input = readSensorItem<QCF::RtmeInConfigC>();
        // Without a link a default item stands in, so the option follows from that item's default
        // flags.
        const QCF::RtmeInConfigItemC link = input.m_vecItems.empty() ? QCF::RtmeInConfigItemC{} : input.m_vecItems.front();
        // This compares the whole value and does not test a bit: flags of 2 report 1, while flags
        // of 3 report 0.
        m_record.rtmeOption = link.m_ucEngineFlags == INPUT_OPTION_HEIGHT_FILTER ? 1 : 0;
    }
    return output();
}

long MsgControlC::output()
{
    if (!isActive()) {
        return CPI::RC_OK;
    }
    SubControllerC& port = *getSubController();
    return sentResult(isBinary(), isBinary() ? port.getQX2Encoder().writeControl(m_record)
                                             : port.getTextEncoder().encodeCTL(m_record));
}

MsgConfigurationC::MsgConfigurationC(bool binary, SubControllerC& subController)
    : m_binary(binary), m_subController(subController)
{
}

uint8_t MsgConfigurationC::rateIndex(uint32_t intervalMs)
{
    // An interval between two entries is rounded up to the slower one: 250 ms skips 0, 100 and 200
    // and gives index 3 (500 ms). Anything above 3600000 ms gives the last index, 26.
    for (std::size_t i = 0; i < std::size(SENSOR_RATES_MS); ++i) {
        if (SENSOR_RATES_MS[i] >= intervalMs) {
            return static_cast<uint8_t>(i);
        }
    }
    return static_cast<uint8_t>(std::size(SENSOR_RATES_MS) - 1);
}

long MsgConfigurationC::collect(uint32_t selection)
{
    m_record = CfgRequestT{};
    m_record.binary = m_binary ? 1 : 0;
    // The selection is tested first, so an unselected group is never read. The flag is set only
    // when an entry was found: a selection of 0x06 without a tilt entry replies with flags 0x02.
    if ((selection & GROUP_METEO) && readSensorSetting<QCF::MeteoConfigC>(m_record.meteoRate, m_record.meteoFlag)) {
        m_record.flags |= GROUP_METEO;
    }
    if ((selection & GROUP_TILT) && readSensorSetting<QCF::TiltConfigC>(m_record.tiltRate, m_record.tiltFlag)) {
        m_record.flags |= GROUP_TILT;
    }
    // This group has no setting to read, so its bit is simply carried over from the selection.
    m_record.flags |= selection & GROUP_ZERO_BYTE;
    if (selection & GROUP_SATELLITE) {
        m_record.satelliteOption = readSensorItem<QCF::SatSettingsConfigC>().getTrackingMode() != 0 ? 1 : 0;
        m_record.flags |= GROUP_SATELLITE;
    }
    if (selection & GROUP_ASCII_INPUT) {
        const unsigned mode = readSensorItem<CCF::AsciiInputConfigC>().getTrigger();
        // The bound is checked before the table is used. Modes 0, 1 and 2 become 2, 0 and 1; a
        // mode of 3 or more leaves the group out of the reply, and the other groups are still
        // sent.
        const uint8_t code = mode < std::size(ASCII_MODE_CODES) ? ASCII_MODE_CODES[mode] : NO_ASCII_MODE;
        if (code != NO_ASCII_MODE) {
            m_record.asciiMode = code;
            m_record.flags |= GROUP_ASCII_INPUT;
        }
    }
    return m_binary ? m_subController.getQX2Encoder().writeConfiguration(m_record)
                    : m_subController.getTextEncoder().encodeCFG(m_record);
}

} // namespace OWI
