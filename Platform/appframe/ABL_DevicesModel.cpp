/*
 * Compares devices with the model's current one and turns a device's type number into display
 * text. Numbers are looked up in a table of ranges, with type 0 decided by the proxy's class and a
 * general token for numbers outside the table.
 */
#include "appframe/ABL_DevicesModel.h"

#include "Ccf/Ccf_Itf/CCF_ITF_RadioProxy.h"

namespace ABL {

namespace {

constexpr unsigned short TOK_RS232 = 7720;
constexpr unsigned short TOK_TERMINAL = 7721;
constexpr unsigned short TOK_EXPORT = 7722;
constexpr unsigned short TOK_RADIO = 4241;
constexpr unsigned short TOK_MODEM = 4029;
constexpr unsigned short TOK_GSM_PHONE = 7723;
constexpr unsigned short TOK_TDMA_PHONE = 5391;
constexpr unsigned short TOK_HIDDEN_POINT = 5500;
constexpr unsigned short TOK_METEO = 5499;
constexpr unsigned short TOK_TILT = 5502;
constexpr unsigned short TOK_RELAY_GATEWAY = 4247;
constexpr unsigned short TOK_BLUETOOTH = 4795;
constexpr unsigned short DEVICES_MODEL_TOK_ETHERNET = 5413;
constexpr unsigned short TOK_OTHER = 7724;

// Device types from `first` to `last` are named by `token`.
struct TypeNameT {
    unsigned short first;
    unsigned short last;
    unsigned short token;
};
// Both ends of a range are included and no ranges overlap, so their order does not matter. Type
// 1012 falls in 1010 to 1014 and gets TOK_HIDDEN_POINT; type 4 lies in a gap and ends as
// TOK_OTHER.
constexpr TypeNameT TYPE_NAMES[] = {
    {1, 1, TOK_TERMINAL},          {2, 3, TOK_EXPORT},        {5, 6, TOK_EXPORT},
    {1000, 1006, TOK_RADIO},       {1007, 1007, TOK_MODEM},   {1008, 1008, TOK_GSM_PHONE},
    {1009, 1009, TOK_TDMA_PHONE},  {1010, 1014, TOK_HIDDEN_POINT}, {1015, 1015, TOK_METEO},
    {1016, 1017, TOK_TILT},        {1018, 1018, TOK_RELAY_GATEWAY}, {1019, 1019, TOK_BLUETOOTH},
    {32000, 32000, DEVICES_MODEL_TOK_ETHERNET},
};

unsigned short TypeToken(CCF::ITF::DeviceProxyC& proxy)
{
    const unsigned short type = proxy.getDeviceType();
    // Type 0 has no table row, so the class of the proxy decides between radio and RS232.
    if (type == 0) {
        return dynamic_cast<CCF::ITF::RadioProxyC*>(&proxy) != nullptr ? TOK_RADIO : TOK_RS232;
    }
    for (const TypeNameT& name : TYPE_NAMES) {
        if (type >= name.first && type <= name.last) {
            return name.token;
        }
    }
    return TOK_OTHER;
}

} // namespace

bool DevicesModelC::IsCurrentDevice(CCF::ITF::DeviceProxyC* device) const
{
    // No device matches a model without one; if just one side is null they differ. Past this
    // branch both can be dereferenced.
    if (device == nullptr || !m_device) {
        return device == nullptr && !m_device;
    }
    return device->isSameDevice(*m_device);
}

StringC DevicesModelC::GetDeviceTypeAsString(CCF::ITF::DeviceProxyC* proxy, unsigned short maxLength)
{
    if (proxy == nullptr) {
        return StringC();
    }
    const StringC name(0, TypeToken(*proxy));
    // The limit counts UTF-16 units from the start; a name shorter than maxLength comes back
    // whole.
    return StringC(name.View().substr(0, maxLength));
}

} // namespace ABL
