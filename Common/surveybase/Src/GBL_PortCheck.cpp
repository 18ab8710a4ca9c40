/*
 * Decides whether an interface may take over a port, and switches off whoever holds it in the
 * configuration set. Execute asks the configurator for a bit mask of the port's users, FindUsers
 * turns that mask into one UsersT verdict, and the user's answer then leads to a snapshot,
 * FreePort and, after a refusal, PutBack. SwitchOffUsers does the switching for both FreePort and
 * ReleaseNetPorts, steered by a SwitchOffT, and stores item by item, so the snapshot has to come
 * first. The port's device is judged separately: it accepts the check as a visitor, and the visit
 * method it calls leaves a fit value in the base class that Execute reads last.
 */
#include "GBL_PortCheck.h"

#include "GBL_Assert.h"
#include "GBL_ConfEventInput.h"
#include "GBL_ConfEventInputModel.h"
#include "GBL_ConfNmeaOutput.h"
#include "GBL_ConfPPSOutput.h"
#include "GBL_ConfTiltMeteo.h"
#include "GBL_ConfigRealTimeMode.h"
#include "GBL_ConfigRealTimeModeModel.h"
#include "GBL_HPntConfigModel.h"
#include "GBL_InternetSerial.h"
#include "Ccf/CCF_SerialNetConfig.h"
#include "Ccf/Ccf_Itf/CCF_ITF_CommonInterfController.h"
#include "Ccf/Ccf_Itf/CCF_ITF_ExportJobProxy.h"
#include "Ccf/Ccf_Itf/CCF_ITF_NetPortDeviceProxy.h"
#include "Ccf/Ccf_Itf/CCF_ITF_PhoneProxy.h"
#include "Ccf/Ccf_Itf/CCF_ITF_RadioProxy.h"
#include "Ccf/Ccf_Itf/CCF_ITF_RelaygateProxy.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Qcf/QCF_CorvoConfigurator.h"
#include "Qcf/QCF_EventInOutConfig.h"
#include "Qcf/QCF_HiddenPntConfig.h"
#include "Qcf/QCF_MeteoTiltConfig.h"
#include "Qcf/QCF_NmeaOutConfig.h"
#include "Qcf/QCF_PPSOutConfig.h"
#include "Qcf/QCF_RtmeConfig.h"
#include "Qcf/Qcf_Dev/QCF_ITF_HiddenPointProxy.h"
#include "Qcf/Qcf_Dev/QCF_ITF_SensorProxies.h"
#include "appframe/ABL_ConfigASCIIInputModel.h"
#include "appframe/ABL_ConfigExportToJobModel.h"
#include "appframe/ABL_ConfigScreenKeys.h"
#include "appframe/ABL_MsgDef.h"
#include "appframe/ABL_MessageLog.h"
#include "appframe/ABL_MsgInfo.h"
#include "appframe/ABL_ShowMessage.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace GBL {

namespace {

// The port's users as the set's port-user bits name them.
constexpr unsigned long USER_HIDDEN_POINT = QCF::HiddenPntConfigC::PORT_USER;
constexpr unsigned long USER_METEO = QCF::MeteoConfigC::PORT_USER;
constexpr unsigned long USER_TILT = QCF::TiltConfigC::PORT_USER;
constexpr unsigned long USER_NMEA = QCF::NmeaOutConfigC::PORT_USER;
constexpr unsigned long USER_RTK_IN = QCF::RtmeInConfigC::PORT_USER;
constexpr unsigned long USER_RTK_OUT = QCF::RtmeOutConfigC::PORT_USER;
constexpr unsigned long USER_ASCII_INPUT = CCF::AsciiInputConfigC::PORT_USE_BIT;
constexpr unsigned long USER_EXPORT = CCF::ExportJobConfigC::PORT_USE_BIT;
constexpr unsigned long USER_INTERNET = CCF::SerialNetConfigC::PORT_USE_BIT;
constexpr unsigned long USER_PPS_NOTIFY = QCF::PPSOutConfigC::PORT_USER;
// Tilt and meteo have two bits each, one for the sensor sitting on the port and one for its
// readings sent there, so a mask can hold either or both.
constexpr unsigned long USER_TILT_NOTIFY = QCF::TiltConfigC::NOTIFICATION_PORT_USER;
constexpr unsigned long USER_METEO_NOTIFY = QCF::MeteoConfigC::NOTIFICATION_PORT_USER;
constexpr unsigned long USER_EVENT_NOTIFY = QCF::EventInOutConfigC::PORT_USER;

// The interfaces the pages configure.
constexpr uint16_t ID_ASCII_INPUT = CCF::AsciiInputConfigC::ID;
constexpr uint16_t ID_EXPORT = CCF::ExportJobConfigC::ID;
constexpr uint16_t ID_INTERNET = SerialNetConfDlgC::INTERFACE_ID;
constexpr uint16_t ID_RTK_IN = ConfigRealTimeModeDlgC::ITF_ROVER;
// Two reference interfaces share the single bit USER_RTK_OUT, so FindUsers has to look into the
// set to tell which of them holds the port. The NMEA outputs and the event inputs need the same.
constexpr uint16_t ID_RTK_OUT_1 = ConfigRealTimeModeDlgC::ITF_REFERENCE_1;
constexpr uint16_t ID_RTK_OUT_2 = ConfigRealTimeModeDlgC::ITF_REFERENCE_2;
constexpr uint16_t ID_PPS_NOTIFY = ConfigPPSOutputControllerC::INTERFACE_ID;
constexpr uint16_t ID_EVENT_NOTIFY_1 = ConfEventInputControllerC::INTERFACE_ID_1;
constexpr uint16_t ID_EVENT_NOTIFY_2 = ConfEventInputControllerC::INTERFACE_ID_2;
constexpr uint16_t ID_METEO = ConfigTiltAndMeteoDlgC::INTERFACE_METEO;
constexpr uint16_t ID_TILT = ConfigTiltAndMeteoDlgC::INTERFACE_TILT;
constexpr uint16_t ID_HIDDEN_POINT = QCF::HiddenPntConfigC::ID;
constexpr uint16_t ID_NMEA_1 = ConfigNmeaOutputDlgC::INTERFACE_FIRST;
constexpr uint16_t ID_NMEA_2 = ConfigNmeaOutputDlgC::INTERFACE_SECOND;
constexpr uint16_t ID_METEO_NOTIFY = ConfigTiltAndMeteoControllerC::INTERFACE_METEO_NOTIFY;
constexpr uint16_t ID_TILT_NOTIFY = ConfigTiltAndMeteoControllerC::INTERFACE_TILT_NOTIFY;

// The users' names.
constexpr unsigned short PORT_CHECK_TOK_INTERNET = 8286;
constexpr unsigned short TOK_HIDDEN_POINT = 5500;
constexpr unsigned short PORT_CHECK_TOK_METEO = 5499;
constexpr unsigned short PORT_CHECK_TOK_TILT = 5502;
constexpr unsigned short TOK_NMEA_1 = 5504;
constexpr unsigned short TOK_NMEA_2 = 5503;
// Both real-time directions go by this one name, whereas the two NMEA outputs have a name each.
constexpr unsigned short PORT_CHECK_TOK_REAL_TIME = 5506;
constexpr unsigned short PORT_CHECK_TOK_ASCII_INPUT = 5505;
constexpr unsigned short TOK_EXPORT = 5501;
constexpr unsigned short PORT_CHECK_TOK_EVENT_INPUT = 5497;
constexpr unsigned short TOK_PPS = 5498;

constexpr long PORT_CHECK_ANSWER_YES = 4;
constexpr long PORT_CHECK_BOX_ERROR = 3;
// Limits the ports that have users, not the ports looked at: ReleaseNetPorts passes over a free
// network port without counting it.
constexpr std::size_t MAX_NET_PORTS = 3;

// Tells whether the page's own interface is a notification. UsersT::asNotification says the same
// of the port's present users; Execute lets them share only when both hold.
bool isNotificationId(uint16_t id)
{
    return id == ID_PPS_NOTIFY || id == ID_EVENT_NOTIFY_1 || id == ID_EVENT_NOTIFY_2 || id == ID_METEO_NOTIFY ||
           id == ID_TILT_NOTIFY;
}

// Looks at the first entry only. An inactive entry may still carry a port number but does not hold
// the port, and an empty list holds none.
template <class EntryT>
bool firstOnPort(const std::vector<EntryT>& entries, unsigned char port)
{
    return !entries.empty() && entries.front().isActive() && entries.front().getPort() == port;
}

// Clears the mode along with the active flag; the port number stays in the item.
void switchOff(QCF::NotifyConfigItemC& notification)
{
    notification.setActive(false);
    notification.setMode(0);
}

// Switches the first notification of the first sensor entry off, and the
// sensor with it when `sensorToo`; stored into the set. True when there was
// nothing to do.
template <class SensorT>
bool switchSensorOff(const CCF::ConfigSetProxyPtrT& proxy, bool sensorToo)
{
    SensorT sensor;
    if (sensor.get(proxy) != CPI::RC_OK) {
        return false;
    }
    // Without an entry there is nothing to switch off, so this counts as success and the set is
    // not written.
    if (sensor.m_vecItems.empty()) {
        return true;
    }
    QCF::MeteoTiltCfgItemC& entry = sensor.m_vecItems.front();
    // With sensorToo false the sensor keeps running on its port and only its notification goes.
    if (sensorToo) {
        entry.setActive(false);
    }
    if (!entry.m_vecNotifications.empty()) {
        switchOff(entry.m_vecNotifications.front());
    }
    return sensor.activate(proxy, true) == CPI::RC_OK;
}

// A model that cannot be read is logged and not stored: its defaults
// would overwrite what the set holds.
template <class ModelT>
bool loaded(ModelT& model, const CCF::ConfigSetProxyPtrT& proxy, const char* expression)
{
    model.SetConfigSetProxy(proxy);
    return Expect(model.LoadConfigData(), __FILE__, __LINE__, expression);
}

// Serves the models that have SetDeviceUsed, here ASCII input and export to job. A failed load
// returns before the store, so the item in the set stays as it was.
template <class ModelT>
bool switchDeviceOff(const CCF::ConfigSetProxyPtrT& proxy, const char* expression)
{
    ModelT model;
    if (!loaded(model, proxy, expression)) {
        return false;
    }
    model.SetDeviceUsed(false);
    return model.StoreConfigData();
}

// Same course as switchDeviceOff, written out because this model's setter is SetUseDevice.
bool switchHiddenPointOff(const CCF::ConfigSetProxyPtrT& proxy)
{
    HiddenPtConfigModelC model;
    if (!loaded(model, proxy, "oHPntModel.LoadConfigData()")) {
        return false;
    }
    model.SetUseDevice(false);
    return model.StoreConfigData();
}

// Takes no port, unlike the event inputs: the model has one notification kind, and setting it to
// none is enough.
bool switchPpsNotificationOff(const CCF::ConfigSetProxyPtrT& proxy)
{
    ConfigPPSOutputModelC model;
    model.SetConfigSetProxy(proxy);
    if (!model.LoadConfigData()) {
        return false;
    }
    model.Init();
    model.SetNotificationKind(ConfigPPSOutputModelC::NOTIFY_NONE);
    return model.StoreConfigData(); // stores entry 0 inactive with no message
}

// Every event input's first notification on `port`; stored only when one
// was on.
bool switchEventNotificationsOff(const CCF::ConfigSetProxyPtrT& proxy, unsigned char port)
{
    ConfEventInputModelC events;
    if (!loaded(events, proxy, "poConfEventInputModel.LoadConfigData()")) {
        return false;
    }
    bool changed = false;
    for (unsigned input = 0; input < ConfEventInputModelC::INPUTS; ++input) {
        QCF::NotifyConfigItemC& notification = events.FirstNotification(input);
        if (notification.isActive() && notification.getPort() == port) {
            switchOff(notification);
            changed = true;
        }
    }
    // No match on this port is a success: with the notifications on port 2 and port 1 being freed,
    // nothing is stored and the answer is true.
    return !changed || events.StoreConfigData();
}

// Every active NMEA output of `nmea` (as read from the set) on `port`;
// stored only when one was on.
bool switchNmeaOff(const CCF::ConfigSetProxyPtrT& proxy, QCF::NmeaOutConfigC& nmea, unsigned char port)
{
    bool changed = false;
    for (QCF::NmeaOutConfigItemC& entry : nmea.m_vecItems) {
        if (entry.isActive() && entry.getPort() == port) {
            entry.setActive(false);
            changed = true;
        }
    }
    return !changed || nmea.activate(proxy, true) == CPI::RC_OK;
}

// Switches off the first entry alone and leaves any further ones as they are. The network release
// uses it to take one real-time direction off without touching the other.
template <class ItemT>
bool switchFirstEntryOff(const CCF::ConfigSetProxyPtrT& proxy)
{
    ItemT item;
    if (item.get(proxy) != CPI::RC_OK) {
        return false;
    }
    if (!item.m_vecItems.empty()) {
        item.m_vecItems.front().setActive(false);
    }
    return item.activate(proxy, true) == CPI::RC_OK;
}

// Lets the model work out both items for mode none instead of clearing entries by hand, then
// stores them in turn. If the input item refuses, the output item is not tried.
bool switchRealTimeOff(const CCF::ConfigSetProxyPtrT& proxy)
{
    ConfigRealTimeModeModelC realTime;
    if (!loaded(realTime, proxy, "oRealTimeModeModel.LoadConfigData()")) {
        return false;
    }
    realTime.SetRealTimeMode(ConfigRealTimeModeModelC::RTM_None);
    QCF::RtmeInConfigC in;
    QCF::RtmeOutConfigC out;
    realTime.GetConfigData(in, out);
    return in.activate(proxy, true) == CPI::RC_OK && out.activate(proxy, true) == CPI::RC_OK;
}

// Same steps as switchFirstEntryOff, but this item gives its entries through getEntries instead of
// m_vecItems.
bool switchInternetOff(const CCF::ConfigSetProxyPtrT& proxy)
{
    CCF::SerialNetConfigC internet;
    if (internet.get(proxy) != CPI::RC_OK) {
        return false;
    }
    if (!internet.getEntries().empty()) {
        internet.getEntries().front().setActive(false);
    }
    return internet.activate(proxy, true) == CPI::RC_OK;
}

} // namespace

// The verdict of FindUsers on all users of the port together. One name and one same-interface
// answer stand for the whole mask, even when several bits are set.
struct PortCheckC::UsersT {
    unsigned short nameTok = 0;
    bool sameInterface = false;
    // Set when the port is held by the other real-time direction than the page's. Execute then
    // neither returns early nor asks, but goes straight on to free the port.
    bool keep = false;
    // True as soon as one user is a notification, even if a sensor or another device is on the
    // port as well.
    bool asNotification = false;
    bool used = false;
    bool firstNmea = false;
};

// Passes the result through, so callers can chain it with &=. Only the first refusal is kept, 0
// meaning none so far, and Execute resets it at the start of each run.
bool PortCheckC::Stored(bool stored, unsigned short nameTok)
{
    if (!stored && m_usRefusedTok == 0) {
        m_usRefusedTok = nameTok;
    }
    return stored;
}

// Expects the mask of the port that GetPort returns. Bits are tested in a fixed order and each
// match overwrites the name and the same-interface answer, so the last one counts: with USER_TILT
// and USER_PPS_NOTIFY both set, the name ends as TOK_PPS. asNotification, once set, stays.
void PortCheckC::FindUsers(unsigned long mask, UsersT& users)
{
    const uint16_t id = GetInterfaceConfigID();
    const unsigned char port = GetPort();
    const CCF::ConfigSetProxyPtrT proxy = GetCommonConfigSetProxy();
    const auto found = [&](unsigned short nameTok, bool same) {
        users.used = true;
        users.nameTok = nameTok;
        users.sameInterface = same;
    };
    if ((mask & USER_INTERNET) != 0) {
        CCF::SerialNetConfigC internet;
        (void)Expect(internet.get(proxy) == CPI::RC_OK, __FILE__, __LINE__, "RC_OK == oSerialNetConfig.get()");
        // The bit alone is not enough here: internet counts as a user only if its first entry is
        // active on this port. This assigns used outright, so it must stay ahead of the other
        // tests, which only ever set it to true.
        users.used = firstOnPort(internet.getEntries(), port);
        users.nameTok = PORT_CHECK_TOK_INTERNET;
        users.sameInterface = id == ID_INTERNET;
    }
    if ((mask & USER_HIDDEN_POINT) != 0) {
        found(TOK_HIDDEN_POINT, id == ID_HIDDEN_POINT);
    }
    if ((mask & USER_METEO) != 0) {
        found(PORT_CHECK_TOK_METEO, id == ID_METEO);
    }
    if ((mask & USER_TILT) != 0) {
        found(PORT_CHECK_TOK_TILT, id == ID_TILT);
    }
    if ((mask & USER_NMEA) != 0) {
        QCF::NmeaOutConfigC nmea;
        (void)Expect(nmea.get(proxy) == CPI::RC_OK, __FILE__, __LINE__, "RC_OK == oNmeaOutConfig.get()");
        users.firstNmea = firstOnPort(nmea.m_vecItems, port);
        // The bit says that some NMEA output is on the port. If it is not the first, it is taken
        // to be the second: with the first output on port 1 and port 2 being checked, the name is
        // TOK_NMEA_2 and only the page ID_NMEA_2 is the same interface.
        found(users.firstNmea ? TOK_NMEA_1 : TOK_NMEA_2,
              (id == ID_NMEA_1 && users.firstNmea) || (id == ID_NMEA_2 && !users.firstNmea));
    }
    if ((mask & USER_RTK_IN) != 0) {
        found(PORT_CHECK_TOK_REAL_TIME, id == ID_RTK_IN);
        // A reference page that finds the rover on its port replaces it without a question; the
        // reverse case is set under USER_RTK_OUT.
        users.keep = id == ID_RTK_OUT_1 || id == ID_RTK_OUT_2;
    }
    if ((mask & USER_RTK_OUT) != 0) {
        ConfigRealTimeModeModelC realTime;
        realTime.SetConfigSetProxy(proxy);
        (void)Expect(realTime.LoadConfigData(), __FILE__, __LINE__, "oRealTimeModeModel.LoadConfigData()");
        // Reference mode is set on this local model only, to obtain the output entries; it is not
        // stored, so the search leaves the set unchanged.
        realTime.SetRealTimeMode(ConfigRealTimeModeModelC::RTM_Reference);
        QCF::RtmeInConfigC in;
        QCF::RtmeOutConfigC out;
        realTime.GetConfigData(in, out);
        const bool first = firstOnPort(out.m_vecItems, port);
        found(PORT_CHECK_TOK_REAL_TIME, (id == ID_RTK_OUT_1 && first) || (id == ID_RTK_OUT_2 && !first));
        users.keep = id == ID_RTK_IN;
    }
    if ((mask & USER_ASCII_INPUT) != 0) {
        found(PORT_CHECK_TOK_ASCII_INPUT, id == ID_ASCII_INPUT);
    }
    if ((mask & USER_EXPORT) != 0) {
        found(TOK_EXPORT, id == ID_EXPORT);
    }
    if ((mask & USER_EVENT_NOTIFY) != 0) {
        users.asNotification = true;
        ConfEventInputModelC events;
        events.SetConfigSetProxy(proxy);
        (void)Expect(events.LoadConfigData(), __FILE__, __LINE__, "poConfEventInputModel.LoadConfigData()");
        // The first notification of input 0 decides between the two event interfaces; if it is not
        // on this port, the second one is taken as the holder.
        const bool first = firstOnPort(events.Record(0).notifications, port);
        found(PORT_CHECK_TOK_EVENT_INPUT, (id == ID_EVENT_NOTIFY_1 && first) || (id == ID_EVENT_NOTIFY_2 && !first));
    }
    if ((mask & USER_METEO_NOTIFY) != 0) {
        users.asNotification = true;
        found(PORT_CHECK_TOK_METEO, id == ID_METEO);
    }
    if ((mask & USER_TILT_NOTIFY) != 0) {
        users.asNotification = true;
        found(PORT_CHECK_TOK_TILT, id == ID_TILT);
    }
    if ((mask & USER_PPS_NOTIFY) != 0) {
        users.asNotification = true;
        found(TOK_PPS, id == ID_PPS_NOTIFY);
    }
}

// Runs in a fixed order: find the users, answer a query, let notifications share, ask the user,
// take the snapshot, free the port, judge the device. Nothing in the set changes before the
// snapshot has succeeded.
long PortCheckC::Execute()
{
    m_usRefusedTok = 0;
    CCF::ConfigSetProxyPtrT proxy = GetCommonConfigSetProxy();
    QCF::CorvoConfiguratorC* configurator = QCF::CorvoConfigBaseC::getCorvoConfigurator();
    // Without a configurator the mask is 0, which makes the port count as free.
    const unsigned long mask = configurator != nullptr ? configurator->IsPortUsed(GetPort(), proxy) : 0;
    UsersT users;
    FindUsers(mask, users);
    if (!users.used) {
        // The fit is preset because VisitDevice leaves it alone when the port has no device; an
        // empty port therefore suits.
        SetDeviceFit(FIT_SUITS);
        VisitDevice();
    }
    const bool notificationId = isNotificationId(GetInterfaceConfigID());
    if (IsQueryOnly()) {
        SetQueryOnly(false);
        return users.sameInterface || !users.used ? RESULT_UNSUITED : RESULT_USED;
    }
    const bool shared = notificationId && users.asNotification;
    if (shared) {
        SetDeviceFit(FIT_SUITS); // notifications share a port
    }
    if (users.used && !shared) {
        // The interface already holds this port, so it is answered as free with no question, no
        // switch-off and no look at the device.
        if (users.sameInterface && !users.keep) {
            return RESULT_FREE;
        }
        if (!users.sameInterface && !users.keep) {
            const StringC name(0, users.nameTok);
            // Any answer but yes keeps the old user, and the set is still untouched at this point.
            if (ABL::ShowMessage(ABL::MsgDefC(MSG_PORT_USED, 0, name, name)) != PORT_CHECK_ANSWER_YES) {
                return RESULT_KEPT;
            }
        }
        VisitDevice();
        if (!m_before.Take(proxy)) {
            // A user whose settings cannot be read could not be put back
            // after a refusal: none is switched off.
            ABL::LogMessage("Port check: the port's users could not be read, none switched off");
            return Refused(users.nameTok);
        }
        if (!FreePort(mask, users)) {
            PutBack(); // all or nothing: the users switched off before the refusal are on again
            // FreePort can fail only through Stored, so the token is set here and names the first
            // item that refused.
            return Refused(m_usRefusedTok);
        }
    }
    // Only FIT_NOT_SUITED blocks the use; FIT_RADIO and FIT_PHONE also count as suited.
    return GetDeviceFit() == FIT_NOT_SUITED ? RESULT_UNSUITED : RESULT_FREE;
}

// Builds the text as the user's name, a colon and the not-stored message. Returning RESULT_KEPT
// lets Execute hand the answer on directly.
long PortCheckC::Refused(unsigned short nameTok)
{
    StringC text(0, nameTok);
    text += StringC(u": ");
    text += StringC(0, ABL::MSG_NOT_STORED);
    (void)ABL::ShowMessageBox(PORT_CHECK_BOX_ERROR, ID, ABL::MsgInfoC(text)); // one answer: acknowledged
    return RESULT_KEPT;
}

// Writes the snapshot back, from Execute after a partial switch-off or on a later call from
// outside. A failure is only logged, since there is no result to return.
void PortCheckC::PutBack()
{
    if (!m_before.PutBack()) {
        ABL::LogMessage("Port check: an old user of the port could not be put back");
    }
}

// Translates the verdict into switch-off rules. Example: the port has USER_TILT and
// USER_TILT_NOTIFY and an NMEA page wants it. asNotification is true and the page is no
// notification, so keepSensor is true: the tilt notification goes and the sensor stays on. With
// USER_TILT alone the sensor goes too.
bool PortCheckC::FreePort(unsigned long mask, const UsersT& users)
{
    const bool notificationId = isNotificationId(GetInterfaceConfigID());
    SwitchOffT how;
    how.port = GetPort();
    how.freeing = true;
    // A sensor whose port also carries notifications stays while the new
    // use is not a notification itself.
    how.keepSensor = users.asNotification && !notificationId;
    how.notificationsStay = notificationId;
    return SwitchOffUsers(mask, how);
}

// Works in two passes: all masks are collected first, so what is switched off for one port cannot
// alter the mask read for the next.
bool PortCheckC::ReleaseNetPorts(const CCF::ITF::PortListC& ports)
{
    CCF::ConfigSetProxyPtrT proxy = GetCommonConfigSetProxy();
    QCF::CorvoConfiguratorC* configurator = QCF::CorvoConfigBaseC::getCorvoConfigurator();
    if (configurator == nullptr) {
        return true; // no set: nobody to switch off
    }
    // The network ports' users, each port by its own number.
    std::vector<std::pair<unsigned char, unsigned long>> users;
    for (const CCF::ITF::PortListElementC& entry : ports) {
        if (!entry.isNetworkPort() || users.size() >= MAX_NET_PORTS) {
            continue;
        }
        const auto port = static_cast<unsigned char>(entry.getIndex());
        if (const unsigned long mask = configurator->IsPortUsed(port, proxy)) {
            users.emplace_back(port, mask);
        }
    }
    bool stored = true;
    for (const auto& [port, mask] : users) {
        SwitchOffT how;
        how.port = port;
        // The &= does not short-circuit, so the remaining ports are still released after one has
        // refused. SwitchOffT keeps its defaults apart from the port, so sensors and notifications
        // both go.
        stored &= SwitchOffUsers(mask, how);
    }
    return stored;
}

// Tries every user in the mask even after a refusal, because &= still evaluates its right side.
// The caller gets false with the other users already off, which is why Execute puts the snapshot
// back. The order of the blocks decides which refusal is named.
bool PortCheckC::SwitchOffUsers(unsigned long mask, const SwitchOffT& how)
{
    const CCF::ConfigSetProxyPtrT proxy = GetCommonConfigSetProxy();
    bool stored = true;
    // One call covers both directions, as mode none rewrites the input and the output item
    // together. The network release instead takes only the direction whose bit is set.
    if (how.freeing && (mask & (USER_RTK_IN | USER_RTK_OUT)) != 0) {
        stored &= Stored(switchRealTimeOff(proxy), PORT_CHECK_TOK_REAL_TIME);
    }
    if (!how.freeing && (mask & USER_RTK_IN) != 0) {
        stored &= Stored(switchFirstEntryOff<QCF::RtmeInConfigC>(proxy), PORT_CHECK_TOK_REAL_TIME);
    }
    if (!how.freeing && (mask & USER_RTK_OUT) != 0) {
        stored &= Stored(switchFirstEntryOff<QCF::RtmeOutConfigC>(proxy), PORT_CHECK_TOK_REAL_TIME);
    }
    if ((mask & USER_ASCII_INPUT) != 0) {
        stored &= Stored(switchDeviceOff<ABL::ConfigASCIIInputModelC>(proxy, "oASCIIInputModel.LoadConfigData()"),
                         PORT_CHECK_TOK_ASCII_INPUT);
    }
    if ((mask & USER_NMEA) != 0) {
        QCF::NmeaOutConfigC nmea;
        const bool read = nmea.get(proxy) == CPI::RC_OK;
        // Worked out before switchNmeaOff, which clears the active flags; afterwards the first
        // output would no longer be recognised as the one on the port.
        const bool first = read && firstOnPort(nmea.m_vecItems, how.port);
        stored &= Stored(read && switchNmeaOff(proxy, nmea, how.port), first ? TOK_NMEA_1 : TOK_NMEA_2);
    }
    // Giving up the internet also frees the network ports that depend on it. ReleaseNetPorts comes
    // back into this method with freeing false, so this block is not entered a second time.
    if (how.freeing && (mask & USER_INTERNET) != 0) {
        CCF::ITF::PortListC ports;
        QCF::CorvoConfiguratorC* configurator = QCF::CorvoConfigBaseC::getCorvoConfigurator();
        // Without a configurator or a controller the list stays empty, and ReleaseNetPorts then
        // has nothing to do and answers true.
        if (CCF::ITF::CommonInterfControllerC* interfaces =
                configurator != nullptr ? configurator->getCommonInterfaceController() : nullptr) {
            interfaces->getPortList(ports);
        }
        stored &= ReleaseNetPorts(ports);
        stored &= Stored(switchInternetOff(proxy), PORT_CHECK_TOK_INTERNET);
    }
    if ((mask & USER_HIDDEN_POINT) != 0) {
        stored &= Stored(switchHiddenPointOff(proxy), TOK_HIDDEN_POINT);
    }
    const bool sensorOff = !how.keepSensor;
    // Entered for the sensor or for its notification. The flag passed on is true only if the
    // sensor itself is on this port and need not be kept, so a port holding just the notification
    // leaves the sensor running.
    if ((mask & USER_TILT) != 0 || ((mask & USER_TILT_NOTIFY) != 0 && !how.notificationsStay)) {
        stored &= Stored(switchSensorOff<QCF::TiltConfigC>(proxy, (mask & USER_TILT) != 0 && sensorOff), PORT_CHECK_TOK_TILT);
    }
    // Meteo follows the same rule as tilt, with its own two bits.
    if ((mask & USER_METEO) != 0 || ((mask & USER_METEO_NOTIFY) != 0 && !how.notificationsStay)) {
        stored &= Stored(switchSensorOff<QCF::MeteoConfigC>(proxy, (mask & USER_METEO) != 0 && sensorOff), PORT_CHECK_TOK_METEO);
    }
    if ((mask & USER_PPS_NOTIFY) != 0 && !how.notificationsStay) {
        stored &= Stored(switchPpsNotificationOff(proxy), TOK_PPS);
    }
    if ((mask & USER_EVENT_NOTIFY) != 0 && !how.notificationsStay) {
        // Needs the port because the inputs can notify on different ports and only those on this
        // one may go.
        stored &= Stored(switchEventNotificationsOff(proxy, how.port), PORT_CHECK_TOK_EVENT_INPUT);
    }
    if ((mask & USER_EXPORT) != 0) {
        stored &= Stored(switchDeviceOff<ABL::ConfigExportToJobModelC>(proxy, "oExportToJobModel.LoadConfigData()"),
                         TOK_EXPORT);
    }
    return stored;
}

// ----- the device fit -----

long PortCheckC::CheckDeviceKind(ABL::DevicesModelC::DMC_DeviceMgntConfig kind)
{
    SetInterfaceConfig(kind);
    VisitDevice();
    return GetDeviceFit();
}

// The device picks the visit method that matches its own type, and that method records the fit.
// Without a device nothing is recorded and the previous fit stands.
void PortCheckC::VisitDevice()
{
    if (const CCF::ITF::DeviceProxyPtrT device = GetDeviceProxy()) {
        device->accept(this);
    }
}

bool PortCheckC::KindIn(std::initializer_list<unsigned> kinds) const
{
    return std::find(kinds.begin(), kinds.end(), static_cast<unsigned>(GetInterfaceConfig())) != kinds.end();
}

// Stores the proxy in the base even when it is null or does not suit, so the base shows the device
// visited last.
void PortCheckC::Fit(CCF::ITF::DeviceProxyC* proxy, bool suited, long fit)
{
    SetDeviceProxy(proxy);
    SetDeviceFit(proxy != nullptr && suited ? fit : FIT_NOT_SUITED);
}

// The lists in these methods are the interface kinds a device can serve. For kind 7 an RS232
// device gets FIT_SUITS; for kind 4 KindIn is false and it gets FIT_NOT_SUITED.
void PortCheckC::visitRS232(CCF::ITF::RS232ProxyC* proxy) { Fit(proxy, KindIn({1, 2, 3, 7, 20})); }
void PortCheckC::visitHazel(CCF::ITF::HazelProxyC* proxy) { Fit(proxy, KindIn({7})); }
// Suits no kind at all, whatever interface is being configured.
void PortCheckC::visitZeissRec500(CCF::ITF::ZeissRec500ProxyC* proxy) { Fit(proxy, false); }
void PortCheckC::visitGeodimeter(CCF::ITF::GeodimeterProxyC* proxy) { Fit(proxy, false); }
void PortCheckC::visitSokkiaSDR33(CCF::ITF::SokkiaSDR33ProxyC* proxy) { Fit(proxy, false); }
void PortCheckC::visitArvenaSpruce(CCF::ITF::ArvenaSpruceProxyC* proxy) { Fit(proxy, KindIn({3, 20})); }
// Radios and phones suit every use but the sensors, the hidden point and
// kind 20.
void PortCheckC::visitRadio(CCF::ITF::RadioProxyC* proxy) { Fit(proxy, !KindIn({4, 5, 6, 20}), FIT_RADIO); }
// The special radio types all go through visitRadio, so a change to the radio rule there reaches
// each of them.
void PortCheckC::visitPacCrestRadio(CCF::ITF::PacCrestRadioProxyC* proxy) { visitRadio(proxy); }
void PortCheckC::visitSat3ASRadio(CCF::ITF::Sat3ASRadioProxyC* proxy) { visitRadio(proxy); }
void PortCheckC::visitSat2ASxRadio(CCF::ITF::Sat2ASxRadioProxyC* proxy) { visitRadio(proxy); }
void PortCheckC::visitSat2ASxeRadio(CCF::ITF::Sat2ASxeRadioProxyC* proxy) { visitRadio(proxy); }
void PortCheckC::visitPacCrRFMRadio(CCF::ITF::PacCrRFMRadioProxyC* proxy) { visitRadio(proxy); }
void PortCheckC::visitATRXM500Radio(CCF::ITF::ATRXM500RadioProxyC* proxy) { visitRadio(proxy); }
// Same excluded kinds as for radios, but with its own fit value, so a caller can tell a phone from
// a radio.
void PortCheckC::visitPhone(CCF::ITF::PhoneProxyC* proxy) { Fit(proxy, !KindIn({4, 5, 6, 20}), FIT_PHONE); }
void PortCheckC::visitPhoneUS(CCF::ITF::PhoneUSProxyC* proxy) { visitPhone(proxy); }
void PortCheckC::visitRelaygate(CCF::ITF::RelaygateProxyC* proxy) { Fit(proxy, KindIn({1})); }
void PortCheckC::visitNetPortDevice(CCF::ITF::NetPortDeviceProxyC* proxy)
{
    // Fits every kind, so only a null proxy is unsuited; the port number is read only from a real
    // device.
    Fit(proxy, true);
    if (proxy != nullptr) {
        SetNetPortNumber(proxy->getNetPortNumber());
    }
}
// Kinds 4, 5 and 6 belong to the hidden point, tilt and meteo devices, one each; they are the same
// kinds that radios and phones refuse.
void PortCheckC::visitHiddenPoint(QCF::ITF::HiddenPointProxyC* proxy) { Fit(proxy, KindIn({4})); }
void PortCheckC::visitMeteo(QCF::ITF::MeteoProxyC* proxy) { Fit(proxy, KindIn({6})); }
void PortCheckC::visitMeteoMet3A(QCF::ITF::Met3ProxyC* proxy) { visitMeteo(proxy); }
void PortCheckC::visitTilt(QCF::ITF::TiltProxyC* proxy) { Fit(proxy, KindIn({5})); }
void PortCheckC::visitTiltMD900T(QCF::ITF::TiltMD900TProxyC* proxy) { visitTilt(proxy); }
void PortCheckC::visitTiltDMCSX(QCF::ITF::TiltDMCSXProxyC* proxy) { visitTilt(proxy); }

} // namespace GBL
