// The icon words. The link icon (3) is the busiest: its word is built from
// the link mode (none, rover, reference), the blink phase, the symbol of the
// link device, the Bluetooth bridge, the connection step (0 to 4, cycled by
// the link timer every 500 ms while a phone or gateway dials) and the
// online bit. Each handler below rewrites only its own icon's word.
#include "GBL_IconStatus.h"

#include "GBL_BluetoothConnectionState.h"
#include "GBL_Firmware.h"
#include "GBL_RealTimeLink.h"

#include "Bss/Bss_Hal/BSS_HAL_EFIController.h"
#include "Bss/Bss_Hal/BSS_HAL_HardwareController.h"
#include "Ccf/CCF_ConfigBase.h"
#include "Ccf/CCF_PortDeviceConfig.h"
#include "Ccf/Ccf_Itf/CCF_ITF_RS232Proxy.h"
#include "Ccf/Ccf_Itf/CCF_ITF_RelaygateProxy.h"
#include "Cdv/Cdv_Com/CDV_COM_PhoneBase.h"
#include "Cmn/CMN_CommonSystemAccessor.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Csc/CSC_CommonStatusController.h"
#include "Pos/Pos_Ctl/POS_ROV_RoverStore.h"
#include "Qcf/QCF_ExtOscillatorConfig.h"
#include "Qcf/QCF_RtmeConfig.h"
#include "Qcf/Qcf_Itf/QCF_ITF_CorvoInterfController.h"
#include "Qmn/QMN_CorvoSystemAccessor.h"
#include "Qsc/Qsc_Svy/QSC_SVY_SurveyController.h"
#include "appframe/ABL_FrameworkSubjects.h"
#include "uikit/GUI_Desktop.h"
#include "utilkit/UTL_LogManagement.h"

#include <algorithm>

namespace GBL {

namespace {

using PhoneC = CDV::COM::PhoneBaseC;

constexpr const char* ICON_STATUS_SOURCE = "GBL_IconStatus";
constexpr unsigned long ICON_STATUS_TRACE = 4;
// The words built for icons 0 to 4 carry bit 15; the battery word does without it.
constexpr unsigned short ICON_ON = 0x8000;

// Icon 0.
constexpr unsigned short POSITION_NONE = 0x8000;
constexpr unsigned short POSITION_CLASS40 = 0x8001;
constexpr unsigned short POSITION_FLOAT = 0x8002;
constexpr unsigned short POSITION_FIXED = 0x8003;
constexpr unsigned short POSITION_EVENT_HIGH = 0x8004;
constexpr unsigned long CLASS_40 = 40;
constexpr unsigned long CLASS_35 = 35;

// Icons 1 and 2.
constexpr unsigned short TRACKING_MODE_BIT = 0x80;
constexpr unsigned short OSCILLATOR_BIT = 0x100;
// Bits 8 to 11 of the satellite icon are not the count's to change: OnConfigChanged puts
// OSCILLATOR_BIT there, and SatellitesWord carries them over from the word shown.
constexpr unsigned short KEPT_SATELLITE_BITS = 0xF00;
constexpr unsigned short L1_BIT = 0x100;
constexpr unsigned short L2_BIT = 0x200;
constexpr signed char MAX_SHOWN_COUNT = 15;

// Icon 3.
constexpr unsigned short ONLINE_BIT = 0x800;
constexpr unsigned short STEP_BITS = 0x7000;
// The same bits as step 4 shifted into place (4 << 12), so a running TCP/IP link looks like a
// completed connection.
constexpr unsigned short TCPIP_STEP_BITS = 0x4000;
constexpr unsigned short LAST_STEP = 4;
constexpr unsigned short LINK_NONE = 0x8000;
constexpr unsigned short LINK_BRIDGE = 0x10;
// Rover and reference, in the blink phase set and not set.
constexpr unsigned short ROVER_BLINK = 0x8100;
constexpr unsigned short ROVER = 0x8200;
constexpr unsigned short REFERENCE_BLINK = 0x8300;
constexpr unsigned short REFERENCE = 0x8400;
// The symbols use the lowest bits, below LINK_BRIDGE (0x10) and the mode bits (0x100 to 0x400), so
// LinkWord can combine them with a plain OR. A new symbol has to stay within the low four bits.
constexpr unsigned short SYMBOL_SBAS = 0x8005;
constexpr unsigned short SYMBOL_PLAIN = 0x8003;
constexpr unsigned short SYMBOL_RADIO_OR_GSM = 0x8002;
constexpr unsigned short SYMBOL_PHONE_OR_GPRS = 0x8001;

// Icon 4.
constexpr unsigned short STATIC = 0x8001;
constexpr unsigned short MOVING = 0x8002;
constexpr unsigned short RAW_DATA_BIT = 0x1000;

// Icon 8.
constexpr unsigned char BATTERY_FIRST = 3;
constexpr unsigned char BATTERY_SECOND = 4;
constexpr unsigned short SECOND_ONLY = 0x100;
constexpr unsigned short BOTH_OR_NONE = 0x200;

constexpr unsigned short ITEM_RTME_IN = QCF::RtmeInConfigC::ID;
constexpr unsigned short ITEM_RTME_OUT = QCF::RtmeOutConfigC::ID;
constexpr unsigned short ITEM_EXT_OSCILLATOR = QCF::ExtOscillatorConfigC::ID;

constexpr unsigned long ICON_STATUS_RC_DATA_MODE = 9;
constexpr unsigned long RC_LINK_DISCONNECTED = 2;
constexpr unsigned long RC_DIALING = 7;

IconStatusC* g_iconStatusInstance = nullptr;

// The pointer is dereferenced unchecked, so the desktop must exist before any icon is written, and
// that includes the constructor of IconStatusC.
GUI::DesktopC& Desktop()
{
    return *GUI::DesktopC::Instance();
}

// Puts the step into bits 12 to 14: step 3 gives 0x3000. A step of 8 or more would run into bit
// 15, which is why the steps end at LAST_STEP.
unsigned short StepBits(unsigned short step)
{
    return static_cast<unsigned short>(step << 12);
}

// A satellite count for four bits: counts above 15 show 15.
unsigned short ShownCount(signed char count)
{
    return static_cast<unsigned short>(std::min(count, MAX_SHOWN_COUNT));
}

bool InRange(unsigned short value, unsigned short low, unsigned short high)
{
    return value >= low && value <= high;
}

} // namespace

// Builds the object on the first call. The pointer is set only after the constructor has returned,
// so nothing the constructor calls may come back through Instance(), or a second object would be
// built.
IconStatusC* IconStatusC::Instance()
{
    if (g_iconStatusInstance == nullptr) {
        g_iconStatusInstance = new IconStatusC;
    }
    return g_iconStatusInstance;
}

// Does nothing without an instance. The pointer is reset after the delete, so a later Instance()
// builds and attaches a new object.
void IconStatusC::Cleanup()
{
    if (g_iconStatusInstance == nullptr) {
        return;
    }
    g_iconStatusInstance->m_positionType.Detach();
    g_iconStatusInstance->m_online.Detach();
    g_iconStatusInstance->m_realTimeLink.Detach();
    g_iconStatusInstance->m_staticFlag.Detach();
    g_iconStatusInstance->m_battery.Detach();
    g_iconStatusInstance->m_config.Detach();
    g_iconStatusInstance->m_phoneStatus.Detach();
    g_iconStatusInstance->m_tcpip.Detach();
    delete g_iconStatusInstance;
    g_iconStatusInstance = nullptr;
}

IconStatusC::IconStatusC()
    : m_positionType(&IconStatusC::OnIcon1Changed, this),
      m_satellitesVisible(&IconStatusC::OnIcon2Changed, this),
      m_l1l2(&IconStatusC::OnIcon3Changed, this),
      m_realTimeLink(&IconStatusC::OnIcon4Changed, this),
      m_config(&IconStatusC::OnConfigChanged, this),
      m_staticFlag(&IconStatusC::OnIcon5Changed, this),
      m_battery(&IconStatusC::OnIconBatteryChanged, this),
      m_phoneStatus(&IconStatusC::OnGsmStatusChange, this),
      m_linkTimer(&IconStatusC::OnTimerChange, this),
      m_rawDataLogging(&IconStatusC::OnRawDataLogging, this),
      m_gatewayState(&IconStatusC::OnRelaygateStateChanged, this),
      m_online(&IconStatusC::OnOnlineStatusChanged, this),
      m_tcpip(&IconStatusC::OnTCPIPStatus, this)
{
    // The controllers may be null at this point. Their observers then stay unattached, because
    // nothing here tries again later.
    CSC::CommonStatusControllerC* status = StatusController();
    QSC::SVY::SurveyControllerC* survey = SurveyController();
    QCF::ITF::CorvoInterfControllerC* interf = InterfaceController();
    if (status != nullptr) {
        m_positionType.AttachHandle(status->getPositionTypeSubject());
        m_satellitesVisible.AddSubjectHandle(status->getTrackingModeSubject());
        m_satellitesVisible.AddSubjectHandle(status->getNumSatsVisibleSubject());
        m_l1l2.AddSubjectHandle(status->getNumSatsTrackedSubject());
        m_l1l2.AddSubjectHandle(status->getNumSatsUsedSubject());
        m_realTimeLink.AttachHandle(status->getRtmeSubject());
    }
    if (survey != nullptr) {
        m_rawDataLogging.AttachHandle(survey->getRawDataLoggingSubject());
    }
    if (interf != nullptr) {
        m_gatewayState.AttachHandle(interf->getRelaygateSubject());
    }
    m_config.Attach(ABL::GetConfigSubject());
    if (CSC::CommonStatusControllerC* common = CommonStatusController()) {
        m_online.AttachHandle(common->getOnlineSubject());
    }
    if (interf != nullptr) {
        m_tcpip.AttachHandle(interf->getNetPortSubject());
    }

    // Observers report changes only from now on, so the handlers and checks are called directly to
    // show the present state. The zero second argument makes this call read the link configuration
    // before it draws.
    OnIcon4Changed(0, 0);
    if (status != nullptr) {
        m_staticFlag.AttachHandle(status->getStaticFlagSubject());
        OnIcon5Changed(status->getStaticFlag() ? POS::ROV::EV_STATIC_FLAG_RAISED : POS::ROV::EV_STATIC_FLAG_CLEARED, 0);
    }
    if (BSS::HAL::HardwareControllerC* hardware = CMN::CommonSystemAccessorC::getCommonHWController()) {
        m_battery.AttachHandle(hardware->getBatteryStatusSubject());
    }
    if (interf != nullptr) {
        m_phoneStatus.AttachHandle(interf->getPhoneSubject());
    }
    CheckBatteries();
    CheckVisibleSatellites();
    CheckL1L2();
    OnConfigChanged(0, ITEM_EXT_OSCILLATOR);
    OnRawDataLogging();
}

IconStatusC::~IconStatusC() = default;

// The low byte of the event must be 2 or 3, otherwise no position is shown; an event such as
// 0x0102 passes that test and then gives POSITION_EVENT_HIGH whatever the parameter. For the rest,
// the parameter holds the class in its upper and the subclass in its lower 16 bits: 0x00230004 is
// class 35, subclass 4, and gives POSITION_FIXED. Unlisted pairs count as no position.
unsigned short IconStatusC::PositionWord(unsigned short event, unsigned long param)
{
    const unsigned lowByte = event & 0xFFu;
    if (lowByte != 2 && lowByte != 3) {
        return POSITION_NONE;
    }
    if (event >= 256) {
        return POSITION_EVENT_HIGH;
    }
    const unsigned long coordinateClass = param >> 16;
    const unsigned long subClass = param & 0xFFFF;
    if (coordinateClass == CLASS_40 || (coordinateClass == CLASS_35 && subClass == 3)) {
        return POSITION_CLASS40;
    }
    if (coordinateClass == CLASS_35 && subClass == 2) {
        return POSITION_FLOAT;
    }
    if (coordinateClass == CLASS_35 && subClass == 4) {
        return POSITION_FIXED;
    }
    return POSITION_NONE;
}

// The handler numbers run one above the icon numbers: OnIcon1Changed writes icon 0, OnIcon4Changed
// the link icon 3.
void IconStatusC::OnIcon1Changed(unsigned short event, unsigned long param)
{
    Desktop().IconStatusSet(ICON_POSITION, PositionWord(event, param));
}

void IconStatusC::OnIcon2Changed(unsigned short, unsigned long)
{
    CheckVisibleSatellites();
}

void IconStatusC::OnIcon3Changed(unsigned short, unsigned long)
{
    CheckL1L2();
}

// A positive signed char is at most 127 and fills bits 0 to 6, so it cannot touch
// TRACKING_MODE_BIT (0x80). Nine satellites in tracking mode 1 with the oscillator bit already
// shown give 0x8189. Zero and negative counts leave the count bits clear.
unsigned short IconStatusC::SatellitesWord(signed char visible, unsigned char trackingMode, unsigned short current)
{
    unsigned short word = ICON_ON;
    if (visible > 0) {
        word |= static_cast<unsigned short>(visible);
    }
    if (trackingMode == 1) {
        word |= TRACKING_MODE_BIT;
    }
    return word | (current & KEPT_SATELLITE_BITS);
}

void IconStatusC::CheckVisibleSatellites()
{
    if (CSC::CommonStatusControllerC* status = StatusController()) {
        Desktop().IconStatusSet(ICON_SATELLITES,
                                SatellitesWord(static_cast<signed char>(status->getNumSatsVisible()),
                                               status->getTrackingMode(), Desktop().IconStatusGet(ICON_SATELLITES)));
    }
}

// L1 takes the low four bits and L2 the next four, each with its own flag, so a count of 0 (flag
// set) differs from an unknown negative count (flag clear). With l1 = 12 and l2 = 9 the word is
// 0x839C; with l1 = -1 it is 0x8290.
unsigned short IconStatusC::L1L2Word(signed char l1, signed char l2)
{
    unsigned short word = ICON_ON;
    if (l1 >= 0) {
        word |= L1_BIT | ShownCount(l1);
    }
    if (l2 >= 0) {
        word |= L2_BIT | static_cast<unsigned short>(ShownCount(l2) << 4);
    }
    return word;
}

void IconStatusC::CheckL1L2()
{
    CSC::CommonStatusControllerC* status = StatusController();
    if (status == nullptr) {
        return;
    }
    signed char l1 = -1;
    signed char l2 = -1;
    status->getNumSatsUsed(l1, l2);
    // Both counts still at -1 means no used satellites were reported, so the tracked ones are
    // shown instead. One known band is enough to stay with the used counts.
    if (l1 == -1 && l2 == -1) {
        status->getNumSatsTracked(l1, l2);
    }
    Desktop().IconStatusSet(ICON_L1L2, L1L2Word(l1, l2));
}

void IconStatusC::OnIcon5Changed(unsigned short event, unsigned long)
{
    // The upper byte is kept because OnRawDataLogging has its bit there. While logging, a cleared
    // static flag turns 0x9001 into 0x9002.
    const unsigned short kept = Desktop().IconStatusGet(ICON_STATIC) & 0xFF00;
    const unsigned short shown = event == POS::ROV::EV_STATIC_FLAG_CLEARED ? MOVING : STATIC;
    Desktop().IconStatusSet(ICON_STATIC, static_cast<unsigned short>(kept | shown));
}

void IconStatusC::OnRawDataLogging(unsigned short, unsigned long)
{
    QSC::SVY::SurveyControllerC* survey = SurveyController();
    if (survey == nullptr) {
        return;
    }
    unsigned short word = Desktop().IconStatusGet(ICON_STATIC);
    // Changes this one bit only, as the low byte of the same word belongs to OnIcon5Changed.
    word = survey->isLoggingRawData() ? (word | RAW_DATA_BIT) : (word & ~RAW_DATA_BIT);
    Desktop().IconStatusSet(ICON_STATIC, word);
}

void IconStatusC::OnConfigChanged(unsigned short, unsigned long item)
{
    if (item == ITEM_RTME_IN || item == ITEM_RTME_OUT || item == CCF::WHOLE_CONFIG_EVENT) {
        // Any of these items can change the mode, port or device of the link, so the configuration
        // is read again instead of keeping the mode.
        OnIcon4Changed(0, 0);
    } else if (item == ITEM_EXT_OSCILLATOR) {
        QCF::ExtOscillatorConfigC oscillator;
        // If the setting cannot be read, the oscillator bit stays as last shown.
        if (QMN::CorvoSystemAccessorC::getCorvoConfigurator() == nullptr || oscillator.get() != CPI::RC_OK) {
            return;
        }
        unsigned short word = Desktop().IconStatusGet(ICON_SATELLITES);
        word = oscillator.m_ucExtOscillator != 0 ? (word | OSCILLATOR_BIT) : (word & ~OSCILLATOR_BIT);
        Desktop().IconStatusSet(ICON_SATELLITES, word);
    }
}

void IconStatusC::OnIconBatteryChanged(unsigned short, unsigned long)
{
    CheckBatteries();
}

// The last present record of each of the two battery positions gives its
// level.
unsigned short IconStatusC::BatteryWord(const BSS::HAL::EFI_BATTERY_CONDITION (&records)[3])
{
    bool firstPresent = false;
    bool secondPresent = false;
    unsigned firstLevel = 0;
    unsigned secondLevel = 0;
    for (const BSS::HAL::EFI_BATTERY_CONDITION& record : records) {
        if (record.present == 0) {
            continue;
        }
        if (record.kind == BATTERY_FIRST) {
            firstPresent = true;
            firstLevel = std::min<unsigned>(record.capacityLevel, 100);
        } else if (record.kind == BATTERY_SECOND) {
            secondPresent = true;
            secondLevel = std::min<unsigned>(record.capacityLevel, 100);
        }
    }
    // Levels are capped at 100, so each gives a digit from 0 to 5 that fits its four bits. With 85
    // in the first and 45 in the second position the word is 0x224; the second alone gives 0x120,
    // the first alone 0x004, and no battery 0x200.
    unsigned short word = static_cast<unsigned short>((secondLevel / 20) << 4 | firstLevel / 20);
    if (secondPresent && !firstPresent) {
        word |= SECOND_ONLY;
    } else if (firstPresent == secondPresent) {
        word |= BOTH_OR_NONE;
    }
    return word;
}

// The batteries as the hardware layer reports them.
void IconStatusC::CheckBatteries()
{
    BSS::HAL::HardwareControllerC* hardware = CMN::CommonSystemAccessorC::getCommonHWController();
    BSS::HAL::EFI_BAT_POS_TYPE active = 0;
    BSS::HAL::EFI_BATTERY_CONDITION records[3] = {};
    // A failed query leaves the icon as it was, rather than showing empty batteries.
    if (hardware != nullptr && hardware->getEFIController()->GetBatteryConditions(&active, records) == CPI::RC_OK) {
        Desktop().IconStatusSet(ICON_BATTERY, BatteryWord(records));
    }
}

// Fills the link mode, symbol and bridge flag that LinkWord combines. An SBAS link has its own
// symbol and returns before the port is looked up. For other links the device type number decides
// first, and only a type outside those ranges is tried as a gateway, whose input medium then picks
// the symbol.
void IconStatusC::GetDevice()
{
    const RealTimeLinkT link = ReadRealTimeLink();
    if (link.mode == RealTimeLinkT::RTM_NONE) {
        m_linkMode = 0;
        return;
    }
    m_linkMode = link.mode == RealTimeLinkT::RTM_ROVER ? 1 : 2;
    if (link.data == RealTimeLinkT::DATA_SBAS) {
        m_deviceSymbol = SYMBOL_SBAS;
        return;
    }
    const CCF::PortDeviceConfigC::DeviceProxyPtrT device = DeviceOnPort(link.port);
    auto* serial = dynamic_cast<CCF::ITF::RS232ProxyC*>(device.get());
    // Both an empty port and a device that is not serial end here. The icon then shows the mode
    // without a symbol.
    if (serial == nullptr) {
        m_deviceSymbol = 0;
        return;
    }
    const unsigned short type = serial->getDeviceType();
    if (type == 0) {
        m_deviceSymbol = SYMBOL_PLAIN;
    } else if (InRange(type, 1000, 1006)) {
        m_deviceSymbol = SYMBOL_RADIO_OR_GSM;
    } else if (InRange(type, 1007, 1009)) {
        m_deviceSymbol = SYMBOL_PHONE_OR_GPRS;
    } else if (auto* gateway = dynamic_cast<CCF::ITF::RelaygateProxyC*>(serial)) {
        CCF::ITF::RelaygateProxyC::eInputMedium medium{};
        if (gateway->getInputMedium(medium) == CPI::RC_OK) {
            const unsigned value = medium;
            if (value == 1) {
                m_deviceSymbol = SYMBOL_RADIO_OR_GSM;
            } else if (value == 2 || value == 8) {
                m_deviceSymbol = SYMBOL_PHONE_OR_GPRS;
            } else if (value == 4) {
                m_deviceSymbol = SYMBOL_PLAIN;
            }
        }
    }
    m_bridge = false;
    unsigned char bridge = 0;
    if (serial->getDeviceBridge(bridge) == CPI::RC_OK && bridge != 0) {
        m_bridge = true;
    }
}

// Builds the word from members alone and leaves the online bit out, so callers have to add it. A
// rover at step 3 in the blink phase with SYMBOL_RADIO_OR_GSM and no bridge gives 0x3000 | 0x8002
// | 0x8100 = 0xB102. Mode 0 drops step and symbol but still shows the bridge. For an unknown mode
// the result is false and word is untouched.
bool IconStatusC::LinkWord(bool withTcp, unsigned short& word) const
{
    const unsigned short steps = withTcp && m_tcpipUp ? TCPIP_STEP_BITS : StepBits(m_step);
    const unsigned short bridge = m_bridge ? LINK_BRIDGE : 0;
    switch (m_linkMode) {
    case 0:
        word = LINK_NONE | bridge;
        return true;
    case 1:
        word = steps | m_deviceSymbol | (m_blink ? ROVER_BLINK : ROVER) | bridge;
        return true;
    case 2:
        word = steps | m_deviceSymbol | (m_blink ? REFERENCE_BLINK : REFERENCE) | bridge;
        return true;
    default:
        return false;
    }
}

// With keep set, linkMode is taken over and the device is not read again; with keep 0, linkMode is
// ignored and GetDevice decides.
void IconStatusC::OnIcon4Changed(unsigned short linkMode, unsigned long keep)
{
    if (keep != 0) {
        m_linkMode = linkMode;
    } else {
        GetDevice();
    }
    if (unsigned short word = 0; LinkWord(true, word)) {
        Desktop().IconStatusSet(ICON_LINK, word);
    }
    // The phase flips after the word is written, so each call shows the other phase from the call
    // before.
    m_blink = !m_blink;
    // The word just written has no online bit; this call puts it back when the net is connected.
    OnOnlineStatusChanged();
}

void IconStatusC::OnTimerChange(unsigned short, unsigned long)
{
    // Runs 0, 1, 2, 3, 4 and back to 0. The word is then built without the TCP/IP state, which
    // would otherwise hold the icon at step 4.
    m_step = m_step >= LAST_STEP ? 0 : static_cast<unsigned short>(m_step + 1);
    if (unsigned short word = 0; LinkWord(false, word)) {
        // The tick moves the step; the online state stays as shown.
        word |= Desktop().IconStatusGet(ICON_LINK) & ONLINE_BIT;
        Desktop().IconStatusSet(ICON_LINK, word);
    }
}

bool IconStatusC::IsConnectedToNet()
{
    CSC::CommonStatusControllerC* common = CommonStatusController();
    return common != nullptr && common->getOnlineFlags() != 0;
}

void IconStatusC::OnOnlineStatusChanged(unsigned short, unsigned long)
{
    // Starts from the word shown and changes the online bit, so mode, step and symbol survive.
    // Going online also sets ICON_ON; going offline leaves it alone.
    unsigned short word = Desktop().IconStatusGet(ICON_LINK);
    if (IsConnectedToNet()) {
        word |= ICON_ON | ONLINE_BIT;
        UTL::LogManagementC::Log(ICON_STATUS_SOURCE, __LINE__, ICON_STATUS_TRACE, "GBL::IconStatusC::OnOnlineStatusChanged <show @>\n ");
    } else {
        word &= ~ONLINE_BIT;
        UTL::LogManagementC::Log(ICON_STATUS_SOURCE, __LINE__, ICON_STATUS_TRACE, "GBL::IconStatusC::OnOnlineStatusChanged <hide @>\n ");
    }
    Desktop().IconStatusSet(ICON_LINK, word);
}

// Port 0 and states other than 0 and 1 are ignored. m_tcpipUp is remembered so that later calls of
// OnIcon4Changed still show the full connection.
void IconStatusC::OnTCPIPStatus(unsigned short netPort, unsigned long state)
{
    if (netPort == 0) {
        return;
    }
    if (state == 1) {
        m_tcpipUp = true;
        m_step = LAST_STEP;
        Desktop().IconStatusSet(ICON_LINK, Desktop().IconStatusGet(ICON_LINK) | TCPIP_STEP_BITS);
    } else if (state == 0) {
        m_tcpipUp = false;
        // The mask clears bits 12 to 14 only: 0xC102 becomes 0x8102.
        Desktop().IconStatusSet(ICON_LINK, Desktop().IconStatusGet(ICON_LINK) & 0x8FFF);
        m_step = 0;
    }
}

void IconStatusC::StopLinkTimer()
{
    m_timer.KillTimer();
    m_linkTimer.Detach();
}

void IconStatusC::StartLinkTimer()
{
    // SetTimer counts in ticks, so the milliseconds are converted first. The same value serves as
    // first delay and as period.
    const long ticks = LINK_STEP_MS / GUI::TimerC::lMS_PER_TICK;
    m_timer.SetTimer(ticks, ticks);
    m_linkTimer.Attach(m_timer.GetSubject());
}

// Redraws only on a real change, since every redraw also flips the blink phase. The mode is passed
// with keep set, so the configuration is not read again.
void IconStatusC::MoveToStep(unsigned short step)
{
    if (m_step != step) {
        m_step = step;
        OnIcon4Changed(m_linkMode, 1);
    }
}

void IconStatusC::OnGsmStatusChange(unsigned short event, unsigned long resultCode)
{
    // Bridge events carry the port plus a flag, and subtracting the flag gives the port. They are
    // handled before the link configuration is looked at, so the bridge also shows without a
    // real-time link. It stays shown until the last connected port is cleared.
    if ((event & BluetoothConnectionStateC::BRIDGE_EVENT) != 0) {
        const unsigned short port = static_cast<unsigned short>(event - BluetoothConnectionStateC::BRIDGE_EVENT);
        BluetoothConnectionStateC* links = BluetoothConnectionStateC::Instance();
        if (resultCode == ICON_STATUS_RC_DATA_MODE) {
            links->SetLinkConnected(port);
        } else if (resultCode == RC_LINK_DISCONNECTED) {
            links->ClearLinkConnected(port);
        }
        m_bridge = links->IsAnyLinkConnected();
        OnIcon4Changed(m_linkMode, 1);
        return;
    }
    const RealTimeLinkT link = ReadRealTimeLink();
    // For phone events the event number is the port. Those of another port must not move the steps
    // of the configured link.
    if (link.mode == RealTimeLinkT::RTM_NONE || event != link.port || resultCode == 0) {
        return;
    }
    // Stopped before the result is sorted out, so no later tick can move the icon away from a
    // settled step. Dialing starts the timer afresh.
    StopLinkTimer();
    switch (resultCode) {
    case RC_DIALING:
    case PhoneC::RC_PHONE_RING:
    case PhoneC::RC_PHONE_DIALING:
        // The step is reset without a redraw; the next tick writes the icon, by then at step 1.
        m_step = 0;
        StartLinkTimer();
        break;
    case ICON_STATUS_RC_DATA_MODE:
    case PhoneC::RC_PHONE_CONNECT:
    // After a failed disconnect the connection still stands, so it is shown like a connected one.
    case PhoneC::RC_PHONE_DISCONNECT_FAILED:
        MoveToStep(LAST_STEP);
        break;
    default:
        MoveToStep(0);
        break;
    }
}

void IconStatusC::OnRelaygateStateChanged(unsigned short state, unsigned long port)
{
    // These states concern the gateway on one port and are dropped when it is not the port of the
    // link. The remaining states pass for any port, but only stop the timer.
    const bool ofOnePort = InRange(state, 1, 9) || InRange(state, 18, 22) || state == 24 || state == 25;
    if (ofOnePort && port != ReadRealTimeLink().port) {
        return;
    }
    StopLinkTimer();
    if (InRange(state, 1, 9) || InRange(state, 19, 22) || state == 25) {
        const CCF::PortDeviceConfigC::DeviceProxyPtrT device = DeviceOnPort(static_cast<short>(port));
        auto* gateway = dynamic_cast<CCF::ITF::RelaygateProxyC*>(device.get());
        // The gateway is asked for its connection instead of deriving it from the state number. A
        // port without a gateway counts as not connected.
        MoveToStep(gateway != nullptr && gateway->isGsmConnected() ? LAST_STEP : 0);
    } else if (state == 18) {
        m_step = 0;
        StartLinkTimer();
    } else if (state == 24) {
        // With keep 0 the mode passed here has no effect: mode, symbol and bridge are read again.
        OnIcon4Changed(m_linkMode, 0);
    }
}

} // namespace GBL
