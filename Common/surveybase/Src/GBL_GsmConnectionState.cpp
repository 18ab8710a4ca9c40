// What a phone's result code shows. Most codes map to one message-line text
// (after the port prefix) and, for a few, one message-log text; some put the
// device label before or after the text, two are silent in GPRS mode, and
// the remaining ones need a look at the phone (station number, phone type,
// TASOC) or open a message box. The plain rows are data (TEXT_ROWS,
// MESSAGE_ROWS); the others are spelled out in OnGsmStatusChange.
#include "GBL_GsmConnectionState.h"

#include "GBL_Assert.h"
#include "GBL_Firmware.h"
#include "GBL_PortMessage.h"
#include "GBL_RealTimeLink.h"

#include "Ccf/CCF_CommonConfigurator.h"
#include "Ccf/CCF_PortDeviceConfig.h"
#include "Ccf/Ccf_Itf/CCF_ITF_PhoneProxy.h"
#include "Ccf/Ccf_Itf/CCF_ITF_StationProxyCollection.h"
#include "Cdv/Cdv_Com/CDV_COM_PhoneBase.h"
#include "Cmn/CMN_CommonSystemAccessor.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Qcf/Qcf_Itf/QCF_ITF_CorvoInterfController.h"
#include "appframe/ABL_LogTexts.h"
#include "appframe/ABL_MsgDef.h"
#include "appframe/ABL_ShowMessage.h"
#include "obs/OBS_Observer.h"
#include "uikit/GUI_Desktop.h"
#include "utilkit/UTL_LogManagement.h"
#include "utilkit/UTL_TextConvert.h"

#include <algorithm>
#include <atomic>
#include <string>

namespace GBL {

namespace {

using PhoneC = CDV::COM::PhoneBaseC;
using DevicePtrT = CCF::PortDeviceConfigC::DeviceProxyPtrT;

constexpr const char* GSM_CONNECTION_STATE_SOURCE = "GBL_GsmConnectionState";
constexpr unsigned long GSM_CONNECTION_STATE_TRACE = 4;
constexpr unsigned long RC_CONNECTED = 2;
constexpr unsigned long RC_READY = 3;
constexpr unsigned long RC_COMMAND_MODE_1 = 5;
constexpr unsigned long RC_COMMAND_MODE_2 = 6;
constexpr unsigned long RC_COMMAND_MODE_3 = 8;
constexpr unsigned long GSM_CONNECTION_STATE_RC_DATA_MODE = 9;
constexpr unsigned long MSG_SIM_NOT_ANSWERING = 1855;
constexpr unsigned long MSG_TASOC_ZERO = 1858;
// Counts characters without the terminator, so StationNumber makes its buffer one larger.
constexpr unsigned short STATION_NAME_MAX = 100;
constexpr unsigned short TASOC_SIZE = 10;

enum class LabelT { NONE, BEFORE };

// One row is one complete reaction to a code. A null logText means that nothing goes to the
// message log, and LabelT::BEFORE puts the device label in front of both the shown and the logged
// text.
struct TextRowT {
    unsigned long code;
    unsigned short token;
    const char* logText;
    LabelT label;
    // Silent while the phone is in GPRS mode.
    bool notInGprs;
};

// OnGsmStatusChange searches this table first, then MESSAGE_ROWS, and reaches its switch only when
// neither has the code. A code listed here therefore never gets to a case of the switch, and of
// two rows with the same code only the first would count.
const TextRowT TEXT_ROWS[] = {
    {RC_COMMAND_MODE_1, 5265, ABL::szLogPhoneCommandMode, LabelT::NONE, false},
    {RC_COMMAND_MODE_2, 5265, ABL::szLogPhoneCommandMode, LabelT::NONE, false},
    {RC_COMMAND_MODE_3, 5265, ABL::szLogPhoneCommandMode, LabelT::NONE, false},
    {PhoneC::RC_PHONE_NO_CARRIER, 5265, ABL::szLogPhoneCommandMode, LabelT::NONE, false},
    {GSM_CONNECTION_STATE_RC_DATA_MODE, 5264, ABL::szLogPhoneDataMode, LabelT::NONE, true},
    {PhoneC::RC_PHONE_CONNECT, 6026, ABL::szLogPhoneConnect, LabelT::NONE, true},
    {PhoneC::RC_PHONE_UNBLOCK_RECOVERED, 6022, nullptr, LabelT::NONE, false},
    {PhoneC::RC_PHONE_NO_ANSWER, 6018, nullptr, LabelT::NONE, false},
    {PhoneC::RC_PHONE_BUSY, 6019, nullptr, LabelT::NONE, false},
    {PhoneC::RC_PHONE_NOT_INIT, 6020, ABL::szLogPhoneNotInit, LabelT::BEFORE, false},
    {PhoneC::RC_PHONE_NOT_READY, 6016, nullptr, LabelT::BEFORE, false},
    {PhoneC::RC_PHONE_NO_NUMBER, 6010, nullptr, LabelT::NONE, false},
    {PhoneC::RC_PHONE_REG_DENIED, 6005, nullptr, LabelT::NONE, false},
    {PhoneC::RC_PHONE_CONNECT_FAILED, 6008, nullptr, LabelT::NONE, false},
    {PhoneC::RC_PHONE_ROAMING, 6006, nullptr, LabelT::NONE, false},
    {PhoneC::RC_PHONE_DISCONNECTED, 5034, ABL::szLogPhoneDisconnect, LabelT::NONE, false},
    {PhoneC::RC_PHONE_ANSWER_FAILED, 5035, ABL::szLogPhoneRingAtFail, LabelT::NONE, false},
    {PhoneC::RC_PHONE_DISCONNECT_FAILED, 5033, ABL::szLogPhoneDisconnectFail, LabelT::NONE, false},
    {PhoneC::RC_PHONE_INIT2_FAILED, 5032, nullptr, LabelT::NONE, false},
    {0x3700027, 5026, nullptr, LabelT::NONE, false},
};

struct MessageRowT {
    unsigned long code;
    unsigned long message;
};

// Each message is opened with the port as its argument. These codes write no message-line text.
const MessageRowT MESSAGE_ROWS[] = {
    {PhoneC::RC_PHONE_PIN_FAILED, 1857}, {PhoneC::RC_PHONE_PUK_FAILED, 1862}, {PhoneC::RC_PHONE_PIN_MISSING, 1856},
    {PhoneC::RC_PHONE_PUK_MISSING, 1861}, {PhoneC::RC_PHONE_SIM_LOCKED, 1863},
};

// Set while the box of a SIM card that does not answer is open: such boxes
// are never stacked.
std::atomic<bool> g_simBoxShown{false};

StringC DeviceLabel(CCF::ITF::PhoneProxyC& phone)
{
    // The TDMA test has to come first: such a phone is a PhoneProxyC as well and would otherwise
    // be labelled by its phone type. The blanks around each label separate it from the text it is
    // joined to.
    if (dynamic_cast<CCF::ITF::PhoneUSProxyC*>(&phone) != nullptr) {
        return StringC(u" TDMA ");
    }
    return StringC(phone.getPhoneType() != 0 ? u" GSM " : u" Modem ");
}

// The telephone number of the phone's station; empty when unknown.
std::string StationNumber(CCF::ITF::PhoneProxyC& phone)
{
    // The buffer starts as zeros and at most STATION_NAME_MAX characters are copied, so it stays
    // terminated. A name of 120 characters is looked up by its first 100, and a null name as an
    // empty one.
    char16_t name[STATION_NAME_MAX + 1] = {};
    if (const char16_t* stationName = phone.getStationName(); stationName != nullptr) {
        const std::u16string_view view(stationName);
        std::copy_n(view.begin(), std::min<size_t>(view.size(), STATION_NAME_MAX), name);
    }
    QCF::ITF::CorvoInterfControllerC* interf = InterfaceController();
    CCF::ITF::StationProxyCollectionC* stations = interf != nullptr ? interf->getStationProxyCollection() : nullptr;
    if (!Expect(stations != nullptr, GSM_CONNECTION_STATE_SOURCE, __LINE__, "NULL != poStationProxyCollection")) {
        return {};
    }
    CCF::ITF::StationProxyPtrT station = stations->findByName(name);
    CCF::ITF::StationDataC* data = station ? station->getData() : nullptr;
    if (data == nullptr) {
        return {};
    }
    const auto& text = data->getRecord().data.text;
    // The length is bounded by the field's size, because a number that fills the whole field would
    // have no terminator to stop at.
    return std::string(text, strnlen(text, sizeof text));
}

void LogDialing(unsigned char port, const std::string& number)
{
    if (!number.empty()) {
        UTL::LogManagementC::Log(GSM_CONNECTION_STATE_SOURCE, __LINE__, GSM_CONNECTION_STATE_TRACE,
                                 "GsmConnectionStateC::OnGsmStatusChange(), Port %d: Dialing #%s\n", port,
                                 number.c_str());
    }
}

} // namespace

// Holds the watched port with its device and the two observers that call back into the owner.
// Members are destroyed in reverse order, so both observers go before the device does.
struct GsmConnectionStateC::RecordT {
    explicit RecordT(GsmConnectionStateC* owner)
        : phoneStatus(&GsmConnectionStateC::OnGsmStatusChange, owner),
          portConfig(&GsmConnectionStateC::OnPortConfigChange, owner)
    {
    }
    unsigned char port = NO_PORT;
    DevicePtrT device;
    OBS::ObserverC phoneStatus;
    OBS::ObserverC portConfig;
};


GsmConnectionStateC::GsmConnectionStateC() : m_record(std::make_unique<RecordT>(this)) {}

// Defined here because the unique_ptr needs the complete RecordT to delete it, and the header only
// declares that type.
GsmConnectionStateC::~GsmConnectionStateC() = default;

unsigned char GsmConnectionStateC::GetPort() const
{
    return m_record->port;
}

void GsmConnectionStateC::SetPort(unsigned char port)
{
    CCF::CommonConfiguratorC* configurator = CMN::CommonSystemAccessorC::getCommonConfigurator();
    // Without a configurator the earlier port and its observers stay as they were.
    if (configurator == nullptr) {
        return;
    }
    m_record->portConfig.AttachHandle(configurator->getNewConfigSubject());
    // The port must be stored before OnPortConfigChange runs, as that method looks the device up
    // by it.
    m_record->port = port;
    // The new port's device, none included, and its phone only: a device
    // kept from the port before would report as the new port's.
    OnPortConfigChange(0, 0);
}

void GsmConnectionStateC::UseRealTimeConfigForPort()
{
    const RealTimeLinkT link = ReadRealTimeLink();
    // With no real-time link configured, the port watched so far is kept.
    if (link.mode != RealTimeLinkT::RTM_NONE) {
        SetPort(link.port);
    }
}

void GsmConnectionStateC::OnPortConfigChange(unsigned short, unsigned long)
{
    // Neither argument is used: the device is fetched anew for the stored port on each call,
    // whether it comes from the observer or from SetPort.
    m_record->device = DeviceOnPort(m_record->port);
    QCF::ITF::CorvoInterfControllerC* interf = InterfaceController();
    // The cast gives null both for a port without a device and for a device that is not a phone.
    // Either way the monitor detaches, so it receives no phone codes until a later configuration
    // brings a phone.
    if (interf != nullptr && dynamic_cast<CCF::ITF::PhoneProxyC*>(m_record->device.get()) != nullptr) {
        m_record->phoneStatus.AttachHandle(interf->getPhoneSubject());
    } else {
        m_record->phoneStatus.Detach();
    }
}

void GsmConnectionStateC::OnGsmStatusChange(unsigned short port, unsigned long resultCode)
{
    const unsigned char ownPort = m_record->port;
    // The event id carries the phone's port, and codes of other ports are dropped here. Both
    // values are compared as int, so an id of 257 is not mistaken for port 1.
    if (port != ownPort) {
        return;
    }
    UTL::LogManagementC::Log(GSM_CONNECTION_STATE_SOURCE, __LINE__, GSM_CONNECTION_STATE_TRACE, "OnGsmStatusChange ulPhoneRcT =  %lu\n", resultCode);
    const StringC prefix = PortPrefix(ownPort);

    // A reference, so that a device fetched again below also replaces the one in the record.
    DevicePtrT& device = m_record->device;
    if (device) {
        const long rc = device->refresh();
        UTL::LogManagementC::Log(GSM_CONNECTION_STATE_SOURCE, __LINE__, GSM_CONNECTION_STATE_TRACE, "refresh() = %lx\n", rc);
        // Only RC_NOTOK makes the monitor fetch the device again. After any other result it goes
        // on with the one it has.
        if (rc == CPI::RC_NOTOK) {
            device = DeviceOnPort(ownPort);
        }
    }
    // Tested again because the device may just have been replaced, and the port may now hold none
    // or one that is not a phone.
    auto* phone = dynamic_cast<CCF::ITF::PhoneProxyC*>(device.get());
    if (phone == nullptr) {
        return;
    }
    const StringC label = DeviceLabel(*phone);
    const std::string number = StationNumber(*phone);

    for (const TextRowT& row : TEXT_ROWS) {
        if (row.code != resultCode) {
            continue;
        }
        // Returns rather than continues: in GPRS mode the code is finished with, and neither the
        // message rows nor the switch see it.
        if (row.notInGprs && phone->isGprsMode()) {
            return;
        }
        if (row.label == LabelT::BEFORE) {
            // For RC_PHONE_NOT_INIT on a phone labelled " GSM " the line shows " GSM " and text
            // 6020, and the log gets " GSM " and szLogPhoneNotInit. RC_PHONE_NOT_READY has no log
            // text, so a null pointer is passed below instead of the label alone.
            const std::string logText = UTL::NarrowToUtf8(label.View()) + (row.logText != nullptr ? row.logText : "");
            ShowPortMessage(prefix, label + StringC(0, row.token), row.logText != nullptr ? logText.c_str() : nullptr);
        } else {
            ShowPortMessage(prefix, StringC(0, row.token), row.logText);
        }
        return;
    }
    for (const MessageRowT& row : MESSAGE_ROWS) {
        if (row.code == resultCode) {
            (void)ABL::ShowMessage(ABL::MsgDefC(row.message, 0, ownPort)); // an information box: one answer
            return;
        }
    }
    switch (resultCode) {
    case RC_CONNECTED:
        // The label follows the text here, which LabelT cannot express, so this code has no row in
        // the table.
        ShowPortMessage(prefix, StringC(0, 5263) + label, nullptr);
        break;
    case RC_READY: {
        const std::string logText = UTL::NarrowToUtf8(label.View()) + ABL::szLogPhoneReady;
        ShowPortMessage(prefix, label + StringC(0, 5267), logText.c_str());
        break;
    }
    case PhoneC::RC_PHONE_UNBLOCK_RETRYING:
        // The exchange returns the previous value, so only the caller that finds false opens the
        // box. The flag is shared by the monitors of all ports: while the box for port 1 is open,
        // the same code from port 2 is dropped. It is cleared once ShowMessage has returned.
        if (!g_simBoxShown.exchange(true)) {
            (void)ABL::ShowMessage(ABL::MsgDefC(MSG_SIM_NOT_ANSWERING, 0, ownPort)); // an information box: one answer
            g_simBoxShown = false;
        }
        break;
    case PhoneC::RC_PHONE_NO_DIALTONE:
        // Phone type 0, the one labelled " Modem ", has a text of its own. Other types show 5026,
        // the same text as the last row of the table.
        ShowPortMessage(prefix, StringC(0, phone->getPhoneType() == 0 ? 6017 : 5026), nullptr);
        break;
    case PhoneC::RC_PHONE_DIALING:
        // An unknown number is empty, so the text then stands alone and LogDialing writes nothing.
        ShowPortMessage(prefix, StringC(0, 6003) + UTL::AsciiToUnicode(number.c_str()), nullptr);
        LogDialing(ownPort, number);
        break;
    case PhoneC::RC_PHONE_NOT_REGISTERED: {
        // Only a TDMA phone can be asked for its TASOC; other phones show text 6009 at once. For a
        // TDMA phone a failed query shows an empty text after the prefix, a TASOC of exactly "0"
        // opens a message box, and any other value shows 6009 too.
        auto* tdma = dynamic_cast<CCF::ITF::PhoneUSProxyC*>(phone);
        // One byte larger than the size passed to getTASOC and zeroed, so ten characters still
        // leave a terminator.
        char tasoc[TASOC_SIZE + 1] = {};
        if (tdma == nullptr) {
            ShowPortMessage(prefix, StringC(0, 6009), nullptr);
        } else if (tdma->getTASOC(tasoc, TASOC_SIZE) != CPI::RC_OK) {
            ShowPortMessage(prefix, StringC(), nullptr);
        } else if (std::string(tasoc) == "0") {
            (void)ABL::ShowMessage(ABL::MsgDefC(MSG_TASOC_ZERO, 0, ownPort)); // an information box: one answer
        } else {
            ShowPortMessage(prefix, StringC(0, 6009), nullptr);
        }
        break;
    }
    case PhoneC::RC_PHONE_APN_MISSING: {
        // The port number is formatted into the text itself, so it goes to the desktop without the
        // prefix. The log entry still gets the prefix.
        StringC text;
        (void)text.Format(StringC(0, 8312), ownPort); // a missing text shows its token instead
        GUI::DesktopC::Instance()->MessageShow(text);
        LogPortMessage(prefix, ABL::szLogAPNMissing);
        LogDialing(ownPort, number);
        break;
    }
    // Any other code changes nothing on screen; its only trace is the log line written at the top.
    default:
        break;
    }
}

} // namespace GBL
