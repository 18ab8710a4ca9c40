// Requests that change external devices: assign a device to a port (DPM),
// create, change or remove a device or bring back the factory devices
// (DCF), and drive a device - a radio's channel, a phone's or modem's
// station and connection, the gateway's connection (DCT).
#include "Bss/Bss_Tsk/BSS_TSK_Task.h"
#include "Bss/Bss_Uti/BSS_UTI_WString.h"
#include "Ccf/CCF_PortDeviceConfig.h"
#include "Ccf/Ccf_Itf/CCF_ITF_CommonInterfController.h"
#include "Ccf/Ccf_Itf/CCF_ITF_PhoneProxy.h"
#include "Ccf/Ccf_Itf/CCF_ITF_RadioProxy.h"
#include "Ccf/Ccf_Itf/CCF_ITF_RelaygateProxy.h"
#include "Ccf/Ccf_Itf/CCF_ITF_StationProxyCollection.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Owi/OWI_CodeTables.h"
#include "Owi/OWI_MsgDeviceKind.h"
#include "Owi/OWI_Processor.h"
#include "Owi/OWI_SubController.h"
#include "Owi/OWI_SubControllerContainer.h"
#include "Owi/OWI_Types.h"
#include "Qcf/QCF_CorvoConfigurator.h"
#include "Qcf/Qcf_Dev/QCF_ITF_HiddenPointProxy.h"
#include "os/FixedText.h"

#include <cstring>
#include <iterator>
#include <string>

namespace OWI {

namespace {

using CCF::ITF::DeviceProxyPtrT;

// Device classes of the requests.
enum : unsigned char {
    CLASS_NONE = 0,
    CLASS_RADIO = 1,
    CLASS_GSM_PHONE = 2,
    CLASS_MODEM = 3,
    CLASS_HIDDEN_POINT = 7,
    CLASS_METEO = 8,
    CLASS_TILT = 9,
    CLASS_SPECIAL = 10,
    CLASS_GATEWAY = 11,
    CLASS_TERMINAL = 12,
    // US phones differ from GSM phones only in the device type they map to; settings and
    // connection control take the same path for both.
    CLASS_US_PHONE = 15,
};

// Actions of a configuration request. Any other value changes nothing and is answered as not
// available.
enum : unsigned char { CREATE = 0, CHANGE = 1, REMOVE = 2, FACTORY_DEVICES = 3 };

constexpr const char* TERMINAL_NAME = "Hazel Terminal";
constexpr unsigned char TERMINAL_PORT = 4;

// The one radio model whose handshake setting is taken.
constexpr unsigned char RADIO_WITH_HANDSHAKE = 4;

// One row of a model table. The meaning of value depends on the table: a device type for radios, a
// kind for hidden points.
struct ModelT {
    unsigned char model;
    unsigned short value;
};

// Searches the table from the front. On a miss value keeps what the caller put in it, so the
// return value must be tested before value is used.
template <std::size_t N>
bool lookUp(const ModelT (&table)[N], unsigned char model, unsigned short& value)
{
    for (const ModelT& entry : table) {
        if (entry.model == model) {
            value = entry.value;
            return true;
        }
    }
    return false;
}

// The model numbers have gaps; a model without a row yields device type 0 in deviceTypeOf.
constexpr ModelT RADIO_TYPES[] = {{1, 1003}, {2, 1004}, {3, 1002}, {6, 1005}, {7, 1000}, {8, 1001}};
// Hidden-point models as the kind that the device data holds (kinds 0, 1,
// 2, 3 are device types 1014, 1013, 1011, 1010).
constexpr ModelT HIDDEN_POINT_KINDS[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 3}, {5, 1}};
// Indexed by the kind from HIDDEN_POINT_KINDS, so the order matters and no kind there may exceed
// 3. Model 5, for example, has kind 1 and so device type 1013.
constexpr unsigned short HIDDEN_POINT_TYPE_OF_KIND[] = {1014, 1013, 1011, 1010};

// Modem speeds in bit/s by index.
constexpr unsigned long PROCESSOR_DEVICES_MODEM_SPEEDS[] = {0, 2400, 4800, 9600, 14400, 19200};

constexpr const char* STATION_PREFIX = "OWI_Station_";
// Station indexes are appended as one decimal digit, so this limit cannot go above 9 without
// changing how prepareStation builds the name.
constexpr unsigned char MAX_STATION_INDEX = 4;

// Dial modes as the station keeps them.
constexpr unsigned char DIAL_MODE_OTHER = 2;
// Coordinate flags of the request: geodetic, cartesian and grid input.
constexpr unsigned char CARTESIAN_INPUT = 0x02;
// Three attempts have two pauses between them, so a connection that keeps failing holds up the
// caller for 6 s plus the time of the attempts themselves.
constexpr unsigned CONNECT_ATTEMPTS = 3;
constexpr long CONNECT_PAUSE_MS = 3000;

// Null when there is no configurator; callers test the result before they reach for the device or
// station list.
CCF::ITF::CommonInterfControllerC* portInterfacesOf(SubControllerC& port)
{
    QCF::CorvoConfiguratorC* configurator = port.getContainer().getConfigurator();
    return configurator != nullptr ? configurator->getCommonInterfaceController() : nullptr;
}

// Takes at most NAME_SIZE - 1 characters. The last element is set here because callers hand in
// uninitialised arrays; a longer name is cut, not rejected.
void widen(const char* name, char16_t (&wide)[NAME_SIZE])
{
    BSS_UTI_AsciiToWChar(wide, name, NAME_SIZE - 1);
    wide[NAME_SIZE - 1] = u'\0';
}

// Request names are narrow and the device list is searched by wide names, hence the conversion.
// Callers take an empty pointer as "no such device".
DeviceProxyPtrT findDevice(CCF::ITF::DeviceProxyCollectionC& devices, const char* name)
{
    char16_t wide[NAME_SIZE];
    widen(name, wide);
    return devices.findByName(wide);
}

// The device type that a device class and model create; 0 for none.
unsigned short deviceTypeOf(unsigned char deviceClass, unsigned char model)
{
    unsigned short value = 0;
    switch (deviceClass) {
    case CLASS_RADIO: return lookUp(RADIO_TYPES, model, value) ? value : 0;
    case CLASS_GSM_PHONE: return TYPE_GSM_PHONE;
    case CLASS_MODEM: return TYPE_MODEM;
    // Two steps, model to kind and kind to type: models 3 and 4 both have kind 3 and so both give
    // type 1010.
    case CLASS_HIDDEN_POINT: return lookUp(HIDDEN_POINT_KINDS, model, value) ? HIDDEN_POINT_TYPE_OF_KIND[value] : 0;
    case CLASS_METEO: return TYPE_METEO;
    // Model 0 selects the first tilt type; every other model number ends up at the last one.
    case CLASS_TILT: return model == 0 ? TYPE_FIRST_TILT : TYPE_LAST_TILT;
    case CLASS_SPECIAL: return 2000;
    case CLASS_GATEWAY: return TYPE_GATEWAY;
    case CLASS_TERMINAL: return TYPE_TERMINAL;
    case CLASS_US_PHONE: return TYPE_US_PHONE;
    default: return 0;
    }
}

// Code 0 is passed on as a rate of 0 and never reaches decodeBaudRate.
unsigned long baudRateOf(unsigned char code)
{
    return code == 0 ? 0 : static_cast<unsigned long>(decodeBaudRate(code));
}

// Stops at the first command that is refused. Those set before it stay in the proxy, so after a
// false result the caller must not activate or insert the device.
bool copyCommands(CCF::ITF::PhoneProxyC& phone, const char* init1, const char* init2, const char* dial,
                  const char* hangUp, const char* escape)
{
    return phone.setCommandInit1(init1) == CPI::RC_OK && phone.setCommandInit2(init2) == CPI::RC_OK &&
           phone.setCommandDial(dial) == CPI::RC_OK && phone.setCommandHangup(hangUp) == CPI::RC_OK &&
           phone.setCommandEscape(escape) == CPI::RC_OK;
}

// Model 0 takes the request's AT commands, a named model those of its
// factory device; any other model fails.
bool applyCommands(CCF::ITF::PhoneProxyC& phone, CCF::ITF::DeviceProxyCollectionC& devices,
                   const DcfRequestT& request)
{
    if (request.model == 0) {
        return copyCommands(phone, request.init1, request.init2, request.dial, request.hangUp, request.escape);
    }
    const char* name = dialerModelName(deviceTypeOf(request.deviceClass, request.model), request.model);
    DeviceProxyPtrT factory = name != nullptr ? findDevice(devices, name) : DeviceProxyPtrT();
    // The cast of an empty pointer gives null, so the one test below covers a model without a
    // name, a factory device that is not in the list and a device that is no phone. The raw
    // pointer is valid only while factory holds the device.
    auto* model = dynamic_cast<CCF::ITF::PhoneProxyC*>(factory.get());
    if (model == nullptr) {
        return false;
    }
    if (model->refresh() != CPI::RC_OK) {
        return false; // the model's commands cannot be read
    }
    return copyCommands(phone, model->getCommandInit1(), model->getCommandInit2(), model->getCommandDial(),
                        model->getCommandHangup(), model->getCommandEscape());
}

// The gateway value that the request carries.
bool applyGatewayRequest(CCF::ITF::RelaygateProxyC& gateway, const DcfRequestT& request)
{
    using DataT = CCF::ITF::RelaygateDevDataC;
    // Except for kind 0, which sets the profile alone, the value is set before the selection, so
    // the selection moves to a value only after the gateway has accepted it.
    switch (request.gatewayKind) {
    case 0: return gateway.setProfile(request.gatewayProfile) == CPI::RC_OK;
    case 1:
        return gateway.setFrequency(request.gatewayFrequency) == CPI::RC_OK &&
               gateway.setSelection(DataT::SELECTION_FREQUENCY) == CPI::RC_OK;
    case 2:
        return gateway.setPhoneNumber(request.gatewayPhone) == CPI::RC_OK &&
               gateway.setSelection(DataT::SELECTION_PHONE_NUMBER) == CPI::RC_OK;
    case 3:
        return gateway.setStationNumber(request.gatewayStation) == CPI::RC_OK &&
               gateway.setSelection(DataT::SELECTION_STATION_NUMBER) == CPI::RC_OK;
    default: return false;
    }
}

// Changes only the proxy; the caller makes the result effective, createDevice with insert and
// configureDevice with activateChanges. A false result can leave some settings already changed in
// the proxy, so neither may follow it. The serial settings come first because every class has
// them, then the handshake, then what is particular to the class.
bool applySettings(CCF::ITF::DeviceProxyC& device, CCF::ITF::DeviceProxyCollectionC& devices,
                   const DcfRequestT& request)
{
    auto* serial = dynamic_cast<CCF::ITF::RS232ProxyC*>(&device);
    if (serial == nullptr) {
        return false;
    }
    // Parity 0 switches it off, 2 means odd, and other values mean enabled but not odd: parity 1
    // gives enabled = true, odd = false. Only the value 2 asks for two stop bits.
    if (serial->setBaudRate(baudRateOf(request.baudCode)) != CPI::RC_OK ||
        serial->setOptParityEnabled(request.parity != 0) != CPI::RC_OK ||
        serial->setOptParityOdd(request.parity == 2) != CPI::RC_OK ||
        serial->setOptDataBits(request.dataBits) != CPI::RC_OK ||
        serial->setOptTwoStopBits(request.stopBits == 2) != CPI::RC_OK) {
        return false;
    }
    // Other radios are finished here and keep the handshake setting they have, whatever the
    // request says.
    if (request.deviceClass == CLASS_RADIO && request.model != RADIO_WITH_HANDSHAKE) {
        return true;
    }
    // The option is the inverse of the request's value: handshake 0 turns local on, anything else
    // turns it off.
    if (serial->setOptLocal(request.handshake == 0) != CPI::RC_OK) {
        return false;
    }
    switch (request.deviceClass) {
    case CLASS_GSM_PHONE:
    case CLASS_US_PHONE: {
        auto* phone = dynamic_cast<CCF::ITF::PhoneProxyC*>(&device);
        // An empty PIN or PUK means "not given" and is not passed on, so it does not overwrite the
        // one in the proxy.
        return phone != nullptr && (request.pin[0] == '\0' || phone->setPin(request.pin) == CPI::RC_OK) &&
               (request.puk[0] == '\0' || phone->setPuk(request.puk) == CPI::RC_OK) &&
               applyCommands(*phone, devices, request);
    }
    case CLASS_MODEM: {
        auto* modem = dynamic_cast<CCF::ITF::PhoneProxyC*>(&device);
        return modem != nullptr && applyCommands(*modem, devices, request);
    }
    case CLASS_HIDDEN_POINT: {
        auto* hiddenPoint = dynamic_cast<QCF::ITF::HiddenPointProxyC*>(&device);
        unsigned short kind = 0;
        if (hiddenPoint == nullptr || !lookUp(HIDDEN_POINT_KINDS, request.model, kind)) {
            return false;
        }
        // The device data takes the kind, not the model or the device type: a request for model 4
        // stores 3 here.
        hiddenPoint->getDeviceData(true)->setType(kind);
        return true;
    }
    case CLASS_GATEWAY: {
        auto* gateway = dynamic_cast<CCF::ITF::RelaygateProxyC*>(&device);
        return gateway != nullptr && applyGatewayRequest(*gateway, request);
    }
    // The remaining classes have no settings beyond the serial ones, so they are complete at this
    // point.
    default: return true;
    }
}

// The list's order decides when several devices share the type. An empty pointer ends the walk and
// is also the result when none matches.
DeviceProxyPtrT firstDeviceOfType(CCF::ITF::DeviceProxyCollectionC& devices, unsigned short type)
{
    CCF::ITF::DeviceProxyIteratorC walk(&devices);
    for (DeviceProxyPtrT device = walk.first(); device; device = walk.next()) {
        if (device->getDeviceType() == type) {
            return device;
        }
    }
    return DeviceProxyPtrT();
}

// A new device starts as a clone of the first listed device of the same type, so whatever the
// request does not carry comes from that one. Without a device of the type in the list nothing can
// be created.
bool createDevice(CCF::ITF::DeviceProxyCollectionC& devices, const DcfRequestT& request)
{
    const unsigned short type = deviceTypeOf(request.deviceClass, request.model);
    DeviceProxyPtrT pattern = firstDeviceOfType(devices, type);
    DeviceProxyPtrT device = pattern ? devices.clone(pattern) : DeviceProxyPtrT();
    if (!device) {
        return false;
    }
    char16_t wide[NAME_SIZE];
    widen(request.deviceName, wide);
    device->setName(wide);
    // Inserting comes last: if a setting is refused, the clone is dropped and the list stays as it
    // was.
    return applySettings(*device, devices, request) && devices.insert(device) == CPI::RC_OK;
}

// The station that a phone or modem dials, made when missing, with the
// request's phone number.
CCF::ITF::StationProxyPtrT prepareStation(CCF::ITF::StationProxyCollectionC& stations, const DctRequestT& request)
{
    if (request.stationIndex > MAX_STATION_INDEX) {
        return CCF::ITF::StationProxyPtrT();
    }
    std::string name = STATION_PREFIX;
    if (request.stationIndex != 0) {
        // Index 3 gives "OWI_Station_3"; index 0 adds no digit and uses the bare prefix as the
        // name.
        name += static_cast<char>('0' + request.stationIndex);
    }
    char16_t wide[CDT::FIL::RECORD_NAME_LENGTH] = {};
    BSS_UTI_AsciiToWChar(wide, name.c_str(), CDT::FIL::RECORD_NAME_LENGTH - 1);
    CCF::ITF::StationProxyPtrT station = stations.findByName(wide);
    if (!station) {
        station = stations.generateNew();
        // The whole array is copied, terminator and zero padding included. The name has to be in
        // the record before the insert, as later requests find the station by it.
        std::memcpy(station->getData()->getRecord().header.name, wide, sizeof wide);
        if (stations.insert(station) != CPI::RC_OK) {
            return CCF::ITF::StationProxyPtrT();
        }
    }
    CCF::ITF::StationDataC* data = station->getData();
    if (data == nullptr) {
        return CCF::ITF::StationProxyPtrT();
    }
    CDT::FIL::StationDataT& stored = data->getRecord().data;
    // Done for found and new stations alike, so a repeated request can change the number. This
    // only edits the station's data; controlDialler hands it to the collection with change().
    OS::copyText(stored.text, request.stationPhone);
    return station;
}

// The phone's part of the station: dial mode and, when given, the
// position - the three values of the request's cartesian input, else its
// two plane values and the height.
void applyStationPosition(CDT::FIL::StationDataT& stored, const DctRequestT& request)
{
    // Modes 0 and 1 are kept as they are; everything from 2 upwards is stored as 2.
    stored.kind = request.dialMode <= 1 ? request.dialMode : DIAL_MODE_OTHER;
    if (request.positionGiven != 1) {
        // Only the flag is cleared; the old coordinate values stay in the record but no longer
        // count as given.
        stored.flags &= static_cast<uint8_t>(~CDT::FIL::StationDataT::HAS_COORDINATES);
        return;
    }
    stored.flags |= CDT::FIL::StationDataT::HAS_COORDINATES;
    const bool cartesian = (request.coordinateFlags & CARTESIAN_INPUT) != 0;
    // With the cartesian flag, request elements 2, 3 and 4 are taken, otherwise 0, 1 and 4; the
    // third value comes from element 4 in both cases.
    stored.coordinates[0] = request.coordinates[cartesian ? 2 : 0];
    stored.coordinates[1] = request.coordinates[cartesian ? 3 : 1];
    stored.coordinates[2] = request.coordinates[4];
}

// The connect call is passed in because phones and gateways connect through different methods,
// while both hang up through disconnect(). Any connect value other than 1 hangs up, and that is
// tried once only.
template <class ConnectT>
unsigned char connectOrHangUp(const DctRequestT& request, ConnectT connect, CCF::ITF::DeviceProxyC& device)
{
    if (request.connect != 1) {
        return device.disconnect() == CPI::RC_OK ? RESULT_DONE : RESULT_NOT_AVAILABLE;
    }
    for (unsigned attempt = 1;; ++attempt) {
        if (connect() == CPI::RC_OK) {
            return RESULT_DONE;
        }
        // Tested before the pause, so the last failure is reported at once instead of after
        // another 3 s.
        if (attempt == CONNECT_ATTEMPTS) {
            return RESULT_NOT_AVAILABLE;
        }
        BSS::TSK::TaskC::delay(CONNECT_PAUSE_MS);
    }
}

// The order matters: the station is prepared, the phone is pointed at it by name, both are stored,
// and only then is the connection made, so that it uses this request's number and settings. Any
// failure before that returns without connecting or hanging up.
unsigned char controlDialler(CCF::ITF::PhoneProxyC& phone, CCF::ITF::StationProxyCollectionC& stations,
                             const DctRequestT& request, bool isPhone)
{
    CCF::ITF::StationProxyPtrT station = prepareStation(stations, request);
    if (!station) {
        return RESULT_NOT_AVAILABLE;
    }
    if (phone.setStationName(station->getData()->getRecord().header.name) != CPI::RC_OK) {
        return RESULT_NOT_AVAILABLE;
    }
    if (isPhone) {
        // Modems skip this block: their station gets only the phone number, and their speed and
        // connection element stay unchanged.
        applyStationPosition(station->getData()->getRecord().data, request);
        // The range test must stand before the table access. Codes 0 to 5 are valid; code 3, for
        // example, sets 9600 bit/s.
        if (request.speedCode >= std::size(PROCESSOR_DEVICES_MODEM_SPEEDS) ||
            phone.setSpeedValue(PROCESSOR_DEVICES_MODEM_SPEEDS[request.speedCode]) != CPI::RC_OK ||
            phone.setConnectionElement(request.connectionElement) != CPI::RC_OK) {
            return RESULT_NOT_AVAILABLE;
        }
    }
    if (stations.change(station) != CPI::RC_OK || phone.activateChanges() != CPI::RC_OK) {
        return RESULT_NOT_AVAILABLE;
    }
    return connectOrHangUp(request, [&phone] { return phone.connectDirect(); }, phone);
}

// 8 without device list, 2 for an unknown device or the field terminal on
// a port other than 4, 5 for a device of another class or a port that
// cannot take it, 8 when the port settings cannot be activated.
unsigned char assignDeviceToPort(SubControllerC& port, const DpmRequestT& request)
{
    CCF::ITF::CommonInterfControllerC* interfaces = portInterfacesOf(port);
    if (interfaces == nullptr) {
        return RESULT_NOT_AVAILABLE;
    }
    // Compared by name before the device is looked up, so the wrong port is refused whether or not
    // the terminal is in the list.
    if (std::strcmp(request.deviceName, TERMINAL_NAME) == 0 && request.port != TERMINAL_PORT) {
        return RESULT_OUT_OF_RANGE;
    }
    DeviceProxyPtrT device = findDevice(*interfaces->getDeviceProxyCollection(), request.deviceName);
    if (!device) {
        return RESULT_OUT_OF_RANGE;
    }
    if (!isDeviceTypeInClass(device->getDeviceType(), request.deviceClass)) {
        return RESULT_REFUSED;
    }
    // The assignment is first made in this local item, after reading it with get(); if the port
    // cannot take the device, the function returns before activate() is reached.
    CCF::PortDeviceConfigC item;
    if (item.get() != CPI::RC_OK || item.setDeviceActiveOnPort(device, request.port) != CPI::RC_OK) {
        return RESULT_REFUSED;
    }
    return item.activate(true) == CPI::RC_OK ? RESULT_DONE : RESULT_NOT_AVAILABLE;
}

// 0 done, 8 on any failure; a device that could not be completed is never
// left in the device list.
unsigned char configureDevice(SubControllerC& port, const DcfRequestT& request)
{
    CCF::ITF::CommonInterfControllerC* interfaces = portInterfacesOf(port);
    if (interfaces == nullptr) {
        return RESULT_NOT_AVAILABLE;
    }
    CCF::ITF::DeviceProxyCollectionC& devices = *interfaces->getDeviceProxyCollection();
    bool done = false;
    switch (request.action) {
    case CREATE: done = createDevice(devices, request); break;
    case CHANGE: {
        DeviceProxyPtrT device = findDevice(devices, request.deviceName);
        // Each step runs only if the one before it succeeded, so changes are not activated after
        // an unknown name or a refused setting.
        done = device && applySettings(*device, devices, request) && device->activateChanges() == CPI::RC_OK;
        break;
    }
    case REMOVE: {
        DeviceProxyPtrT device = findDevice(devices, request.deviceName);
        done = device && devices.remove(device) == CPI::RC_OK;
        break;
    }
    case FACTORY_DEVICES:
        devices.addFactoryDevices();
        done = true;
        break;
    default: break;
    }
    return done ? RESULT_DONE : RESULT_NOT_AVAILABLE;
}

// 0 done, 4 when a radio refuses the channel, 8 on any other failure. A
// connection is tried up to three times, 3 s apart.
unsigned char controlDevice(SubControllerC& port, const DctRequestT& request)
{
    CCF::ITF::CommonInterfControllerC* interfaces = portInterfacesOf(port);
    // A missing interface controller also gives a null station list, so the single test below
    // makes both pointers usable.
    CCF::ITF::StationProxyCollectionC* stations =
        interfaces != nullptr ? interfaces->getStationProxyCollection() : nullptr;
    if (stations == nullptr) {
        return RESULT_NOT_AVAILABLE;
    }
    DeviceProxyPtrT device = findDevice(*interfaces->getDeviceProxyCollection(), request.deviceName);
    if (!device) {
        return RESULT_NOT_AVAILABLE;
    }
    if (device->refresh() != CPI::RC_OK) {
        return RESULT_NOT_AVAILABLE; // its stored settings cannot be read
    }
    switch (request.deviceClass) {
    // Nothing is driven, but the device has been found and refreshed by now, so "done" tells the
    // sender that it exists and its settings can be read.
    case CLASS_NONE: return RESULT_DONE;
    case CLASS_RADIO: {
        auto* radio = dynamic_cast<CCF::ITF::RadioProxyC*>(device.get());
        if (radio == nullptr) {
            return RESULT_NOT_AVAILABLE;
        }
        // A refused channel has its own result code, and returning here keeps it from being
        // activated.
        if (radio->setChannel(static_cast<short>(request.channel)) != CPI::RC_OK) {
            return RESULT_ANSWER_FAILED;
        }
        return radio->activateChanges() == CPI::RC_OK ? RESULT_DONE : RESULT_NOT_AVAILABLE;
    }
    case CLASS_GSM_PHONE:
    case CLASS_US_PHONE:
    case CLASS_MODEM: {
        auto* phone = dynamic_cast<CCF::ITF::PhoneProxyC*>(device.get());
        if (phone == nullptr) {
            return RESULT_NOT_AVAILABLE;
        }
        return controlDialler(*phone, *stations, request, request.deviceClass != CLASS_MODEM);
    }
    case CLASS_GATEWAY: {
        auto* gateway = dynamic_cast<CCF::ITF::RelaygateProxyC*>(device.get());
        if (gateway == nullptr) {
            return RESULT_NOT_AVAILABLE;
        }
        return connectOrHangUp(request, [gateway] { return gateway->connect(); }, *gateway);
    }
    // Classes such as hidden points, meteo and tilt sensors can be configured but have nothing to
    // drive here.
    default: return RESULT_NOT_AVAILABLE;
    }
}

} // namespace

int ProcessorC::carryOutDPM(const DpmRequestT& request, const RequestKindT&)
{
    return assignDeviceToPort(*m_subController, request);
}

int ProcessorC::carryOutDCF(const DcfRequestT& request, const RequestKindT&)
{
    return configureDevice(*m_subController, request);
}

// Connection attempts and their pauses run inside this call, so the result is not returned until
// the last attempt is over.
int ProcessorC::carryOutDCT(const DctRequestT& request, const RequestKindT&)
{
    return controlDevice(*m_subController, request);
}

} // namespace OWI
