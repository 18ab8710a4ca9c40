/*
 * Turns device headers into proxies of the right kind, fills proxies from stored bytes, and writes
 * the table of default devices into the list. For a default, the entry's name and class make a
 * header, generateProxy makes the proxy, the entry's function adjusts its data, and the
 * collection's insert stores it. setup must run first, since proxies are built with the collection
 * it sets and nothing can be stored without it. Proxy members are reached through small accessors,
 * which rely on the factory being the proxy's friend.
 */
#include "Ccf/Ccf_Itf/CCF_ITF_DeviceProxyFactory.h"

#include "Bss/Bss_Tsk/SYS_Panic.h"
#include "Ccf/Ccf_Itf/CCF_ITF_CDDevProxy.h"
#include "Ccf/Ccf_Itf/CCF_ITF_DeviceProxyCollection.h"
#include "Ccf/Ccf_Itf/CCF_ITF_ListHeaders.h"
#include "Ccf/Ccf_Itf/CCF_ITF_PhoneProxy.h"
#include "Ccf/Ccf_Itf/CCF_ITF_RS232Proxy.h"
#include "Ccf/Ccf_Itf/CCF_ITF_RadioProxy.h"
#include "Ccf/Ccf_Itf/CCF_ITF_RelaygateProxy.h"
#include "Cpi/CPI_ResultCodes.h"

#include <algorithm>

namespace CCF::ITF {

namespace {

// Settings applied on top of a default device's kind defaults.
using ApplyT = void (*)(DeviceDataC&);

// Class and function must agree: the class decides which data object is made, and the function
// casts it to its kind without a check. Settings the function leaves alone keep the defaults of
// the kind.
struct DefaultDeviceT {
    const char16_t* name;
    unsigned char proxyClass;
    ApplyT apply;
};

RS232DevDataC& serial(DeviceDataC& data)
{
    return static_cast<RS232DevDataC&>(data);
}

PhoneDataC& phone(DeviceDataC& data)
{
    return static_cast<PhoneDataC&>(data);
}

void serialLink(DeviceDataC& data, unsigned long baudRate, bool local)
{
    serial(data).setBaudRate(baudRate);
    serial(data).setOptLocal(local);
}

// Dial, hang-up and online commands of the plain dial-up devices.
void phoneCommands(PhoneDataC& p)
{
    p.setCommandDial("ATD^#^M");
    p.setCommandHangup("ATH^M");
    p.setCommandOnline("ATO^M");
}

// A GSM phone at 19200 baud dialling up with the standard bearer service.
void gsmDialUp(DeviceDataC& data, const char* init1, const char* escape)
{
    serialLink(data, 19200, false);
    PhoneDataC& p = phone(data);
    p.setExpectPrefix(false);
    p.setCommandInit1(init1);
    p.setCommandInit2("AT+CBST=^S,0,^C^M");
    phoneCommands(p);
    p.setCommandEscape(escape);
}

// A plain modem at 19200 baud.
void modem(DeviceDataC& data, const char* init1)
{
    PhoneDataC& p = phone(data);
    p.setPhoneType(0);
    serialLink(data, 19200, false);
    p.setCommandInit1(init1);
    p.setCommandInit2("");
    phoneCommands(p);
    p.setCommandEscape("~~+++");
}

// Shared by Ericsson DM25 and TDMA. It sets the two init strings alone, so the dial, hang-up and
// escape commands stay as the kind has them.
void tdmaCommands(DeviceDataC& data)
{
    phone(data).setCommandInit1("AT&FE0Q0V1X4S0=0^MAT*ECTS=^B,^A,^T,4^MAT+FLO=2^M");
    phone(data).setCommandInit2("AT+COS=4,1,2,0^MAT+CTA=1,1,2,0^M");
}

// Names are the lookup key and must differ within 16 characters, since a search by name stops at
// the first match; PacificCrest PDL fills all 16. RS232 must stay first, because a full run marks
// entries as built in only from there on.
const DefaultDeviceT DEFAULT_DEVICES[] = {
    {u"RS232", 1, [](DeviceDataC&) {}},
    {u"Hazel Terminal", 2, [](DeviceDataC&) {}},
    {u"PacificCrest PDL", 10, [](DeviceDataC& d) { serialLink(d, 38400, true); }},
    {u"Satelline 3AS", 11, [](DeviceDataC& d) { serialLink(d, 19200, false); }},
    {u"Satelline 2ASx", 22, [](DeviceDataC& d) { serialLink(d, 9600, false); }},
    {u"Satelline 2ASxe", 24, [](DeviceDataC& d) { serialLink(d, 9600, false); }},
    {u"PacificCrest RFM", 23, [](DeviceDataC& d) { serialLink(d, 9600, true); }},
    {u"AT-RXM500", 21, [](DeviceDataC& d) { serialLink(d, 9600, true); }},
    {u"Siemens MC45", 12,
     [](DeviceDataC& d) {
         serialLink(d, 115200, false);
         PhoneDataC& p = phone(d);
         p.setCheckDCD(true);
         p.setExpectPrefix(false);
         p.setCommandInit1("AT&FE0S0=0\\Q3&C1^MAT+CREG=1^MAT^^SSYNC=1^M");
         p.setCommandInit2("AT+CBST=^S,0,^C^M");
         phoneCommands(p);
         p.setCommandEscape("~~~~+++");
         p.setGprsCmdValidity(true);
         p.setCommandInit1I(p.getCommandInit1());
         // Defines packet context 1, which the last 1 in the dial command below then selects; the
         // two numbers must stay equal.
         p.setCommandInit2I("AT+CGDCONT=1,\"IP\",\"^N\"^M");
         p.setCommandDialI("ATD*99***1#^M");
     }},
    {u"Ericsson DM25", 13,
     [](DeviceDataC& d) {
         serialLink(d, 9600, false);
         phone(d).setCheckDCD(true);
         tdmaCommands(d);
     }},
    {u"GSM", 12, [](DeviceDataC& d) { phone(d).setExpectPrefix(false); }},
    {u"TDMA", 13, [](DeviceDataC& d) { tdmaCommands(d); }},
    {u"Modem", 12, [](DeviceDataC& d) { modem(d, "AT&F1E0Q0V1&A0^MATM0S0=0S12=25X4^MAT&W0^M"); }},
    {u"U.S.Robotics 56K", 12, [](DeviceDataC& d) { modem(d, "AT&F1EM&AS0=1S12=25^MAT&W0^M"); }},
    {u"AirLink CDMA", 12,
     [](DeviceDataC& d) {
         PhoneDataC& p = phone(d);
         p.setPhoneType(0);
         serialLink(d, 115200, false);
         p.setCommandInit1("AT^MATE0Q0&D0V1\\Q2^M");
         p.setCommandInit2("ATDAE=0^M");
         p.setCommandDial("ATD^#^M");
         p.setCommandHangup("ATH^M");
         p.setCommandEscape("~~~~+++");
         p.setCommandOnline("");
         p.setGprsCmdValidity(false);
         // Copies of the two init strings set above; moved ahead of those calls, they would pick
         // up the kind's defaults instead.
         p.setCommandInit1I(p.getCommandInit1());
         p.setCommandInit2I(p.getCommandInit2());
         p.setCommandDialI("AT\\APPP^M");
     }},
    {u"Siemens S25/S35i", 12, [](DeviceDataC& d) { gsmDialUp(d, "AT&FE0Q0V1X4S0=0\\V0^MAT+CMEE=0^M", "~~~~+++"); }},
    {u"Wavecom M1200", 12,
     [](DeviceDataC& d) {
         gsmDialUp(d, "AT&FES0=1^MAT&W^M", "~~~~+++");
         phone(d).setMissingSimPinOk(true);
     }},
    {u"Siemens M20", 12, [](DeviceDataC& d) { gsmDialUp(d, "AT&FES0=0S12=5^MAT&W0^M", "~~+++"); }},
    {u"Siemens TC35", 12, [](DeviceDataC& d) { gsmDialUp(d, "AT&F^MATES0=0^M", "~~~~+++"); }},
    {u"Relaygate", 20,
     [](DeviceDataC& d) {
         serialLink(d, 57600, false);
         serial(d).setOptParityEnabled(false);
         serial(d).setOptDataBits(8);
         serial(d).setOptTwoStopBits(false);
     }},
};

bool sameName(const char16_t* a, const char16_t* b)
{
    // The record name length counts the terminator, so 16 characters are compared and a longer
    // name matches on its first 16.
    return CDT::FIL::compareNames(a, b, CDT::FIL::RECORD_NAME_LENGTH - 1) == 0;
}

} // namespace

void DeviceProxyFactoryC::setup(DeviceProxyCollectionC* collection)
{
    if (collection == nullptr) {
        SYS_PANIC("m_poDeviceProxyCollection != 0", 0, 0);
        return;
    }
    m_collection = collection;
}

bool DeviceProxyFactoryC::verifyDeviceType(unsigned short proxyClass)
{
    // Passing here does not promise a proxy: 9 is accepted but has no case in generateProxy, while
    // 14 and 17 to 19 already fail here.
    return (proxyClass >= 1 && proxyClass <= 3) || (proxyClass >= 9 && proxyClass <= 13) || proxyClass == 15 ||
           proxyClass == 16 || (proxyClass >= 20 && proxyClass <= 24);
}

long DeviceProxyFactoryC::generateProxy(const CDT::FIL::DeviceHeaderT& header,
                                        BSS::UTI::SmartPtrC<DeviceProxyC>& proxy)
{
    if (!verifyDeviceType(header.proxyClass)) {
        return CPI::RC_NA;
    }
    DeviceProxyC* made = nullptr;
    switch (header.proxyClass) {
    case 1: made = new RS232ProxyC(m_collection); break;
    case 2: made = new HazelProxyC(m_collection); break;
    case 3: made = new ConnectBlueProxyC(m_collection); break;
    case 10: made = new PacCrestRadioProxyC(m_collection); break;
    case 11: made = new Sat3ASRadioProxyC(m_collection); break;
    case 12: made = new PhoneProxyC(m_collection); break;
    case 13: made = new PhoneUSProxyC(m_collection); break;
    case 15: made = new CDDevProxyC(m_collection); break;
    case 16: made = new CnnctDevProxyC(m_collection); break;
    case 20: made = new RelaygateProxyC(m_collection); break;
    case 21: made = new ATRXM500RadioProxyC(m_collection); break;
    case 22: made = new Sat2ASxRadioProxyC(m_collection); break;
    case 23: made = new PacCrRFMRadioProxyC(m_collection); break;
    case 24: made = new Sat2ASxeRadioProxyC(m_collection); break;
    default: return CPI::RC_NA; // a plain radio has no proxy of its own
    }
    proxy = made;
    // Both headers start equal, so change sees a rename only after the open one is edited. The
    // data object is not made here but on first use.
    setProtectedDeviceHeader(made, header);
    setOpenDeviceHeader(made, header);
    return CPI::RC_OK;
}

// The built-in factory makes no special devices and leaves the caller's pointer as it was;
// getNetPortDevice turns this answer into a null pointer.
long DeviceProxyFactoryC::generateSpecialProxy(short, unsigned long, BSS::UTI::SmartPtrC<DeviceProxyC>&)
{
    return CPI::RC_NA;
}

long DeviceProxyFactoryC::loadProxyData(const CDT::FIL::DeviceDataT& data, DeviceProxyC* proxy)
{
    if (!verifyDeviceType(proxy->getDeviceProxyClass())) {
        return CPI::RC_NA;
    }
    BSS::TSK::GuardC guard(getMutex(proxy));
    // A stored length above the capacity is cut down, so that the length passed on does not exceed
    // the record's array.
    const auto length =
        static_cast<unsigned short>(std::min<unsigned>(data.length, CDT::FIL::DEVICE_DATA_CAPACITY));
    return __getDeviceData(proxy)->deserializeFromBuffer(length, data.data, nullptr);
}

// Null goes through the whole table and ends with RC_OK. A name handles one entry and passes on
// the result of its insert, with RC_NOTOK when its proxy cannot be made and RC_NA when no entry
// has that name.
long DeviceProxyFactoryC::addDefaultProxiesToList(const char16_t* name)
{
    // The generator byte carries over from one entry to the next, so that
    // every default added in one go counts as built in.
    unsigned char generator = 0;
    for (const DefaultDeviceT& entry : DEFAULT_DEVICES) {
        if (name != nullptr && !sameName(entry.name, name)) {
            continue;
        }
        // In a full run GSM gets 1 because RS232 came before it; handled alone by name, GSM gets 0
        // and RS232 gets 1.
        if (sameName(entry.name, u"RS232") || sameName(entry.name, u"Hazel Terminal")) {
            generator = 1;
        }
        CDT::FIL::DeviceHeaderT header;
        setHeaderName(header.name, entry.name);
        header.proxyClass = entry.proxyClass;
        header.generator = generator;
        BSS::UTI::SmartPtrC<DeviceProxyC> proxy;
        if (generateProxy(header, proxy) != CPI::RC_OK || !proxy) {
            if (name != nullptr) {
                return CPI::RC_NOTOK;
            }
            continue;
        }
        // generateProxy has just filled the stored header, but insert accepts new devices only, so
        // it is blanked here while the open header keeps the name and class to be written.
        setProtectedDeviceHeader(proxy.get(), CDT::FIL::DeviceHeaderT{});
        {
            BSS::TSK::GuardC guard(getMutex(proxy.get()));
            // The data object must be set up before insert: proxyData2Buffer then finds it and
            // writes it as it stands, with these settings in it.
            entry.apply(*__getDeviceData(proxy.get()));
        }
        const long inserted = insertIntoCollection(proxy);
        if (name != nullptr) {
            // Restoring one device's defaults must not report success when
            // they were not stored.
            return inserted;
        }
    }
    return name == nullptr ? CPI::RC_OK : CPI::RC_NA;
}

long DeviceProxyFactoryC::insertIntoCollection(const BSS::UTI::SmartPtrC<DeviceProxyC>& proxy)
{
    return m_collection ? m_collection->insert(proxy) : CPI::RC_FATAL;
}

// Gives what the proxy holds now, which is null while no data has been made; __getDeviceData makes
// it in that case.
DeviceDataC* DeviceProxyFactoryC::getDeviceData(DeviceProxyC* proxy)
{
    return proxy->getDeviceDataPtr();
}

DeviceDataC* DeviceProxyFactoryC::__getDeviceData(DeviceProxyC* proxy)
{
    return proxy->getDeviceData(false);
}

// The reference is to a member, so the caller must keep the proxy alive for as long as it holds
// the lock.
BSS::TSK::MutexC& DeviceProxyFactoryC::getMutex(DeviceProxyC* proxy)
{
    return proxy->m_mutex;
}

// The stored header is the device as the list knows it and the key for change and remove; the open
// header carries edits until they are written.
void DeviceProxyFactoryC::setProtectedDeviceHeader(DeviceProxyC* proxy, const CDT::FIL::DeviceHeaderT& header)
{
    BSS::TSK::GuardC guard(proxy->m_mutex);
    proxy->m_storedHeader = header;
}

void DeviceProxyFactoryC::setOpenDeviceHeader(DeviceProxyC* proxy, const CDT::FIL::DeviceHeaderT& header)
{
    BSS::TSK::GuardC guard(proxy->m_mutex);
    proxy->m_openHeader = header;
}

} // namespace CCF::ITF
