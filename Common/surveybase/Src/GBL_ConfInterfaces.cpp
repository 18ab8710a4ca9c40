/*
 * Fills a table with one row per interface of the page's configuration set, showing name, port and
 * device, and runs the sub-pages opened from it. RefreshSharedItems reads the port list, the
 * devices on the ports and the serial internet state into members, and GetInterfaceInfo builds
 * each row's texts from these and from the row's own model. The shared items therefore have to be
 * read before rows are filled. Filling the first real-time row also decides whether a second
 * reference exists, and the activation and the closing of a sub-page add or remove the second row
 * accordingly. UseOf answers the narrower question of whether a row is in use and on which port.
 */
#include "GBL_ConfInterfaces.h"

#include "GBL_Assert.h"
#include "GBL_ConfEventInputModel.h"
#include "GBL_ConfPPSOutput.h"
#include "GBL_ConfigExtOscillator.h"
#include "GBL_ConfigRealTimeModeModel.h"
#include "GBL_Firmware.h"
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
#include "appframe/ABL_MsgDef.h"
#include "appframe/ABL_ShowMessage.h"
#include "uikit/GUI_Desktop.h"

#include <algorithm>
#include <array>
#include <utility>

namespace GBL {

namespace {

// "No device on this port", in a box with one acknowledge answer.
constexpr unsigned long CONF_INTERFACES_MSG_NO_DEVICE = 4315;
constexpr long CONF_INTERFACES_BOX_INFORMATION = 0;
constexpr long CONF_INTERFACES_ANSWER_ACKNOWLEDGE = 2;
constexpr unsigned short CONF_INTERFACES_TOK_REAL_TIME = 5506;
constexpr unsigned short CONF_INTERFACES_TOK_ASCII_INPUT = 5505;
constexpr unsigned short TOK_NMEA_OUT_1 = 5504;
constexpr unsigned short TOK_NMEA_OUT_2 = 5503;
constexpr unsigned short TOK_EXPORT_JOB = 5501;
constexpr unsigned short TOK_HIDDEN_PT = 5500;
constexpr unsigned short CONF_INTERFACES_TOK_TILT = 5502;
constexpr unsigned short CONF_INTERFACES_TOK_METEO = 5499;
constexpr unsigned short TOK_PPS_OUTPUT = 5498;
constexpr unsigned short CONF_INTERFACES_TOK_EVENT_INPUT = 5497;
constexpr unsigned short TOK_REMOTE = 5496;
constexpr unsigned short CONF_INTERFACES_TOK_INTERNET = 8286;
constexpr unsigned short TOK_EXT_OSCILLATOR = 4141;
constexpr unsigned short TOK_SERIAL_PORT = 4472;
constexpr unsigned short CONF_INTERFACES_TOK_ETHERNET = 5413;
// Network ports 6, 7 and 8.
constexpr std::array<unsigned short, 3> CONF_INTERFACES_TOK_NET_PORTS = {4312, 4311, 4310};
// The oscillator settings 0 to 5.
constexpr std::array<unsigned short, 6> TOK_OSCILLATORS = {4714, 4713, 4712, 4709, 4711, 4710};
// The augmentation systems of the satellite settings 0 to 5.
constexpr std::array<const char16_t*, 6> CONF_INTERFACES_SBAS_NAMES = {u"WAAS/EGNOS/MSAS", u"WAAS",       u"EGNOS",
                                                       u"MSAS",            u"EGNOS(Test)", u"WAAS(Test)"};
constexpr char16_t CONF_INTERFACES_NONE[] = u"-";
// Turns the PPS period into seconds for its row: a period of 1000 gives 1000 * 0.001 and shows as
// "PPS 1.00 sec".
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
    // The set and the reference number go in before the load. The same model may be loaded again
    // with another number, as GetInterfaceInfo does to look at reference 2.
    model.SetConfigSetProxy(set);
    model.SetRefNo(number);
    (void)Expect(model.LoadConfigData(), __FILE__, __LINE__, "oRealTimeModel.LoadConfigData()");
}

// Reads an item without naming a set, unlike the models that are given PageSet(). A failed read is
// only reported through Expect with `expression` as its text, and the item is returned regardless.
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
    // The size is tested first, so index 1 of a list with one entry gives false without touching
    // the list. On false `port` keeps its value, so callers set it to "no port" beforehand.
    if (entries.size() <= index || !entries[index].isActive()) {
        return false;
    }
    port = entries[index].getPort();
    return true;
}

} // namespace

CCF::ConfigSetProxyPtrT GPSConfigInterfacesControllerC::PageSet() const
{
    const auto* model = dynamic_cast<const ABL::ConfigModelC*>(GetModel());
    // A page model that is no ConfigModelC, or none at all, gives an empty proxy instead of a
    // failure.
    return model != nullptr ? model->GetConfigSetProxy() : CCF::ConfigSetProxyPtrT();
}

StringC GPSConfigInterfacesControllerC::DeviceName(unsigned port)
{
    // The lookup uses the devices read by the last RefreshSharedItems. When that read failed, the
    // proxy stays empty and the row shows "-", just as for a port without a device.
    const CCF::ITF::DeviceProxyPtrT device =
        m_bPortDevicesRead ? m_oPortDevices.getDeviceOnPort(static_cast<short>(port)) : CCF::ITF::DeviceProxyPtrT();
    if (!device) {
        return StringC(CONF_INTERFACES_NONE);
    }
    char16_t name[CCF::ITF::DeviceProxyC::NAME_LENGTH] = {};
    device->getName(name);
    return StringC(name);
}

void GPSConfigInterfacesControllerC::RefreshSharedItems()
{
    // Cleared before the configurator is asked: without a configurator or interface controller the
    // list stays empty, and PortTypeOf then answers PORT_TYPE_NONE for every port.
    m_oPortList.clear();
    QCF::CorvoConfiguratorC* configurator = QCF::CorvoConfigBaseC::getCorvoConfigurator();
    if (CCF::ITF::CommonInterfControllerC* interfaces =
            configurator != nullptr ? configurator->getCommonInterfaceController() : nullptr) {
        interfaces->getPortList(m_oPortList);
    }
    // A fresh object, so that nothing of the previous read is left over when this one fails.
    m_oPortDevices = CCF::PortDeviceConfigC();
    m_bPortDevicesRead = m_oPortDevices.get(PageSet()) == CPI::RC_OK;
    // Only there to satisfy activeEntry; the port found is not used. What counts is whether entry
    // 0 is active, the same entry UseOf looks at for PIT_Internet.
    unsigned used = NO_PORT;
    m_bSerialInternet =
        activeEntry(readCurrent<CCF::SerialNetConfigC>("RC_OK == oSerialNetConfig.get()").getEntries(), 0, used);
}

unsigned char GPSConfigInterfacesControllerC::GetPortType(unsigned int port)
{
    // Callers from outside get a fresh reading on each call. GetInterfaceInfo uses PortTypeOf
    // instead, so that filling the table does not read the shared items again for every row.
    RefreshSharedItems();
    return PortTypeOf(port);
}

unsigned char GPSConfigInterfacesControllerC::PortTypeOf(unsigned port) const
{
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
    // Read before the first row is added, since GetInterfaceInfo takes port types and device names
    // from these members.
    RefreshSharedItems();
    (void)AddInterface(PIT_RealTime); // refused only when shown already
    // m_bSecondReference is decided while GetInterfaceInfo fills the first real-time row, so it is
    // tested only after that row was added. m_bSecondReferenceRow remembers that the second row is
    // in the table and keeps it from being added twice.
    if (m_bSecondReference && !m_bSecondReferenceRow) {
        (void)AddInterface(PIT_RealTime2); // as above
        m_bSecondReferenceRow = true;
    }
    for (const short id : {PIT_AsciiInput, PIT_NmeaOut1, PIT_NmeaOut2, PIT_ExportJob, PIT_HiddenPoint, PIT_Tilt,
                           PIT_Meteo}) {
        (void)AddInterface(id); // as above
    }
    QCF::CorvoConfiguratorC* configurator = QCF::CorvoConfigBaseC::getCorvoConfigurator();
    // The rows below depend on what the sensor supports. Without a configurator they are left out,
    // while the rows before them and the remote row are added in any case.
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
    RefreshSharedItems();
    // The loop counts through the ids, so it relies on PIT_RealTime being the lowest and
    // PIT_ExtOscillator the highest. A row type numbered outside that range would not be
    // refreshed.
    for (short id = PIT_RealTime; id <= PIT_ExtOscillator; ++id) {
        (void)RefreshInterface(id); // rows not shown are refused
    }
}

// Reads the row's settings anew on each call and takes nothing from the shared members. An
// interface can be used and still have no port, as with event input, so callers test `port`
// against NO_PORT separately.
GPSConfigInterfacesControllerC::InterfaceUseT GPSConfigInterfacesControllerC::UseOf(PIT_InterfaceType id) const
{
    const CCF::ConfigSetProxyPtrT set = PageSet();
    InterfaceUseT use;
    // Overwrites `used` in either case, but leaves `port` at its initial value when the entry is
    // missing or inactive.
    const auto fromList = [&](const auto& entries, std::size_t index) {
        use.used = activeEntry(entries, index, use.port);
    };
    switch (id) {
    case PIT_RealTime:
    case PIT_RealTime2: {
        RealTimeT realTime;
        loadRealTime(realTime, id == PIT_RealTime ? RealTimeT::RN_Reference1 : RealTimeT::RN_Reference2, set);
        use.used = realTime.GetRealTimeMode() != RealTimeT::RTM_None;
        // Reference 1 reports its port in whatever mode it is. Reference 2 reports one only while
        // its mode is RTM_Reference, the same condition under which GetInterfaceInfo shows a port
        // in the second row.
        if (id == PIT_RealTime || realTime.GetRealTimeMode() == RealTimeT::RTM_Reference) {
            use.port = realTime.GetPort();
        }
        break;
    }
    case PIT_AsciiInput: {
        ABL::ConfigASCIIInputModelC ascii(set);
        (void)Expect(ascii.LoadConfigData(), __FILE__, __LINE__, "oASCIIInputModel.LoadConfigData()");
        use = {ascii.IsDeviceUsed(), ascii.GetPort()};
        break;
    }
    case PIT_NmeaOut1:
    case PIT_NmeaOut2:
        // Both NMEA rows share one item: output 1 is entry 0 of its list and output 2 is entry 1.
        fromList(readCurrent<QCF::NmeaOutConfigC>("RC_OK == oNmeaOutConfig.get()").m_vecItems,
                 id == PIT_NmeaOut1 ? 0 : 1);
        break;
    case PIT_ExportJob: {
        ABL::ConfigExportToJobModelC exportJob(set);
        (void)Expect(exportJob.LoadConfigData(), __FILE__, __LINE__, "oExportToJobModel.LoadConfigData()");
        use = {exportJob.IsDeviceUsed(), exportJob.GetPort()};
        break;
    }
    case PIT_HiddenPoint: {
        HiddenPtConfigModelC hiddenPoint;
        hiddenPoint.SetConfigSetProxy(set);
        (void)Expect(hiddenPoint.LoadConfigData(), __FILE__, __LINE__, "oHPntModel.LoadConfigData()");
        use.used = hiddenPoint.IsUseDevice();
        // The model's port is signed and may be negative. Without this test -1 would turn into a
        // huge unsigned number in the cast and pass for a port.
        if (use.used && hiddenPoint.GetPort() >= 0) {
            use.port = static_cast<unsigned>(hiddenPoint.GetPort());
        }
        break;
    }
    case PIT_Tilt:
        fromList(readCurrent<QCF::TiltConfigC>("RC_OK == oTiltConfig.get()").m_vecItems, 0);
        break;
    case PIT_Meteo:
        fromList(readCurrent<QCF::MeteoConfigC>("RC_OK == oMeteoConfig.get()").m_vecItems, 0);
        break;
    case PIT_PpsOutput: {
        ConfigPPSOutputModelC pps;
        // The switch is looked at only when the read succeeded; a failed read counts as not used.
        // The notification port is not reported here, only GetInterfaceInfo shows it.
        use.used = pps.GetPPSOutputConfig() && pps.Config().m_bPPSOn;
        break;
    }
    case PIT_EventInput: {
        ConfEventInputModelC events;
        events.SetConfigSetProxy(set);
        (void)Expect(events.LoadConfigData(), __FILE__, __LINE__, "oConfEventInputModel.LoadConfigData()");
        bool first = false;
        bool second = false;
        use.used = events.GetEnabledPorts(first, second);
        break;
    }
    case PIT_Remote:
    case PIT_ExtOscillator:
        // These two rows have no setting that switches them off, so they count as used without
        // reading anything.
        use.used = true;
        break;
    case PIT_Internet:
        fromList(readCurrent<CCF::SerialNetConfigC>("RC_OK == oSerialNetConfig.get()").getEntries(), 0);
        break;
    }
    return use;
}

bool GPSConfigInterfacesControllerC::GetInterfaceInfo(short id, StringC& name, StringC& portText, StringC& device)
{
    // All three texts start as "-", and the cases replace only what they know. After the switch
    // the kind of port may still change the port and device texts, so a case that shows no port
    // keeps its texts as it set them.
    name = StringC(CONF_INTERFACES_NONE);
    portText = StringC(CONF_INTERFACES_NONE);
    device = StringC(CONF_INTERFACES_NONE);
    unsigned port = NO_PORT;
    const CCF::ConfigSetProxyPtrT set = PageSet();
    // Cases with a port go through here, because `port` is what the code after the switch works
    // on. Writing portText alone would leave `port` at NO_PORT and skip the naming by port type.
    const auto showPort = [&](unsigned used) {
        port = used;
        (void)portText.Format(u"%d", static_cast<int>(port)); // an integer: never refused
    };
    switch (id) {
    case PIT_RealTime: {
        name = text(CONF_INTERFACES_TOK_REAL_TIME);
        RealTimeT realTime;
        loadRealTime(realTime, RealTimeT::RN_Reference1, set);
        const RealTimeT::RealTimeModeT mode = realTime.GetRealTimeMode();
        if (mode != RealTimeT::RTM_None) {
            // A rover that takes its corrections from the satellites has no port. The device
            // column names the augmentation system instead, so selection 2 shows "EGNOS", and a
            // selection of 6 or more leaves "-".
            if (mode == RealTimeT::RTM_Rover && realTime.GetRealTimeData() == RealTimeT::RTD_WaasEgnosMsat) {
                QCF::SatSettingsConfigC satellites;
                if (Expect(satellites.get(set) == CPI::RC_OK, __FILE__, __LINE__,
                           "RC_OK == oSatSettings.get( poItfMgtModel->GetConfigSetProxy() )")) {
                    const unsigned selection = satellites.getSbasSelection();
                    if (selection < CONF_INTERFACES_SBAS_NAMES.size()) {
                        device = StringC(CONF_INTERFACES_SBAS_NAMES[selection]);
                    }
                }
            } else {
                showPort(realTime.GetPort());
                const StringC deviceName = realTime.GetDevice(port);
                device = deviceName.IsEmpty() ? StringC(CONF_INTERFACES_NONE) : deviceName;
            }
        }
        // Decided anew each time this row is filled. The second row is wanted only when both
        // references are in RTM_Reference, and this row's name then gets " 1" to tell the two
        // apart. The second load overwrites `realTime`, so the texts of reference 1 have to be
        // complete by now.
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
        name = text(CONF_INTERFACES_TOK_REAL_TIME) + StringC(u" 2");
        RealTimeT realTime;
        loadRealTime(realTime, RealTimeT::RN_Reference2, set);
        if (realTime.GetRealTimeMode() == RealTimeT::RTM_Reference) {
            showPort(realTime.GetPort());
            const StringC deviceName = realTime.GetDevice(port);
            device = deviceName.IsEmpty() ? StringC(CONF_INTERFACES_NONE) : deviceName;
        } else {
            // This row can only withdraw the second reference, while the first row can also
            // announce it. The row itself is taken out later, in OnActiveControllerClosed.
            m_bSecondReference = false;
        }
        break;
    }
    case PIT_AsciiInput:
    case PIT_NmeaOut1:
    case PIT_NmeaOut2:
    case PIT_ExportJob:
    case PIT_HiddenPoint:
    case PIT_Tilt:
    case PIT_Meteo:
    case PIT_Internet: {
        // The search result below is used without a test for "not found". That holds because the
        // table lists the same eight ids as the case labels, so an id added to the labels needs an
        // entry here too.
        static constexpr std::array<std::pair<short, unsigned short>, 8> NAMES = {{
            {PIT_AsciiInput, CONF_INTERFACES_TOK_ASCII_INPUT},
            {PIT_NmeaOut1, TOK_NMEA_OUT_1},
            {PIT_NmeaOut2, TOK_NMEA_OUT_2},
            {PIT_ExportJob, TOK_EXPORT_JOB},
            {PIT_HiddenPoint, TOK_HIDDEN_PT},
            {PIT_Tilt, CONF_INTERFACES_TOK_TILT},
            {PIT_Meteo, CONF_INTERFACES_TOK_METEO},
            {PIT_Internet, CONF_INTERFACES_TOK_INTERNET},
        }};
        name = text(std::find_if(NAMES.begin(), NAMES.end(), [id](const auto& row) { return row.first == id; })->second);
        // A row that is used but has no port shows "-" for both port and device.
        if (const InterfaceUseT use = UseOf(static_cast<PIT_InterfaceType>(id)); use.used && use.port != NO_PORT) {
            showPort(use.port);
            device = DeviceName(port);
        }
        break;
    }
    case PIT_PpsOutput: {
        name = text(TOK_PPS_OUTPUT);
        ConfigPPSOutputModelC pps;
        (void)Expect(pps.GetPPSOutputConfig(), __FILE__, __LINE__, "oPPSOutputModel.GetPPSOutputConfig()");
        if (pps.Config().m_bPPSOn) {
            // Without a notification the row has no port, and the device column still tells the
            // pulse period.
            if (pps.GetNotificationKind() != ConfigPPSOutputModelC::NOTIFY_NONE) {
                showPort(pps.GetNotificationPortNum());
            }
            (void)device.Format(u"PPS %.2lf sec", pps.Config().m_ulPeriod * SECONDS_PER_MS); // a number: never refused
        }
        break;
    }
    case PIT_EventInput: {
        name = text(CONF_INTERFACES_TOK_EVENT_INPUT);
        ConfEventInputModelC events;
        events.SetConfigSetProxy(set);
        (void)Expect(events.LoadConfigData(), __FILE__, __LINE__, "oConfEventInputModel.LoadConfigData()");
        bool first = false;
        bool second = false;
        (void)events.GetEnabledPorts(first, second); // the two flags tell it all
        // Shows which inputs log something, not port numbers: with only the first enabled the text
        // is "1, -". `port` stays NO_PORT, so the text is not replaced further down.
        portText = StringC(first ? u"1" : CONF_INTERFACES_NONE) + StringC(u", ") + StringC(second ? u"2" : CONF_INTERFACES_NONE);
        break;
    }
    case PIT_Remote:
        name = text(TOK_REMOTE);
        break;
    case PIT_ExtOscillator: {
        name = text(TOK_EXT_OSCILLATOR);
        ConfigExtOscillatorModelC oscillator;
        oscillator.SetConfigSetProxy(set);
        (void)Expect(oscillator.LoadConfigData(), __FILE__, __LINE__, "oExtOscillatorModel.LoadConfigData()");
        // A setting beyond the token table leaves the device at "-" instead of reading past its
        // end.
        if (oscillator.GetOscillator() < TOK_OSCILLATORS.size()) {
            device = text(TOK_OSCILLATORS[oscillator.GetOscillator()]);
        }
        break;
    }
    default:
        // An unknown id is no failure: the row shows "-" in all three columns.
        return true;
    }

    const unsigned char type = PortTypeOf(port);
    // Ends the rows without a port, whose texts are complete as the switch left them.
    if (type != PORT_TYPE_NETWORK && port == NO_PORT) {
        return true;
    }
    if (type == PORT_TYPE_SERIAL) {
        // The general serial port text only fills a gap. A device name or the PPS period found in
        // the switch stays.
        if (device == StringC(CONF_INTERFACES_NONE)) {
            (void)device.Format(text(TOK_SERIAL_PORT), static_cast<int>(port)); // one integer field
        }
        return true;
    }
    // Only the ports with a text of their own lose their number: port 7 is the second of the three
    // and takes the token at index 1. Other ports keep the number that showPort wrote.
    if (port >= FIRST_NET_PORT && port < FIRST_NET_PORT + CONF_INTERFACES_TOK_NET_PORTS.size()) {
        portText = text(CONF_INTERFACES_TOK_NET_PORTS[port - FIRST_NET_PORT]);
    }
    // Replaces whatever device the switch found, since for these ports the column names the kind
    // of connection and not a device.
    device = text(m_bSerialInternet ? CONF_INTERFACES_TOK_INTERNET : CONF_INTERFACES_TOK_ETHERNET);
    return true;
}

GPSConfigInterfacesControllerC::PIT_InterfaceType GPSConfigInterfacesControllerC::GetSelectedInterface() const
{
    return static_cast<PIT_InterfaceType>(ABL::InterfacesControllerC::GetSelectedInterface());
}

bool GPSConfigInterfacesControllerC::GetDeviceForInterface(CCF::ITF::DeviceProxyPtrT& device, unsigned int& port)
{
    device = CCF::ITF::DeviceProxyPtrT();
    const PIT_InterfaceType row = GetSelectedInterface();
    // The range test relies on the order of the ids, and the three exclusions are rows inside the
    // range that have no device to choose. PIT_ExtOscillator has to stay outside it for the same
    // reason.
    const bool deviceRow = row >= PIT_RealTime && row <= PIT_Internet && row != PIT_PpsOutput &&
                           row != PIT_EventInput && row != PIT_Remote;
    if (!deviceRow) {
        return false;
    }
    // True with an empty `device` means that the row takes a device but none was found. When the
    // row has no port, `port` keeps the caller's value, so it has to be set before the call.
    if (const InterfaceUseT use = UseOf(row); use.port != NO_PORT) {
        port = use.port;
        device = DeviceOnPort(static_cast<short>(port), PageSet());
    }
    return true;
}

bool GPSConfigInterfacesControllerC::IsInterfaceUsed(PIT_InterfaceType id)
{
    return UseOf(id).used;
}

bool GPSConfigInterfacesControllerC::ApplyConfigSetProxy(GUI::ModelC* model)
{
    auto* page = dynamic_cast<ABL::ConfigModelC*>(model);
    const auto* own = dynamic_cast<const ABL::ConfigModelC*>(GetModel());
    // Both models are checked before anything is changed. On false the sub-page's model keeps the
    // set it had, and on true it works on the same set as the table.
    if (page == nullptr || own == nullptr) {
        return false;
    }
    page->SetConfigSetProxy(own->GetConfigSetProxy());
    return true;
}

bool GPSConfigInterfacesControllerC::RowDeviceFor(long slot, const char16_t* noPage, CCF::ITF::DeviceProxyPtrT& device,
                                                  unsigned& port)
{
    // `noPage` is the text shown when the selected row takes no device; the caller then has
    // nothing to open.
    if (!GetDeviceForInterface(device, port)) {
        GUI::DesktopC::Instance()->MessageShow(StringC(noPage));
        return false;
    }
    // An earlier dialog in the slot goes only when there is a device to show. Without one the
    // method still returns true with `device` empty, so the caller has to test it before using it.
    if (device && GetDialog(slot) != nullptr) {
        (void)DestroyDialog(slot); // there: never refused
    }
    return true;
}

void GPSConfigInterfacesControllerC::RunSubPage(long slot, GUI::ControllerC* page, const char* addExpression,
                                                const char* activateExpression)
{
    // The page belongs to this method until AddController accepts it, so a refused one is deleted
    // here. The caller must not use its pointer after this call, as it may be gone.
    if (!Expect(AddController(slot, page, false), __FILE__, __LINE__, addExpression)) {
        delete page;
        return;
    }
    // The table's keys are not the sub-page's: back when it goes.
    (void)Expect(SetActiveController(slot, true, GUI::ParentKeysT::Hidden), __FILE__, __LINE__, activateExpression);
}

void GPSConfigInterfacesControllerC::ShowNoDevice()
{
    (void)ABL::ShowMessage(ABL::MsgDefC(CONF_INTERFACES_BOX_INFORMATION, CONF_INTERFACES_MSG_NO_DEVICE, ABL::MsgDefC::FRAMEWORK_TEXT_APP,
                                        CONF_INTERFACES_MSG_NO_DEVICE, 0, CONF_INTERFACES_ANSWER_ACKNOWLEDGE)); // acknowledged only
}

void GPSConfigInterfacesControllerC::OnActiveControllerClosed(long id, long)
{
    // Taken before rows are inserted or removed below, which could change the selection.
    const PIT_InterfaceType selected = GetSelectedInterface();
    RefreshSharedItems(); // the sub-page may have changed them
    (void)RefreshInterface(selected); // refused only when no row is selected
    if (selected == PIT_RealTime || selected == PIT_RealTime2) {
        // Refreshing the selected row has just brought m_bSecondReference up to date. Comparing it
        // with m_bSecondReferenceRow makes the table change only when the two differ, so the row
        // is neither inserted twice nor removed when absent.
        if (m_bSecondReference && !m_bSecondReferenceRow) {
            (void)InsertInterface(PIT_AsciiInput, PIT_RealTime2); // row 2 stands before row 3
            m_bSecondReferenceRow = true;
        } else if (!m_bSecondReference && m_bSecondReferenceRow) {
            (void)RemoveInterface(PIT_RealTime2); // shown: never refused
            m_bSecondReferenceRow = false;
        }
    }
    // Comes after the row change so that the whole table is filled from its final state. Other
    // rows may show a port or device that the closed sub-page changed.
    RefreshAll();
    UpdateFunctionKeys();
    (void)DestroyController(id); // the sub-page that just closed
}

void GPSConfigInterfacesControllerC::OnF1Pressed()
{
    (void)Close(GUI::EC_KEY_CONT, false); // refused only when closed already
}

} // namespace GBL
