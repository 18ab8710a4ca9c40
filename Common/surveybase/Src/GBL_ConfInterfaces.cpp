#include "GBL_ConfInterfaces.h"

#include "GBL_Assert.h"
#include "GBL_ConfEventInputModel.h"
#include "GBL_ConfPPSOutput.h"
#include "GBL_ConfigExtOscillator.h"
#include "GBL_ConfigRealTimeModeModel.h"
#include "GBL_HPntConfigModel.h"
#include "Ccf/CCF_PortDeviceConfig.h"
#include "Ccf/CCF_SerialNetConfig.h"
#include "Ccf/Ccf_Itf/CCF_ITF_CommonInterfController.h"
#include "Ccf/Ccf_Itf/CCF_ITF_DeviceProxy.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Qcf/QCF_CorvoConfigurator.h"
#include "Qcf/QCF_MeteoTiltConfig.h"
#include "Qcf/QCF_NmeaOutConfig.h"
#include "Qcf/QCF_SatSettingsConfig.h"
#include "Qcf/QCF_SensorTypeProperties.h"
#include "appframe/ABL_ConfigASCIIInputModel.h"
#include "appframe/ABL_ConfigExportToJobModel.h"
#include "appframe/ABL_InterfacesDialog.h"

#include <array>

namespace GBL {

namespace {

constexpr unsigned short TOK_REAL_TIME = 5506;
constexpr unsigned short TOK_ASCII_INPUT = 5505;
constexpr unsigned short TOK_NMEA_OUT_1 = 5504;
constexpr unsigned short TOK_NMEA_OUT_2 = 5503;
constexpr unsigned short TOK_EXPORT_JOB = 5501;
constexpr unsigned short TOK_HIDDEN_PT = 5500;
constexpr unsigned short TOK_TILT = 5502;
constexpr unsigned short TOK_METEO = 5499;
constexpr unsigned short TOK_PPS_OUTPUT = 5498;
constexpr unsigned short TOK_EVENT_INPUT = 5497;
constexpr unsigned short TOK_REMOTE = 5496;
constexpr unsigned short TOK_INTERNET = 8286;
constexpr unsigned short TOK_EXT_OSCILLATOR = 4141;
constexpr unsigned short TOK_SERIAL_PORT = 4472;
constexpr unsigned short TOK_ETHERNET = 5413;
// Network ports 6, 7 and 8.
constexpr std::array<unsigned short, 3> TOK_NET_PORTS = {4312, 4311, 4310};
constexpr unsigned FIRST_NET_PORT = 6;
// The oscillator settings 0 to 5.
constexpr std::array<unsigned short, 6> TOK_OSCILLATORS = {4714, 4713, 4712, 4709, 4711, 4710};
// The augmentation systems of the satellite settings 0 to 5.
constexpr std::array<const char16_t*, 6> SBAS_NAMES = {u"WAAS/EGNOS/MSAS", u"WAAS",       u"EGNOS",
                                                       u"MSAS",            u"EGNOS(Test)", u"WAAS(Test)"};
constexpr char16_t NONE[] = u"-";
constexpr double SECONDS_PER_MS = 0.001;

using RealTimeT = ConfigRealTimeModeModelC;

StringC text(unsigned short token)
{
    StringC loaded;
    (void)Expect(loaded.LoadTxt(0, token), __FILE__, __LINE__, "strName.LoadTxt( 0, token )");
    return loaded;
}

// The real-time model of reference `number`, loaded on `set`.
void loadRealTime(RealTimeT& model, RealTimeT::ReferenceNumberT number, const CCF::ConfigSetProxyPtrT& set)
{
    model.SetConfigSetProxy(set);
    model.SetRefNo(number);
    (void)Expect(model.LoadConfigData(), __FILE__, __LINE__, "oRealTimeModel.LoadConfigData()");
}

template <class ItemT>
ItemT readCurrent(const char* expression)
{
    ItemT item;
    (void)Expect(item.get() == CPI::RC_OK, __FILE__, __LINE__, expression);
    return item;
}

// The entry at `index` of the item's list when it is there and active.
template <class EntriesT>
bool activeEntry(const EntriesT& entries, std::size_t index, unsigned& port)
{
    if (entries.size() <= index || !entries[index].isActive()) {
        return false;
    }
    port = entries[index].getPort();
    return true;
}

} // namespace

GPSConfigInterfacesControllerC::GPSConfigInterfacesControllerC(const GPSConfigInterfacesControllerC& other)
    : ABL::InterfacesControllerC(), QCF::ITF::CorvoDeviceProxyVisitorC(other), m_oPortList(other.m_oPortList),
      m_bSecondReference(other.m_bSecondReference), m_bSecondReferenceRow(other.m_bSecondReferenceRow)
{
}

CCF::ConfigSetProxyPtrT GPSConfigInterfacesControllerC::PageSet() const
{
    const auto* model = dynamic_cast<const ABL::ConfigModelC*>(GetModel());
    return model != nullptr ? model->GetConfigSetProxy() : CCF::ConfigSetProxyPtrT();
}

CCF::ITF::DeviceProxyPtrT GPSConfigInterfacesControllerC::DeviceOnPort(unsigned port) const
{
    CCF::PortDeviceConfigC ports;
    if (ports.get(PageSet()) != CPI::RC_OK || port > CCF::PortDeviceConfigC::MAX_PORT) {
        return {};
    }
    return ports.getDeviceOnPort(static_cast<short>(port));
}

StringC GPSConfigInterfacesControllerC::DeviceName(unsigned port) const
{
    const CCF::ITF::DeviceProxyPtrT device = DeviceOnPort(port);
    if (!device) {
        return StringC(NONE);
    }
    char16_t name[CCF::ITF::DeviceProxyC::NAME_LENGTH] = {};
    device->getName(name);
    return StringC(name);
}

void GPSConfigInterfacesControllerC::RefreshPortList()
{
    m_oPortList.clear();
    QCF::CorvoConfiguratorC* configurator = QCF::CorvoConfigBaseC::getCorvoConfigurator();
    if (CCF::ITF::CommonInterfControllerC* interfaces =
            configurator != nullptr ? configurator->getCommonInterfaceController() : nullptr) {
        interfaces->getPortList(m_oPortList);
    }
}

unsigned char GPSConfigInterfacesControllerC::GetPortType(unsigned int port)
{
    RefreshPortList();
    // An entry's index is the port's number among all ports.
    for (const CCF::ITF::PortListElementC& entry : m_oPortList) {
        if (entry.getIndex() == port) {
            return entry.isNetworkPort() ? PORT_TYPE_NETWORK : PORT_TYPE_SERIAL;
        }
    }
    return PORT_TYPE_NONE;
}

void GPSConfigInterfacesControllerC::OnControllerActivated()
{
    ABL::InterfacesControllerC::OnControllerActivated();
    RefreshPortList();
    (void)AddInterface(PIT_RealTime); // refused only when shown already
    if (m_bSecondReference && !m_bSecondReferenceRow) {
        (void)AddInterface(PIT_RealTime2); // as above
        m_bSecondReferenceRow = true;
    }
    for (const short id : {PIT_AsciiInput, PIT_NmeaOut1, PIT_NmeaOut2, PIT_ExportJob, PIT_HiddenPoint, PIT_Tilt,
                           PIT_Meteo}) {
        (void)AddInterface(id); // as above
    }
    QCF::CorvoConfiguratorC* configurator = QCF::CorvoConfigBaseC::getCorvoConfigurator();
    if (configurator != nullptr) {
        QCF::SensorTypePropertiesC* properties = configurator->getSensorTypeProperties();
        if (properties->isPPSEnabled()) {
            (void)AddInterface(PIT_PpsOutput); // as above
        }
        if (properties->isEventEnabled()) {
            (void)AddInterface(PIT_EventInput); // as above
        }
        if (properties->isExternalOscillatorEnabled()) {
            (void)AddInterface(PIT_ExtOscillator); // as above
        }
        if (properties->hasSerialNet()) {
            (void)AddInterface(PIT_Internet); // as above
        }
    }
    (void)AddInterface(PIT_Remote); // as above
}

void GPSConfigInterfacesControllerC::RefreshAll()
{
    for (short id = PIT_RealTime; id <= PIT_ExtOscillator; ++id) {
        (void)RefreshInterface(id); // rows not shown are refused
    }
}

bool GPSConfigInterfacesControllerC::GetInterfaceInfo(short id, StringC& name, StringC& portText, StringC& device)
{
    name = StringC(NONE);
    portText = StringC(NONE);
    device = StringC(NONE);
    unsigned port = NO_PORT;
    const CCF::ConfigSetProxyPtrT set = PageSet();
    const auto portOf = [&](unsigned used) {
        port = used;
        (void)portText.Format(u"%d", static_cast<int>(port)); // an integer: never refused
        device = DeviceName(port);
    };
    switch (id) {
    case PIT_RealTime: {
        name = text(TOK_REAL_TIME);
        RealTimeT realTime;
        loadRealTime(realTime, RealTimeT::RN_Reference1, set);
        const RealTimeT::RealTimeModeT mode = realTime.GetRealTimeMode();
        if (mode != RealTimeT::RTM_None) {
            if (mode == RealTimeT::RTM_Rover && realTime.GetRealTimeData() == RealTimeT::RTD_WaasEgnosMsat) {
                QCF::SatSettingsConfigC satellites;
                if (Expect(satellites.get(set) == CPI::RC_OK, __FILE__, __LINE__,
                           "RC_OK == oSatSettings.get( poItfMgtModel->GetConfigSetProxy() )")) {
                    const unsigned selection = satellites.getSbasSelection();
                    if (selection < SBAS_NAMES.size()) {
                        device = StringC(SBAS_NAMES[selection]);
                    }
                }
            } else {
                port = realTime.GetPort();
                (void)portText.Format(u"%d", static_cast<int>(port)); // an integer: never refused
                const StringC deviceName = realTime.GetDevice(port);
                device = deviceName.IsEmpty() ? StringC(NONE) : deviceName;
            }
        }
        m_bSecondReference = false;
        if (mode == RealTimeT::RTM_Reference) {
            loadRealTime(realTime, RealTimeT::RN_Reference2, set);
            m_bSecondReference = realTime.GetRealTimeMode() == RealTimeT::RTM_Reference;
            if (m_bSecondReference) {
                name += StringC(u" 1");
            }
        }
        break;
    }
    case PIT_RealTime2: {
        name = text(TOK_REAL_TIME) + StringC(u" 2");
        RealTimeT realTime;
        loadRealTime(realTime, RealTimeT::RN_Reference2, set);
        if (realTime.GetRealTimeMode() == RealTimeT::RTM_Reference) {
            port = realTime.GetPort();
            (void)portText.Format(u"%d", static_cast<int>(port)); // an integer: never refused
            const StringC deviceName = realTime.GetDevice(port);
            device = deviceName.IsEmpty() ? StringC(NONE) : deviceName;
        } else {
            m_bSecondReference = false;
        }
        break;
    }
    case PIT_AsciiInput: {
        name = text(TOK_ASCII_INPUT);
        ABL::ConfigASCIIInputModelC ascii(set);
        (void)Expect(ascii.LoadConfigData(), __FILE__, __LINE__, "oASCIIInputModel.LoadConfigData()");
        if (ascii.IsDeviceUsed()) {
            portOf(ascii.GetPort());
        }
        break;
    }
    case PIT_NmeaOut1:
    case PIT_NmeaOut2: {
        name = text(id == PIT_NmeaOut1 ? TOK_NMEA_OUT_1 : TOK_NMEA_OUT_2);
        const auto nmea = readCurrent<QCF::NmeaOutConfigC>("RC_OK == oNmeaOutConfig.get()");
        unsigned used = NO_PORT;
        if (activeEntry(nmea.m_vecItems, id == PIT_NmeaOut1 ? 0 : 1, used)) {
            portOf(used);
        }
        break;
    }
    case PIT_ExportJob: {
        name = text(TOK_EXPORT_JOB);
        ABL::ConfigExportToJobModelC exportJob(set);
        (void)Expect(exportJob.LoadConfigData(), __FILE__, __LINE__, "oExportToJobModel.LoadConfigData()");
        if (exportJob.IsDeviceUsed()) {
            portOf(exportJob.GetPort());
        }
        break;
    }
    case PIT_HiddenPoint: {
        name = text(TOK_HIDDEN_PT);
        HiddenPtConfigModelC hiddenPoint;
        hiddenPoint.SetConfigSetProxy(set);
        (void)Expect(hiddenPoint.LoadConfigData(), __FILE__, __LINE__, "oHPntModel.LoadConfigData()");
        if (hiddenPoint.IsUseDevice() && hiddenPoint.GetPort() >= 0) {
            portOf(static_cast<unsigned>(hiddenPoint.GetPort()));
        }
        break;
    }
    case PIT_Tilt:
    case PIT_Meteo: {
        name = text(id == PIT_Tilt ? TOK_TILT : TOK_METEO);
        const std::vector<QCF::MeteoTiltCfgItemC> sensors =
            id == PIT_Tilt ? readCurrent<QCF::TiltConfigC>("RC_OK == oTiltConfig.get()").m_vecItems
                           : readCurrent<QCF::MeteoConfigC>("RC_OK == oMeteoConfig.get()").m_vecItems;
        unsigned used = NO_PORT;
        if (activeEntry(sensors, 0, used)) {
            portOf(used);
        }
        break;
    }
    case PIT_PpsOutput: {
        name = text(TOK_PPS_OUTPUT);
        ConfigPPSOutputModelC pps;
        (void)Expect(pps.GetPPSOutputConfig(), __FILE__, __LINE__, "oPPSOutputModel.GetPPSOutputConfig()");
        if (pps.Config().m_bPPSOn) {
            if (pps.GetNotificationKind() != ConfigPPSOutputModelC::NOTIFY_NONE) {
                port = pps.GetNotificationPortNum();
                (void)portText.Format(u"%d", static_cast<int>(port)); // an integer: never refused
            }
            (void)device.Format(u"PPS %.2lf sec", pps.Config().m_ulPeriod * SECONDS_PER_MS); // a number: never refused
        }
        break;
    }
    case PIT_EventInput: {
        name = text(TOK_EVENT_INPUT);
        ConfEventInputModelC events;
        events.SetConfigSetProxy(set);
        (void)Expect(events.LoadConfigData(), __FILE__, __LINE__, "oConfEventInputModel.LoadConfigData()");
        bool first = false;
        bool second = false;
        (void)events.GetEnabledPorts(first, second); // the two flags tell it all
        portText = StringC(first ? u"1" : NONE) + StringC(u", ") + StringC(second ? u"2" : NONE);
        break;
    }
    case PIT_Remote:
        name = text(TOK_REMOTE);
        break;
    case PIT_Internet: {
        name = text(TOK_INTERNET);
        const auto internet = readCurrent<CCF::SerialNetConfigC>("RC_OK == oSerialNetConfig.get()");
        unsigned used = NO_PORT;
        if (activeEntry(internet.getEntries(), 0, used)) {
            portOf(used);
        }
        break;
    }
    case PIT_ExtOscillator: {
        name = text(TOK_EXT_OSCILLATOR);
        ConfigExtOscillatorModelC oscillator;
        oscillator.SetConfigSetProxy(set);
        (void)Expect(oscillator.LoadConfigData(), __FILE__, __LINE__, "oExtOscillatorModel.LoadConfigData()");
        if (oscillator.GetOscillator() < TOK_OSCILLATORS.size()) {
            device = text(TOK_OSCILLATORS[oscillator.GetOscillator()]);
        }
        break;
    }
    default:
        return true;
    }

    const unsigned char type = GetPortType(port);
    if (type != PORT_TYPE_NETWORK && port == NO_PORT) {
        return true;
    }
    if (type == PORT_TYPE_SERIAL) {
        if (device == StringC(NONE)) {
            (void)device.Format(text(TOK_SERIAL_PORT), static_cast<int>(port)); // one integer field
        }
        return true;
    }
    if (port >= FIRST_NET_PORT && port < FIRST_NET_PORT + TOK_NET_PORTS.size()) {
        portText = text(TOK_NET_PORTS[port - FIRST_NET_PORT]);
    }
    const auto internet = readCurrent<CCF::SerialNetConfigC>("RC_OK == oSerialNetConfig.get()");
    unsigned used = NO_PORT;
    device = text(activeEntry(internet.getEntries(), 0, used) ? TOK_INTERNET : TOK_ETHERNET);
    return true;
}

GPSConfigInterfacesControllerC::PIT_InterfaceType GPSConfigInterfacesControllerC::GetSelectedInterface() const
{
    return static_cast<PIT_InterfaceType>(ABL::InterfacesControllerC::GetSelectedInterface());
}

bool GPSConfigInterfacesControllerC::GetDeviceForInterface(CCF::ITF::DeviceProxyPtrT& device, unsigned int& port)
{
    device = CCF::ITF::DeviceProxyPtrT();
    const CCF::ConfigSetProxyPtrT set = PageSet();
    const auto take = [&](unsigned used) {
        port = used;
        device = DeviceOnPort(used);
    };
    unsigned used = NO_PORT;
    switch (GetSelectedInterface()) {
    case PIT_RealTime:
    case PIT_RealTime2: {
        RealTimeT realTime;
        const bool second = GetSelectedInterface() == PIT_RealTime2;
        loadRealTime(realTime, second ? RealTimeT::RN_Reference2 : RealTimeT::RN_Reference1, set);
        if (!second || realTime.GetRealTimeMode() == RealTimeT::RTM_Reference) {
            take(realTime.GetPort());
        }
        return true;
    }
    case PIT_AsciiInput: {
        ABL::ConfigASCIIInputModelC ascii(set);
        (void)Expect(ascii.LoadConfigData(), __FILE__, __LINE__, "oASCIIInputModel.LoadConfigData()");
        take(ascii.GetPort());
        return true;
    }
    case PIT_NmeaOut1:
    case PIT_NmeaOut2:
        if (activeEntry(readCurrent<QCF::NmeaOutConfigC>("RC_OK == oNmeaOutConfig.get()").m_vecItems,
                        GetSelectedInterface() == PIT_NmeaOut1 ? 0 : 1, used)) {
            take(used);
        }
        return true;
    case PIT_ExportJob: {
        ABL::ConfigExportToJobModelC exportJob(set);
        (void)Expect(exportJob.LoadConfigData(), __FILE__, __LINE__, "oExportToJobModel.LoadConfigData()");
        take(exportJob.GetPort());
        return true;
    }
    case PIT_HiddenPoint: {
        HiddenPtConfigModelC hiddenPoint;
        hiddenPoint.SetConfigSetProxy(set);
        (void)Expect(hiddenPoint.LoadConfigData(), __FILE__, __LINE__, "oHPntModel.LoadConfigData()");
        if (hiddenPoint.IsUseDevice() && hiddenPoint.GetPort() != -1) {
            take(static_cast<unsigned>(hiddenPoint.GetPort()));
        }
        return true;
    }
    case PIT_Tilt:
        if (activeEntry(readCurrent<QCF::TiltConfigC>("RC_OK == oTiltConfig.get()").m_vecItems, 0, used)) {
            take(used);
        }
        return true;
    case PIT_Meteo:
        if (activeEntry(readCurrent<QCF::MeteoConfigC>("RC_OK == oMeteoConfig.get()").m_vecItems, 0, used)) {
            take(used);
        }
        return true;
    case PIT_Internet:
        if (activeEntry(readCurrent<CCF::SerialNetConfigC>("RC_OK == oSerialNetConfig.get()").getEntries(), 0,
                        used)) {
            take(used);
        }
        return true;
    default:
        return false;
    }
}

bool GPSConfigInterfacesControllerC::IsInterfaceUsed(PIT_InterfaceType id)
{
    const CCF::ConfigSetProxyPtrT set = PageSet();
    unsigned used = NO_PORT;
    switch (id) {
    case PIT_RealTime:
    case PIT_RealTime2: {
        RealTimeT realTime;
        loadRealTime(realTime, id == PIT_RealTime ? RealTimeT::RN_Reference1 : RealTimeT::RN_Reference2, set);
        return realTime.GetRealTimeMode() != RealTimeT::RTM_None;
    }
    case PIT_AsciiInput: {
        ABL::ConfigASCIIInputModelC ascii(set);
        (void)Expect(ascii.LoadConfigData(), __FILE__, __LINE__, "oASCIIInputModel.LoadConfigData()");
        return ascii.IsDeviceUsed();
    }
    case PIT_NmeaOut1:
    case PIT_NmeaOut2:
        return activeEntry(readCurrent<QCF::NmeaOutConfigC>("RC_OK == oNmeaOutConfig.get()").m_vecItems,
                           id == PIT_NmeaOut1 ? 0 : 1, used);
    case PIT_ExportJob: {
        ABL::ConfigExportToJobModelC exportJob(set);
        (void)Expect(exportJob.LoadConfigData(), __FILE__, __LINE__, "oExportToJobModel.LoadConfigData()");
        return exportJob.IsDeviceUsed();
    }
    case PIT_HiddenPoint: {
        HiddenPtConfigModelC hiddenPoint;
        hiddenPoint.SetConfigSetProxy(set);
        (void)Expect(hiddenPoint.LoadConfigData(), __FILE__, __LINE__, "oHPntModel.LoadConfigData()");
        return hiddenPoint.IsUseDevice();
    }
    case PIT_Tilt:
        return activeEntry(readCurrent<QCF::TiltConfigC>("RC_OK == oTiltConfig.get()").m_vecItems, 0, used);
    case PIT_Meteo:
        return activeEntry(readCurrent<QCF::MeteoConfigC>("RC_OK == oMeteoConfig.get()").m_vecItems, 0, used);
    case PIT_PpsOutput: {
        ConfigPPSOutputModelC pps;
        return pps.GetPPSOutputConfig() && pps.Config().m_bPPSOn;
    }
    case PIT_EventInput: {
        ConfEventInputModelC events;
        events.SetConfigSetProxy(set);
        (void)Expect(events.LoadConfigData(), __FILE__, __LINE__, "oConfEventInputModel.LoadConfigData()");
        bool first = false;
        bool second = false;
        return events.GetEnabledPorts(first, second);
    }
    case PIT_Remote:
    case PIT_ExtOscillator:
        return true;
    case PIT_Internet:
        return activeEntry(readCurrent<CCF::SerialNetConfigC>("RC_OK == oSerialNetConfig.get()").getEntries(), 0,
                           used);
    }
    return false;
}

bool GPSConfigInterfacesControllerC::ApplyConfigSetProxy(GUI::ModelC* model)
{
    auto* page = dynamic_cast<ABL::ConfigModelC*>(model);
    const auto* own = dynamic_cast<const ABL::ConfigModelC*>(GetModel());
    if (page == nullptr || own == nullptr) {
        return false;
    }
    page->SetConfigSetProxy(own->GetConfigSetProxy());
    return true;
}

void GPSConfigInterfacesControllerC::OnActiveControllerClosed(long id, long)
{
    const PIT_InterfaceType selected = GetSelectedInterface();
    (void)RefreshInterface(selected); // refused only when no row is selected
    if (selected == PIT_RealTime || selected == PIT_RealTime2) {
        if (m_bSecondReference && !m_bSecondReferenceRow) {
            (void)InsertInterface(PIT_AsciiInput, PIT_RealTime2); // row 2 stands before row 3
            m_bSecondReferenceRow = true;
        } else if (!m_bSecondReference && m_bSecondReferenceRow) {
            (void)RemoveInterface(PIT_RealTime2); // shown: never refused
            m_bSecondReferenceRow = false;
        }
    }
    RefreshAll();
    UpdateFunctionKeys();
    (void)DestroyController(id); // the sub-page that just closed
}

void GPSConfigInterfacesControllerC::OnF1Pressed()
{
    (void)Close(GUI::EC_KEY_CONT, false); // refused only when closed already
}

} // namespace GBL
