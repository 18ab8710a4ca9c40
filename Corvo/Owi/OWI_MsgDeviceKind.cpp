/*
 * Translates between a device's type, name and model and the compact codes that device replies
 * carry. deviceKind works from the type number and the reply alone, while deviceModelCode also
 * asks the proxy whether the device is built in and, for modems, phones and meteo sensors, looks
 * its name up in the tables below. dialerModelName reads the modem and phone tables the other way
 * round. Nothing is kept between calls, and the name functions write into the caller's buffer.
 */
#include "Owi/OWI_MsgDeviceKind.h"

#include "Bss/Bss_Uti/BSS_UTI_WString.h"
#include "Ccf/Ccf_Itf/CCF_ITF_DeviceProxy.h"
#include "Ccf/Ccf_Itf/CCF_ITF_RelaygateProxy.h"

#include <cstring>
#include <iterator>

namespace OWI {

namespace {

constexpr unsigned char GENERATOR_BUILT_IN = 1;

struct NamedModelT {
    const char* name;
    unsigned char model;
};

// Codes are unique within a table, so both lookups undo each other: "Siemens TC35" gives 8, and 8
// gives "Siemens TC35". GSM and US phones share this table.
constexpr NamedModelT PHONE_MODELS[] = {
    {"Siemens M20", 3},   {"Siemens S25/S35i", 4}, {"Siemens TC35", 8},
    {"Siemens MC45", 9},  {"Ericsson DM25", 10},   {"Wavecom M1200", 11},
};
constexpr NamedModelT MODEM_MODELS[] = {{"U.S.Robotics 56K", 2}, {"Modem", 1}};
constexpr NamedModelT METEO_MODELS[] = {{"Meteo Met3A", 1}};

template <std::size_t N>
const char* nameByModel(unsigned char model, const NamedModelT (&table)[N])
{
    for (const NamedModelT& entry : table) {
        if (entry.model == model) {
            return entry.name;
        }
    }
    return nullptr;
}

template <std::size_t N>
unsigned char modelByName(const char* name, const NamedModelT (&table)[N])
{
    for (const NamedModelT& entry : table) {
        if (std::strcmp(entry.name, name) == 0) {
            return entry.model;
        }
    }
    // No table entry uses 0, so it can stand for an unknown name.
    return 0;
}

// Radios 1000..1005, instruments 2..6 and hidden-point devices 1010..1014.
constexpr unsigned char RADIO_MODELS[] = {7, 8, 3, 1, 2, 6};
// Indexed by type minus the first type of the range: type 5 is entry 3 and gives 1. The lookup
// checks only the type range, so the number of entries must match that range.
constexpr unsigned char INSTRUMENT_MODELS[] = {0, 2, 2, 1, 3};
constexpr unsigned char HIDDEN_POINT_MODELS[] = {3, 2, 0, 1, 0};

} // namespace

unsigned char deviceKind(unsigned short type, DeviceReplyT reply)
{
    if (type >= TYPE_FIRST_INSTRUMENT && type <= TYPE_LAST_INSTRUMENT) {
        return 10;
    }
    if (type >= TYPE_FIRST_RADIO && type < TYPE_GENERIC_RADIO) {
        return 1;
    }
    if (type >= TYPE_FIRST_HIDDEN_POINT && type <= TYPE_LAST_HIDDEN_POINT) {
        return 7;
    }
    if (type >= TYPE_FIRST_TILT && type <= TYPE_LAST_TILT) {
        return 9;
    }
    switch (type) {
    case TYPE_SERIAL: return 0;
    case TYPE_TERMINAL: return reply == DeviceReplyT::SETTINGS ? 12 : 13;
    // The radio range test above stops short of this type because its kind depends on the reply.
    case TYPE_GENERIC_RADIO: return reply == DeviceReplyT::SETTINGS ? NO_DEVICE_KIND : 1;
    case TYPE_MODEM: return 3;
    case TYPE_GSM_PHONE: return 2;
    case TYPE_US_PHONE: return 15;
    case TYPE_METEO: return 8;
    case TYPE_GATEWAY: return 11;
    default: return NO_DEVICE_KIND;
    }
}

const char* dialerModelName(unsigned short deviceType, unsigned char model)
{
    switch (deviceType) {
    case TYPE_MODEM: return nameByModel(model, MODEM_MODELS);
    case TYPE_GSM_PHONE:
    case TYPE_US_PHONE: return nameByModel(model, PHONE_MODELS);
    default: return nullptr;
    }
}

bool isBuiltInDevice(CCF::ITF::DeviceProxyC& device)
{
    return device.getGenerator() == GENERATOR_BUILT_IN;
}

unsigned char deviceModelCode(CCF::ITF::DeviceProxyC& device)
{
    const unsigned short type = device.getDeviceType();
    if (type >= TYPE_FIRST_INSTRUMENT && type <= TYPE_LAST_INSTRUMENT) {
        return INSTRUMENT_MODELS[type - TYPE_FIRST_INSTRUMENT];
    }
    if (type >= TYPE_FIRST_HIDDEN_POINT && type <= TYPE_LAST_HIDDEN_POINT) {
        return HIDDEN_POINT_MODELS[type - TYPE_FIRST_HIDDEN_POINT];
    }
    // Instruments and hidden-point devices are answered before this test, so user-defined ones
    // keep their code; from here on a user-defined device gives 0.
    if (!isBuiltInDevice(device)) {
        return 0;
    }
    // Bounded by the table size: 1003 reads entry 3 and gives 1, while 1006 has no entry and ends
    // in the default below.
    if (type >= TYPE_FIRST_RADIO && type < TYPE_FIRST_RADIO + std::size(RADIO_MODELS)) {
        return RADIO_MODELS[type - TYPE_FIRST_RADIO];
    }
    if (type >= TYPE_FIRST_TILT && type <= TYPE_LAST_TILT) {
        return static_cast<unsigned char>(type - TYPE_FIRST_TILT);
    }
    char name[NAME_SIZE];
    deviceName(device, name);
    switch (type) {
    case TYPE_MODEM: return modelByName(name, MODEM_MODELS);
    case TYPE_GSM_PHONE:
    case TYPE_US_PHONE: return modelByName(name, PHONE_MODELS);
    case TYPE_METEO: return modelByName(name, METEO_MODELS);
    case TYPE_GATEWAY: {
        // The type number does not prove the proxy's class, so a failed cast counts as 0.
        auto* gateway = dynamic_cast<CCF::ITF::RelaygateProxyC*>(&device);
        return gateway != nullptr && gateway->isFKPApplied() ? 1 : 0;
    }
    default: return 0;
    }
}

void deviceName(CCF::ITF::DeviceProxyC& device, char (&name)[NAME_SIZE])
{
    char16_t wide[CCF::ITF::DeviceProxyC::NAME_LENGTH] = {};
    device.getName(wide);
    BSS_UTI_WCharToAscii(wide, name, CCF::ITF::DeviceProxyC::NAME_LENGTH);
}

void deviceReplyName(CCF::ITF::DeviceProxyC& device, bool binary, char (&name)[NAME_SIZE])
{
    if (!isBuiltInDevice(device)) {
        deviceName(device, name);
        return;
    }
    // The name moves up one place behind the mark, hence the second buffer; NAME_SIZE - 1 bytes
    // then fill the rest of the target exactly.
    char plain[NAME_SIZE];
    deviceName(device, plain);
    name[0] = binary ? '*' : '|';
    std::memcpy(name + 1, plain, NAME_SIZE - 1); // a device name has at most 16 characters
}

} // namespace OWI
