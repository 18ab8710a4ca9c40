/*
 * Turns the stored settings for real-time corrections into controllers on the receiver's ports,
 * one item for input and one for output. checkDataConsistency() looks at port use and at what the
 * sensor type permits; activateInSystem() removes the interfaces of its direction, builds and
 * configures new controllers and attaches them to their ports. Each controller gets a hook that
 * reports the link to the system at start and withdraws it at stop. For output,
 * convertConfigOutItem() feeds the activation as well as the check and proposal methods, so they
 * work from the same message and rate.
 */
#include "Qcf/QCF_RtmeConfig.h"

#include "Bss/Bss_Tsk/SYS_Panic.h"
#include "Cdv/Cdv_Mec/CDV_MEC_MeasEngController.h"
#include "Cdv/Cdv_Rel/CDV_REL_CMRInController.h"
#include "Cdv/Cdv_Rel/CDV_REL_CMROutController.h"
#include "Cdv/Cdv_Rel/CDV_REL_NtripClient.h"
#include "Cdv/Cdv_Rel/CDV_REL_NtripServer.h"
#include "Cdv/Cdv_Rel/CDV_REL_RTCM2InController.h"
#include "Cdv/Cdv_Rel/CDV_REL_RTCM2OutController.h"
#include "Cdv/Cdv_Rel/CDV_REL_RTCM3InController.h"
#include "Cdv/Cdv_Rel/CDV_REL_RTCM3OutController.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Csc/CSC_CommonSystemController.h"
#include "Owi/Qdv/QDV_DeviceDataController.h"
#include "Pos/Pos_Ctl/POS_CTL_PosCtl.h"
#include "Pos/Pos_Ctl/POS_Records.h"
#include "Pos/Pos_Ref/POS_REF_Data.h"
#include "Qcf/QCF_CorvoConfigImpl.h"
#include "Qcf/QCF_CorvoConfigurator.h"
#include "Qcf/QCF_ItemRecord.h"
#include "Qcf/QCF_NotifyConfigItem.h"
#include "Qcf/QCF_USR_CorvoUserConfigSet.h"
#include "Qcf/Qcf_Ant/QCF_ANT_AntennaProxyCollection.h"
#include "Qsc/QSC_CorvoSystemController.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <type_traits>

namespace QCF {

template class CorvoConfigC<USR::CorvoUserConfigSetC, RtmeInConfigC>;
template class CorvoConfigC<USR::CorvoUserConfigSetC, RtmeOutConfigC>;

namespace {

// A version 3 entry goes from the user ids straight to the format; version 5 has caster type,
// user, password and mount point in between.
constexpr unsigned char IN_VERSION = 5;
constexpr unsigned char IN_VERSION_WITHOUT_NTRIP = 3;
// Version 3 added the NTRIP settings, version 4 the link request's option
// and reference ids at the end of each entry.
constexpr unsigned char OUT_VERSION = 4;
constexpr unsigned char OUT_VERSION_WITHOUT_REFERENCE_IDS = 3;
constexpr unsigned char OUT_VERSION_WITHOUT_NTRIP = 1;
// The output item's record: two entry records of 140 bytes.
constexpr unsigned short OUT_ITEM = 3 + 2 * 140;
// The complement of the item's own bit. The port users of a set can include this item itself, so
// its bit is masked off before the remaining ones count as a conflict.
constexpr unsigned long OUT_PORT_USER_MASK = ~RtmeOutConfigC::PORT_USER;
constexpr unsigned long IN_PORT_USER_MASK = ~RtmeInConfigC::PORT_USER;

// Message codes of the RTCM 2 messages and the observation sets they name.
constexpr struct {
    uint8_t code;
    CDV::REL::eRtcm2TypeObsMsg set;
} RTCM2_MESSAGES[] = {
    {1, CDV::REL::eRtcm2Msg1},         {2, CDV::REL::eRtcm2Msg9},         {4, CDV::REL::eRtcm2Msg18_19Set},
    {5, CDV::REL::eRtcm2Msg1And18_19}, {8, CDV::REL::eRtcm2Msg20_21Set}, {9, CDV::REL::eRtcm2Msg1And20_21},
};

// The set of a message code; an unknown code is reported and gives
// `fallback`.
CDV::REL::eRtcm2TypeObsMsg rtcm2Set(uint8_t code, CDV::REL::eRtcm2TypeObsMsg fallback)
{
    // Code 4 gives eRtcm2Msg18_19Set, for example. Code 3 is not in the table, so it falls through
    // to the report, which carries the code, and the caller's fallback is used.
    for (const auto& message : RTCM2_MESSAGES) {
        if (message.code == code) {
            return message.set;
        }
    }
    SYS_panicRel("false", SYS_PANIC_TYPE, code, 0, "QCF_RtmeConfig", __LINE__);
    return fallback;
}

CDV::REL::eRtcm2Version rtcm2Version(uint8_t version)
{
    // Version 1.x has no value of its own and runs as 2.1; an unknown version is reported and then
    // treated as 2.3.
    switch (version) {
    case RTCM1_x:
    case RTCM2_1: return CDV::REL::eRtcm2V21;
    case RTCM2_2: return CDV::REL::eRtcm2V22;
    case RTCM2_3: return CDV::REL::eRtcm2V23;
    default:
        SYS_panicRel("false", SYS_PANIC_TYPE, version, 0, "QCF_RtmeConfig", __LINE__);
        return CDV::REL::eRtcm2V23;
    }
}

// Copies a 0-terminated setting into a field of the same size.
template <size_t N>
void copySetting(char (&field)[N], const char (&setting)[NTRIP_TEXT_SIZE])
{
    // The parameter types let N differ from the source size, so this stops the build before memcpy
    // could read or write past the shorter array.
    static_assert(N == NTRIP_TEXT_SIZE);
    std::memcpy(field, setting, N);
    // Ends the text even when the setting fills its array without a terminator; at most
    // NTRIP_TEXT_SIZE - 1 characters are usable.
    field[N - 1] = '\0';
}

// Borrowed pointers, not owned. Both are usable only after findSystemParts() has returned true; on
// false, interfaces may be null.
struct SystemPartsT {
    CorvoConfiguratorC* configurator;
    ITF::CorvoInterfControllerC* interfaces;
};

// The configurator and its interface controller; a missing one is reported.
bool findSystemParts(SystemPartsT& parts)
{
    parts.configurator = CorvoConfigBaseC::getCorvoConfigurator();
    if (parts.configurator == nullptr) {
        SYS_panicRel("pConfig", SYS_PANIC_TYPE, 0, 0, "QCF_RtmeConfig", __LINE__);
        return false;
    }
    parts.interfaces = parts.configurator->getCorvoInterfController();
    if (parts.interfaces == nullptr) {
        SYS_panicRel("pInterfaceController", SYS_PANIC_TYPE, 0, 0, "QCF_RtmeConfig", __LINE__);
        return false;
    }
    return true;
}

// The position engine's real-time switches: corrections received, and
// used for RTK.
bool setEngineRealtime(bool received, bool rtk)
{
    // The present configuration is read first and written back with two switches changed, so the
    // other real-time settings survive. If the read fails, nothing is written.
    POS_REF_RTIME_CFG realtime{};
    if (POS_REF_GetRealtimeCfg(&realtime) != CPI::RC_OK) {
        return false;
    }
    realtime.rt_input = received ? 1 : 0;
    realtime.rtk_enabled = rtk ? 1 : 0;
    return POS_REF_SetRealtimeCfg(realtime) == CPI::RC_OK;
}

// A correction input of one format with what every format takes: the
// reference stations it accepts and whether the ionosphere is corrected.
template <class InputT>
InputT* makeFormatInput(const CIO::RefStnAcceptanceT& acceptance, bool iono)
{
    // The caller owns the returned object. The concrete type is kept so that a format with further
    // settings, such as RTCM 2, can go on configuring it.
    auto* input = new InputT();
    input->SetRefStnAcceptance(acceptance);
    input->SetIonoCorrectionApplied(iono);
    return input;
}

// Makes the correction input of an entry's format, configured but not yet
// on a port; null for a format without one.
CDV::REL::RtmeInControllerC* makeInput(const RtmeInConfigItemC& entry)
{
    // The user-defined mode accepts one station, the first-station mode whichever comes first, and
    // other values accept all. The id is taken from the field of the entry's format and filled in
    // whatever the mode: an RTCM 2 entry with user-defined acceptance and station 12 gives
    // ACCEPT_ONE with 12.
    const CIO::RefStnAcceptanceT acceptance{
        entry.m_ucAcceptance == RtmeInConfigItemC::ACCEPT_USERDEF ? CIO::ACCEPT_ONE
        : entry.m_ucAcceptance == RtmeInConfigItemC::ACCEPT_1ST   ? CIO::ACCEPT_FIRST
                                                                  : CIO::ACCEPT_ALL,
        static_cast<uint16_t>(entry.m_ucFormat == FORMAT_CMR     ? entry.m_ucCmrStationId
                              : entry.m_ucFormat == FORMAT_RTCM2 ? entry.m_usRtcm2StationId
                                                                 : entry.m_usRtcm3StationId)};
    // Only the two network services, VRS and FKP, switch the ionosphere correction on.
    const bool iono = entry.m_ucService == SERVICE_VRS || entry.m_ucService == SERVICE_FKP;
    switch (entry.m_ucFormat) {
    case FORMAT_CMR: return makeFormatInput<CDV::REL::CMRInControllerC>(acceptance, iono);
    case FORMAT_RTCM2: {
        auto* input = makeFormatInput<CDV::REL::RTCM2InControllerC>(acceptance, iono);
        // An unknown message code falls back to the 18/19 set. The two service flags are passed
        // with FKP before VRS; both are bool, so the compiler would not notice a swap.
        input->SetRtcmInConfiguration(rtcm2Version(entry.m_ucRtcm2Version),
                                      rtcm2Set(entry.m_ucRtcm2Message, CDV::REL::eRtcm2Msg18_19Set),
                                      entry.m_ucService == SERVICE_FKP, entry.m_ucService == SERVICE_VRS,
                                      entry.m_bEightBitsPerByte);
        return input;
    }
    case FORMAT_RTCM3: return makeFormatInput<CDV::REL::RTCM3InControllerC>(acceptance, iono);
    // SBAS has no controller and is handled before this function is called; for other formats the
    // caller turns the null into RC_NOTOK.
    default: return nullptr;
    }
}

} // namespace

// Registers the controller with the system before the base component starts. Without a system
// controller the hook still starts, but no link is registered.
template <class ControllerT>
void RtmeInterfaceHookT<ControllerT>::start(BSS::TSK::StartModeT mode)
{
    if (m_system != nullptr) {
        // One input and at most as many outputs as the status has slots are
        // configured: a refusal is a broken invariant. Only a link the
        // system took is given back at the stop.
        long rc;
        // The choice has to be made at compile time: the attach methods take different controller
        // types, so the branch that is not taken would not compile in a plain if.
        if constexpr (std::is_same_v<ControllerT, CDV::REL::RtmeInControllerC>) {
            rc = m_system->attachRtmeInController(m_controller);
        } else {
            rc = m_system->attachRtmeOutController(m_controller);
        }
        // Remembered before the result is checked, so that stop() gives back exactly what the
        // system accepted.
        m_attached = rc == CPI::RC_OK;
        SYS_PANIC_UNLESS_OK(rc);
    }
    SysComponentC::start(mode);
}

// Withdraws the link from the system before the base component stops, whether start() had
// registered one or not.
template <class ControllerT>
void RtmeInterfaceHookT<ControllerT>::stop(BSS::TSK::StopModeT mode)
{
    // A true flag also means that m_system is not null, since start() sets it only inside that
    // check. Clearing it below lets a second stop() pass without detaching again.
    if (m_attached) {
        if constexpr (std::is_same_v<ControllerT, CDV::REL::RtmeInControllerC>) {
            SYS_PANIC_UNLESS_OK(m_system->detachRtmeInController(m_controller));
        } else {
            SYS_PANIC_UNLESS_OK(m_system->detachRtmeOutController(m_controller));
        }
        m_attached = false;
    }
    SysComponentC::stop(mode);
}

// The member templates are defined in this source, so both kinds of hook have to be instantiated
// here for other files to link against them.
template class RtmeInterfaceHookT<CDV::REL::RtmeInControllerC>;
template class RtmeInterfaceHookT<CDV::REL::RtmeOutControllerC>;

// ---- input ----

RtmeInConfigC::RtmeInConfigC()
{
    setMasterConfig(&USR::CorvoUserConfigSetC::m_oRtmeInConfig);
}

void RtmeInConfigItemC::fields(CCF::RecordArchiveC& archive)
{
    InterfConfigItemC::fields(archive);
    archive.field(m_ucAcceptance);
    archive.field(m_ucEngineFlags);
    archive.field(m_ucRefReceiverType);
    // The return value is the length stored in the record, which can exceed the array. The surplus
    // is skipped at 2 bytes a character, so a name 3 characters too long skips 6 bytes and the
    // archive stands at the service field again.
    const unsigned stored = archive.countedText(m_wszRefAntennaName, NAME_SIZE);
    if (stored > NAME_SIZE) {
        archive.skip(2 * (stored - NAME_SIZE));
    }
    archive.field(m_ucService);
    archive.bytes(m_aucTextA, sizeof m_aucTextA);
    archive.field(m_bSendUserId);
    archive.text(m_szUserId1);
    archive.text(m_szUserId2);
    // Older entries have nothing stored here, so the NTRIP members keep the values they held
    // before the read.
    if (archive.version() != IN_VERSION_WITHOUT_NTRIP) {
        archive.field(m_ucCasterType);
        archive.text(m_szNtripUser);
        archive.text(m_szNtripPassword);
        archive.text(m_szNtripMountPoint);
    }
    archive.field(m_ucFormat);
    archive.field(m_ucCmrVariant);
    archive.field(m_ucCmrStationId);
    archive.field(m_ucRtcm2Message);
    archive.field(m_usRtcm2StationId);
    archive.field(m_ucRtcm2Version);
    archive.field(m_bEightBitsPerByte);
    archive.field(m_usRtcm3StationId);
}

void RtmeInConfigC::fields(CCF::RecordArchiveC& archive)
{
    CCF::fixedList<MAX_ENTRIES>(archive, m_vecItems);
}

const REC::ItemFormatT RtmeInConfigC::RECORD_FORMAT{{IN_VERSION, IN_VERSION_WITHOUT_NTRIP}, MIN_ROOM, DECODE_MIN};

unsigned long RtmeInConfigC::IsPortUsed(unsigned char port)
{
    // The list may hold more entries than allowed until checkDataConsistency() has refused it, so
    // the loop stops at MAX_ENTRIES by itself.
    for (size_t i = 0; i < std::min<size_t>(m_vecItems.size(), MAX_ENTRIES); ++i) {
        const RtmeInConfigItemC& entry = m_vecItems[i];
        // An input can also come from something other than a serial port; such an entry occupies
        // no port and is passed over.
        if (entry.isActive() && entry.getPortKind() == CCF::InterfConfigItemC::PORT_KIND_SERIAL &&
            entry.getPort() == port) {
            return PORT_USER;
        }
    }
    return 0;
}

long RtmeInConfigC::checkDataConsistency(USR::CorvoUserConfigSetC* set)
{
    if (m_vecItems.size() > MAX_ENTRIES) {
        return CPI::RC_NOTOK;
    }
    CorvoConfiguratorC* configurator = getCorvoConfigurator();
    unsigned long used = 0;
    for (const RtmeInConfigItemC& entry : m_vecItems) {
        const bool onPort = entry.getPortKind() == CCF::InterfConfigItemC::PORT_KIND_SERIAL;
        // Inactive entries are not checked, nor are entries off the serial ports, with one
        // exception: SBAS needs no port but still needs the sensor's permission to receive
        // corrections.
        if (!entry.isActive() || (!onPort && entry.m_ucFormat != FORMAT_SBAS)) {
            continue;
        }
        if (onPort) {
            // The set must not be null once an active serial entry exists, as it is used here
            // without a test. The bits of several entries are gathered and judged together at the
            // end.
            used |= set->IsPortUsed(entry.getPort());
        }
        if (configurator == nullptr || !configurator->getSensorTypeProperties()->isDGPSInEnabled()) {
            return CPI::RC_NOTOK;
        }
    }
    // If the ports are used by this item alone, just its own bit is set, the mask clears it and
    // the result is RC_OK. A bit of another user survives and refuses the item.
    return (used & IN_PORT_USER_MASK) != 0 ? CPI::RC_NOTOK : CPI::RC_OK;
}

long RtmeInConfigC::activateInSystem(USR::CorvoUserConfigSetC* set)
{
    SystemPartsT parts{};
    if (!findSystemParts(parts)) {
        return CPI::RC_NOTOK;
    }
    ANT::AntennaProxyCollectionC* antennas = parts.configurator->getAntennaProxyCollection();
    if (antennas == nullptr) {
        SYS_panicRel("pAntCollection != 0", SYS_PANIC_TYPE, 0, 0, "QCF_RtmeConfig", __LINE__);
        return CPI::RC_NOTOK;
    }
    // Only the first entry counts. If it is inactive, this is treated as no input at all, even
    // when later entries are active.
    const RtmeInConfigItemC* entry = m_vecItems.empty() || !m_vecItems.front().isActive() ? nullptr
                                                                                          : &m_vecItems.front();
    // The engine takes corrections (and uses them for RTK) only while an
    // input says so: off until the new input is in place.
    if (!setEngineRealtime(false, false)) {
        return CPI::RC_NOTOK;
    }
    POS_CTL_CONFIG positionEngine{};
    // An unreadable engine configuration is passed over and activation goes on, while a refused
    // write ends it.
    if (POS_CTL_GetConfig(&positionEngine) == CPI::RC_OK) {
        // Bit 0 of the flags acts inverted and bit 1 directly: flags 0 give options 1 and 0, flags
        // 3 give 0 and 1. Without an entry both are 0.
        positionEngine.rt_option0 = entry != nullptr && (entry->m_ucEngineFlags & 0x01) == 0 ? 1 : 0;
        positionEngine.rt_option1 = entry != nullptr && (entry->m_ucEngineFlags & 0x02) != 0 ? 1 : 0;
        if (POS_CTL_SetConfig(positionEngine) != CPI::RC_OK) {
            return CPI::RC_NOTOK;
        }
    }
    CDV::MEC::MeasEngControllerC* engine = getMeasEngController();
    if (engine == nullptr) {
        SYS_panicRel("false", SYS_PANIC_TYPE, 0, 0, "QCF_RtmeConfig", __LINE__);
        return CPI::RC_NOTOK;
    }
    // The old input goes before a new one is built, so that its port is free for the attach below.
    // It also runs when no entry is active, which is how an input is switched off.
    parts.interfaces->removeInterfaces(CDV::REL::RtmeInControllerC::INTERFACE_KIND);
    if (entry == nullptr) {
        antennas->deactivateReferenceParameters();
        engine->enableWAAS(false);
        return CPI::RC_OK;
    }
    // SBAS corrections come through the measurement engine, so this branch builds no controller,
    // attaches nothing to a port and uses no reference antenna.
    if (entry->m_ucFormat == FORMAT_SBAS) {
        antennas->deactivateReferenceParameters();
        SatSettingsConfigC satellites;
        // The satellite settings have to be readable and have SBAS switched on. Otherwise WAAS is
        // switched off and the activation fails.
        const bool sbas = satellites.get() == CPI::RC_OK && satellites.isSbasOn();
        engine->enableWAAS(sbas);
        if (!sbas) {
            return CPI::RC_NOTOK;
        }
        // Corrections count as received, but RTK stays off whatever the sensor type permits.
        return setEngineRealtime(true, false) ? CPI::RC_OK : CPI::RC_NOTOK;
    }
    engine->enableWAAS(false);
    // Holds the controller until the port has taken it, so each early return below deletes it.
    std::unique_ptr<CDV::REL::RtmeInControllerC> input(makeInput(*entry));
    if (!input) {
        return CPI::RC_NOTOK;
    }
    ANT::AntennaProxyPtrT antenna;
    // An empty name leaves the pointer empty without a search and so has the same effect as a name
    // that is not found.
    if (entry->m_wszRefAntennaName[0] != u'\0') {
        antenna = antennas->findByName(entry->m_wszRefAntennaName);
    }
    // An antenna name the list does not hold leaves the reference antenna
    // automatic; the receiver type is taken all the same.
    (void)antennas->setActiveReferenceParameters(antenna, entry->m_ucRefReceiverType);
    QSC::CorvoSystemControllerC* system = set != nullptr ? set->getCorvoSystemController() : nullptr;
    // The hook gets the bare controller pointer and a system pointer that may be null, in which
    // case it registers no link.
    input->setHookComponent(new RtmeInInterfaceHookC(input.get(), system));
    if (entry->m_ucCasterType == CASTER_NTRIP) {
        CDV::REL::NtripClientSettingsT ntrip{};
        copySetting(ntrip.szUserId, entry->m_szNtripUser);
        copySetting(ntrip.szPassword, entry->m_szNtripPassword);
        copySetting(ntrip.szMountPoint, entry->m_szNtripMountPoint);
        const long rc = input->enableNtrip(true, &ntrip);
        // Stands before the test of rc, so that the failing and the successful path both come
        // through it and the local copy of the user's password is cleared either way.
        std::memset(&ntrip, 0, sizeof(ntrip));
        if (rc != CPI::RC_OK) {
            return rc;
        }
    }
    // RTK is decided by the sensor type, not by the entry: without that option the engine receives
    // the corrections but does not use them for RTK.
    if (!setEngineRealtime(true, parts.configurator->getSensorTypeProperties()->isRTKInEnabled())) {
        return CPI::RC_NOTOK;
    }
    const long rc = parts.interfaces->attachInterface(entry->getPort(), input.get());
    if (rc != CPI::RC_OK) {
        return rc;
    }
    // Gives up ownership only after the attach has succeeded. Without this line the controller
    // would be deleted at the return while still attached to its port; released earlier, it would
    // leak on a refusal.
    input.release();
    return CPI::RC_OK;
}

// ---- output ----

RtmeOutConfigC::RtmeOutConfigC()
{
    setMasterConfig(&USR::CorvoUserConfigSetC::m_oRtmeOutConfig);
}

// Entries of older versions keep what they lack from the entry read before.
void RtmeOutConfigItemC::fields(CCF::RecordArchiveC& archive)
{
    InterfConfigItemC::fields(archive);
    archive.field(m_usEndOfMessage);
    archive.field(m_bTimeSlicing);
    archive.field(m_ucNumTSRefStn);
    archive.field(m_ucTSRefStnNo);
    // A version 1 entry has no caster fields and goes from the time-slice station number straight
    // to the format.
    if (archive.version() != OUT_VERSION_WITHOUT_NTRIP) {
        archive.field(m_ucCasterType);
        archive.text(m_szNtripPassword);
        archive.text(m_szNtripMountPoint);
    }
    archive.field(m_ucFormat);
    archive.field(m_ucCmrVariant);
    archive.field(m_ucCmrStationId);
    archive.field(m_ulCmrDataRate);
    archive.field(m_ulCmrCoordRate);
    archive.field(m_ulCmrInfoRate);
    archive.field(m_ucRtcm2Message);
    archive.field(m_usRtcm2StationId);
    archive.field(m_ucRtcm2Version);
    archive.field(m_ulRtcm2Rate1And9);
    archive.field(m_ulRtcm2Rate2);
    archive.field(m_ulRtcm2Rate18To21);
    archive.field(m_ulRtcm2CoordRate);
    archive.field(m_ucRtcm2Rate2Repeat);
    archive.field(m_ucRtcm2SatsInMsg9);
    archive.field(m_ucRtcm2PosMessages);
    archive.field(m_usRtcm3StationId);
    archive.field(m_bRtcm3ExtendedObs);
    archive.field(m_ulRtcm3DataRate);
    archive.field(m_ulRtcm3CoordRate);
    archive.field(m_ulRtcm3InfoRate);
    // These four close the entry in version 4 alone. A version 3 entry has the NTRIP fields above
    // but ends with the RTCM 3 info rate, so reading on would run into the next entry.
    if (archive.version() == OUT_VERSION) {
        archive.field(m_ucOptionValue);
        archive.field(m_bRefIds);
        archive.field(m_ucRefId1);
        archive.field(m_ucRefId2);
    }
}

void RtmeOutConfigC::fields(CCF::RecordArchiveC& archive)
{
    CCF::fixedList<MAX_ENTRIES>(archive, m_vecItems);
}

const REC::ItemFormatT RtmeOutConfigC::RECORD_FORMAT{{OUT_VERSION, OUT_VERSION_WITHOUT_REFERENCE_IDS, OUT_VERSION_WITHOUT_NTRIP}, OUT_ITEM, DECODE_MIN};

unsigned long RtmeOutConfigC::IsPortUsed(unsigned char port)
{
    // Unlike the input, any active entry occupies its port here; the port kind is not looked at.
    // The bound again covers a list that is still too long.
    for (size_t i = 0; i < std::min<size_t>(m_vecItems.size(), MAX_ENTRIES); ++i) {
        if (m_vecItems[i].isActive() && m_vecItems[i].getPort() == port) {
            return PORT_USER;
        }
    }
    return 0;
}

long RtmeOutConfigC::checkDataConsistency(USR::CorvoUserConfigSetC* set)
{
    if (m_vecItems.size() > MAX_ENTRIES) {
        return CPI::RC_NOTOK;
    }
    CorvoConfiguratorC* configurator = getCorvoConfigurator();
    unsigned long used = 0;
    for (const RtmeOutConfigItemC& entry : m_vecItems) {
        if (!entry.isActive()) {
            continue;
        }
        // The set must not be null once an entry is active. The users of the ports are gathered
        // over the entries and judged after the loop.
        used |= set->IsPortUsed(entry.getPort());
        SensorTypePropertiesC* sensor = configurator != nullptr ? configurator->getSensorTypeProperties() : nullptr;
        // A missing configurator or missing sensor properties count as not permitted.
        if (sensor == nullptr || !sensor->isDGPSOutEnabled()) {
            return CPI::RC_NOTOK;
        }
        // RTCM 2 with message code 1 or 2 passes without the RTK output option. Code 4, the 18/19
        // set, needs it, and so do CMR and RTCM 3.
        const bool codeOnly =
            entry.m_ucFormat == FORMAT_RTCM2 && (entry.m_ucRtcm2Message == 1 || entry.m_ucRtcm2Message == 2);
        if (!sensor->isRTKOutEnabled() && !codeOnly) {
            return CPI::RC_NOTOK;
        }
    }
    return (used & OUT_PORT_USER_MASK) != 0 ? CPI::RC_NOTOK : CPI::RC_OK;
}

// Follows the chain from configurator to interface controller to the settings applied on the port
// and gives 0 when a link is missing. The rate is the one in effect, not one merely configured.
unsigned long RtmeOutConfigC::baudRateOf(unsigned char port)
{
    CorvoConfiguratorC* configurator = getCorvoConfigurator();
    ITF::CorvoInterfControllerC* interfaces = configurator ? configurator->getCorvoInterfController() : nullptr;
    const CCF::ITF::RS232PortSettingsT* settings = interfaces ? interfaces->getAppliedPortSettings(port) : nullptr;
    return settings ? settings->baudRate : 0;
}

void RtmeOutConfigC::convertConfigOutItem(const RtmeOutConfigItemC& entry, CDV::REL::CommonConfigurationT& common,
                                          unsigned char& message, unsigned long& rate)
{
    // Starts from a cleared structure, so that nothing of a caller's earlier entry remains in
    // fields not set below.
    common = CDV::REL::CommonConfigurationT{};
    // The low byte goes first: 0x0D0A becomes 0x0A, then 0x0D.
    common.aucFormatBytes[0] = static_cast<uint8_t>(entry.m_usEndOfMessage & 0xFF);
    common.aucFormatBytes[1] = static_cast<uint8_t>(entry.m_usEndOfMessage >> 8);
    common.m_bTimeSlicing = entry.m_bTimeSlicing ? 1 : 0;
    common.m_uiNumTSRefStn = entry.m_ucNumTSRefStn;
    common.m_uiTSRefStnNo = entry.m_ucTSRefStnNo;
    switch (entry.m_ucFormat) {
    case FORMAT_CMR:
        common.m_eFormat = CDV::REL::CommonConfigurationT::CMR;
        // Variants other than 1 and 2 become 0; a stored 3, for example, is sent as variant 0.
        message = entry.m_ucCmrVariant == 1 || entry.m_ucCmrVariant == 2 ? entry.m_ucCmrVariant : 0;
        rate = entry.m_ulCmrDataRate;
        break;
    case FORMAT_RTCM2: {
        common.m_eFormat = CDV::REL::CommonConfigurationT::RTCM2;
        const CDV::REL::eRtcm2TypeObsMsg set = rtcm2Set(entry.m_ucRtcm2Message, CDV::REL::eRtcm2Msg1And18_19);
        message = static_cast<unsigned char>(set);
        // Relies on the order of the enum: sets up to eRtcm2Msg9 take the rate of messages 1 and
        // 9, later ones the rate of messages 18 to 21. Reordering the enum would silently pick the
        // wrong rate.
        rate = set <= CDV::REL::eRtcm2Msg9 ? entry.m_ulRtcm2Rate1And9 : entry.m_ulRtcm2Rate18To21;
        break;
    }
    case FORMAT_RTCM3:
        common.m_eFormat = CDV::REL::CommonConfigurationT::RTCM3;
        message = 0;
        rate = entry.m_ulRtcm3DataRate;
        break;
    default:
        // The outputs are filled even for an unknown format, since the callers go on to use them
        // without a result to test.
        SYS_panicRel("false", SYS_PANIC_TYPE, entry.m_ucFormat, 0, "QCF_RtmeConfig", __LINE__);
        message = 0;
        rate = 1;
        break;
    }
}

long RtmeOutConfigC::CheckRealtimeOutParameters(const RtmeOutConfigItemC& entry, unsigned char* pCheckResult)
{
    if (pCheckResult == nullptr) {
        SYS_panicRel("pCheckResult != 0", SYS_PANIC_TYPE, 0, 0, "QCF_RtmeConfig", __LINE__);
        return CPI::RC_IVPARAM;
    }
    CDV::REL::CommonConfigurationT common{};
    unsigned char message = 0;
    unsigned long rate = 0;
    convertConfigOutItem(entry, common, message, rate);
    // Copied to the caller whatever the check returns, so the reason is available together with a
    // failing result.
    CDV::REL::eCheckRealtimeParameter reason{};
    const long rc =
        CDV::REL::RtmeOutControllerC::CheckRealtimeOutParameters(common, message, baudRateOf(entry.getPort()), rate,
                                                                 &reason);
    *pCheckResult = static_cast<unsigned char>(reason);
    return rc;
}

long RtmeOutConfigC::GetRealtimeOutRateProposal(const RtmeOutConfigItemC& entry, unsigned long* ulProposedBaudrate,
                                                unsigned long* ulProposedObsRate, unsigned long* ulConfiguredBaudrate,
                                                unsigned long* ulConfiguredObsRate)
{
    CDV::REL::CommonConfigurationT common{};
    unsigned char message = 0;
    unsigned long rate = 0;
    convertConfigOutItem(entry, common, message, rate);
    const unsigned long baud = baudRateOf(entry.getPort());
    // Both configured values are optional and are written before the proposal is asked for, so the
    // caller has them even if no proposal can be made.
    if (ulConfiguredBaudrate != nullptr) {
        *ulConfiguredBaudrate = baud;
    }
    if (ulConfiguredObsRate != nullptr) {
        *ulConfiguredObsRate = rate;
    }
    return CDV::REL::RtmeOutControllerC::GetRealtimeOutRateProposal(common, message, baud, rate, ulProposedBaudrate,
                                                                    ulProposedObsRate);
}

long RtmeOutConfigC::GetRealtimeOutTimeSliceProposal(const RtmeOutConfigItemC& entry, unsigned long* const proposals,
                                                     unsigned long* ulConfiguredBaudrate)
{
    CDV::REL::CommonConfigurationT common{};
    unsigned char message = 0;
    unsigned long rate = 0;
    convertConfigOutItem(entry, common, message, rate);
    // The baud rate is only reported here. The proposals of this overload depend on format and
    // message and do not use the configured rates.
    if (ulConfiguredBaudrate != nullptr) {
        *ulConfiguredBaudrate = baudRateOf(entry.getPort());
    }
    return CDV::REL::RtmeOutControllerC::GetRealtimeOutTimeSliceProposal(common, message, proposals);
}

long RtmeOutConfigC::GetRealtimeOutTimeSliceProposal(const RtmeOutConfigItemC& entry, unsigned char& uiMaxNumStn,
                                                     unsigned long* ulConfiguredBaudrate)
{
    CDV::REL::CommonConfigurationT common{};
    unsigned char message = 0;
    unsigned long rate = 0;
    convertConfigOutItem(entry, common, message, rate);
    // This overload does use the baud rate and the data rate, and returns a number of stations
    // through the reference instead of a list of proposals.
    const unsigned long baud = baudRateOf(entry.getPort());
    if (ulConfiguredBaudrate != nullptr) {
        *ulConfiguredBaudrate = baud;
    }
    return CDV::REL::RtmeOutControllerC::GetRealtimeOutTimeSliceProposal(common, message, baud, rate, uiMaxNumStn);
}

long RtmeOutConfigC::activateInSystem(USR::CorvoUserConfigSetC* set)
{
    SystemPartsT parts{};
    if (!findSystemParts(parts)) {
        return CPI::RC_NOTOK;
    }
    // Removes the outputs of the previous activation first, so their ports are free. With no
    // active entry this is the whole effect, and the result is RC_OK.
    parts.interfaces->removeInterfaces(CDV::REL::RtmeOutControllerC::INTERFACE_KIND);
    QSC::CorvoSystemControllerC* system = set != nullptr ? set->getCorvoSystemController() : nullptr;
    for (const RtmeOutConfigItemC& entry : m_vecItems) {
        if (!entry.isActive()) {
            continue;
        }
        CDV::REL::CommonConfigurationT common{};
        unsigned char message = 0;
        unsigned long rate = 0;
        // Formats numbered above FORMAT_RTCM3 have no output and end the activation before the
        // conversion would report them. Outputs attached for earlier entries stay in place.
        if (entry.m_ucFormat > FORMAT_RTCM3) {
            return CPI::RC_NOTOK;
        }
        convertConfigOutItem(entry, common, message, rate);
        std::unique_ptr<CDV::REL::RtmeOutControllerC> output;
        switch (entry.m_ucFormat) {
        case FORMAT_CMR: {
            auto* cmr = new CDV::REL::CMROutControllerC(m_poDeviceDataController);
            // The smart pointer takes over at once, while the typed pointer remains for calls that
            // belong to this format. The other two branches follow the same pattern of construct,
            // own, init, configure.
            output.reset(cmr);
            cmr->init(BSS::TSK::StartModeT{0});
            cmr->setObsRate(entry.m_ulCmrDataRate);
            CDV::REL::CMRConfigurationT config;
            // Already reduced to 0, 1 or 2 by convertConfigOutItem(), so the raw variant of the
            // entry is not used here.
            config.eCmrFormat = message;
            config.uiStationId = entry.m_ucCmrStationId;
            config.ulRefPosRate = entry.m_ulCmrCoordRate;
            config.ulRefDescRate = entry.m_ulCmrInfoRate;
            cmr->setConfiguration(common, config);
            cmr->SetHardwareController(set != nullptr ? set->getHardwareController() : nullptr);
            break;
        }
        case FORMAT_RTCM2: {
            auto* rtcm2 = new CDV::REL::RTCM2OutControllerC();
            output.reset(rtcm2);
            rtcm2->init(BSS::TSK::StartModeT{0});
            // The rates are passed in the order 18 to 21, then 1 and 9, then 2, which is not the
            // order of the record.
            rtcm2->setObsRate(entry.m_ulRtcm2Rate18To21, entry.m_ulRtcm2Rate1And9, entry.m_ulRtcm2Rate2);
            CDV::REL::RTCM2ConfigurationT config;
            config.eTypeObsMsg = rtcm2Set(entry.m_ucRtcm2Message, CDV::REL::eRtcm2Msg18_19Set);
            config.eVersion = rtcm2Version(entry.m_ucRtcm2Version);
            config.ulStationMsgInterval = entry.m_ulRtcm2CoordRate;
            config.uiNumMsg2 = entry.m_ucRtcm2Rate2Repeat;
            config.uiMaxSatMsg9 = entry.m_ucRtcm2SatsInMsg9;
            config.unStationId = entry.m_usRtcm2StationId;
            // Messages 23 and 24 give 1, messages 3, 22, 23 and 24 give 2, and other modes give 0.
            config.uiStationMsgs = entry.m_ucRtcm2PosMessages == POS_MODE_23_24        ? 1
                                   : entry.m_ucRtcm2PosMessages == POS_MODE_3_22_23_24 ? 2
                                                                                        : 0;
            rtcm2->setConfiguration(common, config);
            break;
        }
        default: {
            auto* rtcm3 = new CDV::REL::RTCM3OutControllerC();
            output.reset(rtcm3);
            rtcm3->init(BSS::TSK::StartModeT{0});
            rtcm3->setObsRate(entry.m_ulRtcm3DataRate);
            CDV::REL::RTCM3ConfigurationT config{};
            config.bExtendedObs = entry.m_bRtcm3ExtendedObs ? 1 : 0;
            config.ulRefStnRate = entry.m_ulRtcm3CoordRate;
            config.ulSecondRate = entry.m_ulRtcm3InfoRate;
            config.unStationId = entry.m_usRtcm3StationId;
            rtcm3->setConfiguration(common, config);
            break;
        }
        }
        output->setHookComponent(new RtmeOutInterfaceHookC(output.get(), system));
        if (entry.m_ucCasterType == CASTER_NTRIP) {
            CDV::REL::NtripServerSettingsT ntrip{};
            copySetting(ntrip.szPassword, entry.m_szNtripPassword);
            copySetting(ntrip.szMountPoint, entry.m_szNtripMountPoint);
            const long rc = output->enableNtrip(true, &ntrip);
            // Cleared before rc is tested, as for the input, so that a refused caster does not
            // skip it.
            std::memset(&ntrip, 0, sizeof(ntrip));
            if (rc != CPI::RC_OK) {
                return rc;
            }
        }
        // Set before the attach, from the settings applied on the port; it is 0 if the port has
        // none.
        output->setBaudRate(baudRateOf(entry.getPort()));
        const long rc = parts.interfaces->attachInterface(entry.getPort(), output.get());
        if (rc != CPI::RC_OK) {
            return rc;
        }
        // From here the attached controller must outlive this loop pass; without the release it
        // would be deleted at the end of the pass.
        output.release();
    }
    return CPI::RC_OK;
}

} // namespace QCF

// Puts a correction input on a port with default settings: kind 0 is CMR and kind 1 is RTCM 3. A
// higher kind leaves the list empty, which activateInSystem() treats as switching the input off.
void testRealtimeIn(unsigned char port, unsigned char kind)
{
    QCF::RtmeInConfigC item;
    if (kind <= 1) {
        QCF::RtmeInConfigItemC entry;
        entry.setActive(true);
        entry.setPortKind(CCF::InterfConfigItemC::PORT_KIND_SERIAL);
        entry.setPort(port);
        entry.m_ucFormat = kind == 0 ? QCF::FORMAT_CMR : QCF::FORMAT_RTCM3;
        item.m_vecItems.push_back(entry);
    }
    (void)item.activate(true); // a developer's entry, which answers nothing: the link shows on the port
}

// Counterpart for the output, with the same kinds. A higher kind activates an empty list, for
// which activateInSystem() removes the present outputs and adds none.
void testRealtimeOut(unsigned char port, unsigned char kind)
{
    QCF::RtmeOutConfigC item;
    if (kind <= 1) {
        QCF::RtmeOutConfigItemC entry;
        entry.setActive(true);
        entry.setPort(port);
        // Gives 0xFF for both format bytes in convertConfigOutItem().
        entry.m_usEndOfMessage = 0xFFFF;
        entry.m_bTimeSlicing = false;
        entry.m_ucNumTSRefStn = 2;
        entry.m_ucTSRefStnNo = 0;
        if (kind == 0) {
            entry.m_ucFormat = QCF::FORMAT_CMR;
            entry.m_ucCmrVariant = 0;
            entry.m_ucCmrStationId = 0;
            entry.m_ulCmrDataRate = 2000;
            entry.m_ulCmrCoordRate = entry.m_ulCmrInfoRate = 10000;
        } else {
            entry.m_ucFormat = QCF::FORMAT_RTCM3;
            entry.m_usRtcm3StationId = 0;
            entry.m_bRtcm3ExtendedObs = true;
            entry.m_ulRtcm3DataRate = 2000;
            entry.m_ulRtcm3CoordRate = entry.m_ulRtcm3InfoRate = 10000;
        }
        item.m_vecItems.push_back(entry);
    }
    (void)item.activate(true); // a developer's entry, which answers nothing: the link shows on the port
}
