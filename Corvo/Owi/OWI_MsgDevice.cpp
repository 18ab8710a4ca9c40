/*
 * Answers two questions about the devices on the receiver's interfaces: how a device found by name
 * is set up, and what the device on a port is doing. Both request() methods find the device proxy,
 * refresh it, reset m_record and fill the fields that suit the device, then output() passes the
 * record to the binary or text encoder. The settings answer picks its fields by the proxy's class,
 * the state answer mainly by the kind number from deviceKind(). Fields that do not apply keep
 * their reset values, and a failed step returns its code with nothing sent.
 */
#include "Owi/OWI_MsgDevice.h"

#include "Bss/Bss_Tsk/SYS_Panic.h"
#include "Bss/Bss_Uti/BSS_UTI_WString.h"
#include "Ccf/CCF_PortDeviceConfig.h"
#include "Ccf/Ccf_Itf/CCF_ITF_CommonInterfController.h"
#include "Ccf/Ccf_Itf/CCF_ITF_PhoneProxy.h"
#include "Ccf/Ccf_Itf/CCF_ITF_RadioProxy.h"
#include "Ccf/Ccf_Itf/CCF_ITF_RelaygateProxy.h"
#include "Ccf/Ccf_Itf/CCF_ITF_StationProxyCollection.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Owi/Nmea/OWI_NMEA_Encoder.h"
#include "Owi/OWI_CodeTables.h"
#include "Owi/OWI_MsgDeviceKind.h"
#include "Owi/OWI_SubController.h"
#include "Owi/OWI_SubControllerContainer.h"
#include "Qcf/QCF_CorvoConfigurator.h"
#include "Qcf/Qcf_Itf/QCF_ITF_CorvoInterfController.h"
#include "os/FixedText.h"

namespace OWI {

namespace {

using OS::copyText;

// Phone states while a connection stands.
constexpr unsigned short STATE_CONNECTING = 8;
constexpr unsigned short STATE_CONNECTED = 9;
constexpr unsigned char DEVICE_SETTINGS_ACTION = 1;

enum : unsigned char { GATEWAY_PROFILE = 0, GATEWAY_FREQUENCY = 1, GATEWAY_PHONE = 2, GATEWAY_STATION = 3 };

// Gives null when the configurator or its interface controller is absent, so callers have to test
// the result before they use it.
CCF::ITF::CommonInterfControllerC* interfacesOf(SubControllerC& port)
{
    QCF::CorvoConfiguratorC* configurator = port.getContainer().getConfigurator();
    return configurator != nullptr ? configurator->getCommonInterfaceController() : nullptr;
}

void fillSerialSettings(CCF::ITF::RS232ProxyC& serial, DcfRequestT& record)
{
    unsigned long baud = 0;
    bool parity = false;
    bool odd = false;
    bool twoStopBits = false;
    bool local = false;
    unsigned char dataBits = 0;
    // The results of these getters are not looked at; a getter that leaves its argument alone
    // yields the zero or false set above.
    serial.getBaudRate(baud);
    serial.getOptParityEnabled(parity);
    serial.getOptParityOdd(odd);
    serial.getOptDataBits(dataBits);
    serial.getOptTwoStopBits(twoStopBits);
    serial.getOptLocal(local);
    record.baudCode = encodeBaudRate(static_cast<long>(baud));
    // The odd flag counts only with parity enabled: off gives 0 whatever odd says, on gives 1 for
    // even and 2 for odd.
    record.parity = !parity ? 0 : (odd ? 2 : 1);
    record.dataBits = dataBits;
    record.stopBits = twoStopBits ? 2 : 1;
    record.handshake = local ? 0 : 2;
}

// The five AT commands of a phone or modem that the user made.
void fillCommands(CCF::ITF::PhoneProxyC& phone, DcfRequestT& record)
{
    const CCF::ITF::PhoneDataC* data = phone.getDeviceData(true);
    copyText(record.init1, data->getCommandInit1());
    copyText(record.init2, data->getCommandInit2());
    copyText(record.dial, data->getCommandDial());
    copyText(record.hangUp, data->getCommandHangup());
    copyText(record.escape, data->getCommandEscape());
}

// The gateway's way to the reference data service picks the value that
// the answer carries.
void fillGateway(CCF::ITF::RelaygateProxyC& gateway, DcfRequestT& record)
{
    const CCF::ITF::RelaygateDevDataC* data = gateway.getDeviceData(true);
    record.gatewayProfile = data->getProfile();
    record.gatewayFrequency = static_cast<float>(data->getFrequency());
    copyText(record.gatewayPhone, data->getPhoneNumber());
    record.gatewayStation = data->getStationNumber();
    // All four values are filled in above; gatewayKind tells which of them applies. A selection
    // without a case of its own is reported as the profile, so the field is set on every path.
    switch (data->getSelection()) {
    case CCF::ITF::RelaygateDevDataC::SELECTION_FREQUENCY: record.gatewayKind = GATEWAY_FREQUENCY; break;
    case CCF::ITF::RelaygateDevDataC::SELECTION_PHONE_NUMBER: record.gatewayKind = GATEWAY_PHONE; break;
    case CCF::ITF::RelaygateDevDataC::SELECTION_STATION_NUMBER: record.gatewayKind = GATEWAY_STATION; break;
    default: record.gatewayKind = GATEWAY_PROFILE; break;
    }
}

bool isConnectionUp(CCF::ITF::CDDevProxyC& device)
{
    const unsigned short state = device.getState();
    return state == STATE_CONNECTING || state == STATE_CONNECTED;
}

// The station a phone or modem dials, as the device state reports it.
void fillStation(CCF::ITF::PhoneProxyC& phone, CCF::ITF::StationProxyCollectionC* stations, DctRequestT& record,
                 bool withPosition)
{
    const char16_t* name = phone.getStationName();
    // The list is searched only for a name that is present and not empty. Without a matching
    // station the function returns and the record's station fields stay as they were reset, which
    // is not an error for the caller.
    CCF::ITF::StationProxyPtrT station =
        stations != nullptr && name != nullptr && name[0] != u'\0' ? stations->findByName(name) : nullptr;
    CCF::ITF::StationDataC* data = station ? station->getData() : nullptr;
    if (data == nullptr) {
        return;
    }
    BSS_UTI_WCharToAscii(name, record.stationPhone, sizeof record.stationPhone - 1);
    if (!withPosition) {
        return;
    }
    const CDT::FIL::StationDataT& stored = data->getRecord().data;
    // Kinds 0 and 1 go out unchanged and a higher one becomes 2, so a stored kind of 5 is reported
    // as 2.
    record.dialMode = stored.kind <= 1 ? stored.kind : 2;
    record.positionGiven = (stored.flags & CDT::FIL::StationDataT::HAS_COORDINATES) ? 1 : 0;
    if (record.positionGiven == 1) {
        // Reported as three cartesian values.
        record.coordinateKind = 0;
        record.coordinateFlags = 2;
        // The three values go to elements 2 to 4; elements 0 and 1 are left as the record was
        // reset.
        record.coordinates[2] = stored.coordinates[0];
        record.coordinates[3] = stored.coordinates[1];
        record.coordinates[4] = stored.coordinates[2];
    }
}

} // namespace

MsgDeviceConfigurationC::MsgDeviceConfigurationC(bool binary, unsigned char msgId, unsigned char rate,
                                                 SubControllerC* subController, bool active, const char* deviceName)
    : MsgBaseC(binary, msgId, rate, subController, active)
{
    copyText(m_deviceName, deviceName);
}

long MsgDeviceConfigurationC::request(unsigned short, unsigned long)
{
    if (!isActive()) {
        return CPI::RC_OK;
    }
    CCF::ITF::CommonInterfControllerC* interfaces = interfacesOf(*getSubController());
    if (interfaces == nullptr) {
        return CPI::RC_FATAL;
    }
    // The device list is searched by wide name, so the stored name is widened first. The zeroed
    // buffer and the limit of NAME_SIZE - 1 keep it terminated.
    char16_t wide[NAME_SIZE] = {};
    BSS_UTI_AsciiToWChar(wide, m_deviceName, NAME_SIZE - 1);
    CCF::ITF::DeviceProxyPtrT device = interfaces->getDeviceProxyCollection()->findByName(wide);
    if (!device) {
        return CPI::RC_NA;
    }
    m_record = DcfRequestT{};
    m_record.binary = isBinary() ? 1 : 0;
    m_record.action = DEVICE_SETTINGS_ACTION;
    // Settings that cannot be read from the list are not answered.
    if (device->refresh() != CPI::RC_OK) {
        return CPI::RC_NOTOK;
    }
    deviceName(*device, m_record.deviceName);
    m_record.deviceClass = deviceKind(device->getDeviceType(), DeviceReplyT::SETTINGS);
    m_record.model = deviceModelCode(*device);
    // This cast and the two below are independent tests, not alternatives: a device that passes
    // several of them contributes several groups of fields.
    if (auto* serial = dynamic_cast<CCF::ITF::RS232ProxyC*>(device.get())) {
        fillSerialSettings(*serial, m_record);
    }
    const unsigned short type = device->getDeviceType();
    auto* phone = dynamic_cast<CCF::ITF::PhoneProxyC*>(device.get());
    // Being a phone proxy is not enough: the commands are reported for these three device types,
    // and not for a built-in device, whose command fields stay empty.
    if (phone != nullptr && (type == TYPE_MODEM || type == TYPE_GSM_PHONE || type == TYPE_US_PHONE) &&
        !isBuiltInDevice(*device)) {
        // The PIN and PUK fields stay empty: stored SIM codes never leave
        // the receiver.
        fillCommands(*phone, m_record);
    }
    if (auto* gateway = dynamic_cast<CCF::ITF::RelaygateProxyC*>(device.get())) {
        fillGateway(*gateway, m_record);
    }
    return output();
}

long MsgDeviceConfigurationC::output()
{
    if (!isActive()) {
        return CPI::RC_OK;
    }
    SubControllerC& port = *getSubController();
    return sentResult(isBinary(), isBinary() ? port.getQX2Encoder().writeDeviceConfiguration(m_record)
                                             : port.getTextEncoder().encodeDCF(m_record));
}

MsgDeviceControlC::MsgDeviceControlC(bool binary, unsigned char msgId, unsigned char rate,
                                     SubControllerC* subController, bool active, unsigned char port)
    : MsgBaseC(binary, msgId, rate, subController, active), m_port(port)
{
}

long MsgDeviceControlC::request(unsigned short, unsigned long)
{
    if (!isActive()) {
        return CPI::RC_OK;
    }
    CCF::PortDeviceConfigC ports;
    if (ports.get() != CPI::RC_OK) {
        SYS_PANIC("rc == RC_OK:%lx, %lx", 0, 0);
        return CPI::RC_FATAL;
    }
    unsigned char port = m_port;
    // Port 0 stands for the port this output belongs to, and its index is converted to a port
    // number. Any other value, such as 2, is taken as a port number directly and skips the
    // conversion.
    if (port == 0 && QCF::ITF::indexToPortNumber(getSubController()->getPortIndex(), port) != CPI::RC_OK) {
        return CPI::RC_NOTOK;
    }
    CCF::PortDeviceConfigC::DeviceProxyPtrT device = ports.getDeviceOnPort(port);
    if (!device) {
        return CPI::RC_NOTOK;
    }
    // A device of the port that is not in the list (a network port's) answers
    // with what it holds.
    (void)device->refresh();
    m_record = DctRequestT{};
    m_record.binary = isBinary() ? 1 : 0;
    // Despite its name, this field carries the port number here, with 0 already replaced by the
    // real port.
    m_record.stationIndex = port;
    deviceReplyName(*device, isBinary(), m_record.deviceName);
    CCF::ITF::CommonInterfControllerC* interfaces = interfacesOf(*getSubController());
    if (interfaces == nullptr) {
        return CPI::RC_FATAL;
    }
    const unsigned short type = device->getDeviceType();
    const unsigned char kind = deviceKind(type, DeviceReplyT::STATE);
    m_record.deviceClass = kind;
    auto* phone = dynamic_cast<CCF::ITF::PhoneProxyC*>(device.get());
    switch (kind) {
    // For these kinds the answer is complete with the port, the device name and the class.
    case 0:
    case 8:
    case 9:
    case 10: break;
    case 1:
        // Kind 1 needs a channel from a radio proxy. The exception is TYPE_GENERIC_RADIO, which is
        // answered even without such a proxy, its channel left at the reset value.
        if (auto* radio = dynamic_cast<CCF::ITF::RadioProxyC*>(device.get())) {
            short channel = 0;
            if (radio->getChannel(channel) != CPI::RC_OK) {
                return CPI::RC_NOTOK; // a radio that cannot say its channel
            }
            m_record.channel = static_cast<uint16_t>(channel);
        } else if (type != TYPE_GENERIC_RADIO) {
            return CPI::RC_NOTOK;
        }
        break;
    case 2:
    case 3:
    case 15:
        if (phone == nullptr) {
            return CPI::RC_NOTOK;
        }
        // Kinds 2 and 15 report the station with dial mode and position, followed by speed and
        // connection element. Kind 3 reports just the station's name and, like the others, whether
        // a connection stands.
        fillStation(*phone, interfaces->getStationProxyCollection(), m_record, kind != 3);
        if (kind != 3) {
            m_record.speedCode = encodeModemSpeed(phone->getSpeedValue());
            m_record.connectionElement = phone->getConnectionElement() != 0 ? 1 : 0;
        }
        m_record.connect = isConnectionUp(*phone) ? 1 : 0;
        break;
    // The condition groups as (gateway and connected) ? 1 : 0, so another type of kind 11 reports
    // 0 even while it is connected.
    case 11: m_record.connect = type == TYPE_GATEWAY && device->isConnected() ? 1 : 0; break;
    default: return CPI::RC_NOTOK; // the terminal, hidden-point devices and unknown kinds
    }
    return output();
}

long MsgDeviceControlC::output()
{
    if (!isActive()) {
        return CPI::RC_OK;
    }
    // The record is sent as the last request() left it; the device is not asked again here.
    SubControllerC& port = *getSubController();
    return sentResult(isBinary(), isBinary() ? port.getQX2Encoder().writeDeviceControl(m_record)
                                             : port.getTextEncoder().encodeDCT(m_record));
}

} // namespace OWI
