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

constexpr unsigned char IN_VERSION = 5;
constexpr unsigned char IN_VERSION_WITHOUT_NTRIP = 3;
// Version 3 added the NTRIP settings, version 4 the link request's option
// and reference ids at the end of each entry.
constexpr unsigned char OUT_VERSION = 4;
constexpr unsigned char OUT_VERSION_WITHOUT_REFERENCE_IDS = 3;
constexpr unsigned char OUT_VERSION_WITHOUT_NTRIP = 1;
constexpr unsigned short NAME_BYTES = RtmeInConfigItemC::NAME_SIZE * 2;
constexpr unsigned short NTRIP_BYTES = 3 * NTRIP_TEXT_SIZE + 1;
// An input entry of version 5 up to its name count, and from behind its
// name on.
constexpr unsigned short IN_HEAD = 7;
constexpr unsigned short IN_TAIL = 1 + RtmeInConfigItemC::TEXT_A_SIZE + 1 + 2 * RtmeInConfigItemC::USER_ID_SIZE +
                                   NTRIP_BYTES + 4 + 2 + 1 + 1 + 2;
constexpr unsigned short IN_ENTRY = IN_HEAD + NAME_BYTES + IN_TAIL;
static_assert(IN_ENTRY == 488);
static_assert(3 + 2 * IN_ENTRY <= RtmeInConfigC::MIN_ROOM);
constexpr unsigned short OUT_REFERENCE_IDS = 4;
constexpr unsigned short OUT_ENTRY =
    3 + 2 + 3 + 1 + 2 * NTRIP_TEXT_SIZE + 3 + 12 + 1 + 2 + 1 + 16 + 3 + 2 + 1 + 12 + OUT_REFERENCE_IDS;
static_assert(OUT_ENTRY == 140);
constexpr unsigned short OUT_ITEM = 3 + 2 * OUT_ENTRY;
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

void outText(unsigned char*& cursor, const char* text, unsigned size)
{
    std::memcpy(cursor, text, size);
    cursor += size;
}

void inText(const unsigned char*& cursor, char* text, unsigned size)
{
    std::memcpy(text, cursor, size);
    text[size - 1] = '\0';
    cursor += size;
}

// Copies a 0-terminated setting into a field of the same size.
template <size_t N>
void copySetting(char (&field)[N], const char (&setting)[NTRIP_TEXT_SIZE])
{
    static_assert(N == NTRIP_TEXT_SIZE);
    std::memcpy(field, setting, N);
    field[N - 1] = '\0';
}

void outInEntry(unsigned char*& cursor, const RtmeInConfigItemC& entry)
{
    REC::outInterface(cursor, entry);
    BSS::BIO::outUint8_t(cursor, entry.m_ucAcceptance);
    BSS::BIO::outUint8_t(cursor, entry.m_ucEngineFlags);
    BSS::BIO::outUint8_t(cursor, entry.m_ucRefReceiverType);
    BSS::BIO::outUint8_t(cursor, RtmeInConfigItemC::NAME_SIZE);
    for (char16_t unit : entry.m_wszRefAntennaName) {
        BSS::BIO::outUint16_t(cursor, unit);
    }
    BSS::BIO::outUint8_t(cursor, entry.m_ucService);
    std::memcpy(cursor, entry.m_aucTextA, sizeof(entry.m_aucTextA));
    cursor += sizeof(entry.m_aucTextA);
    REC::outFlag(cursor, entry.m_bSendUserId);
    outText(cursor, entry.m_szUserId1, sizeof(entry.m_szUserId1));
    outText(cursor, entry.m_szUserId2, sizeof(entry.m_szUserId2));
    BSS::BIO::outUint8_t(cursor, entry.m_ucCasterType);
    outText(cursor, entry.m_szNtripUser, NTRIP_TEXT_SIZE);
    outText(cursor, entry.m_szNtripPassword, NTRIP_TEXT_SIZE);
    outText(cursor, entry.m_szNtripMountPoint, NTRIP_TEXT_SIZE);
    BSS::BIO::outUint8_t(cursor, entry.m_ucFormat);
    BSS::BIO::outUint8_t(cursor, entry.m_ucCmrVariant);
    BSS::BIO::outUint8_t(cursor, entry.m_ucCmrStationId);
    BSS::BIO::outUint8_t(cursor, entry.m_ucRtcm2Message);
    BSS::BIO::outUint16_t(cursor, entry.m_usRtcm2StationId);
    BSS::BIO::outUint8_t(cursor, entry.m_ucRtcm2Version);
    REC::outFlag(cursor, entry.m_bEightBitsPerByte);
    BSS::BIO::outUint16_t(cursor, entry.m_usRtcm3StationId);
}

// Reads one input entry record into `entry`; false (nothing read past
// `end`) when the record does not fit.
bool inInEntry(const unsigned char*& cursor, const unsigned char* end, unsigned char version, RtmeInConfigItemC& entry)
{
    const bool withNtrip = version == IN_VERSION;
    if (end - cursor < IN_HEAD) {
        return false;
    }
    const unsigned nameUnits = cursor[IN_HEAD - 1];
    const long tail = withNtrip ? IN_TAIL : IN_TAIL - NTRIP_BYTES;
    if (end - cursor < IN_HEAD + 2L * nameUnits + tail) {
        return false;
    }
    REC::inInterface(cursor, entry);
    entry.m_ucAcceptance = *cursor++;
    entry.m_ucEngineFlags = *cursor++;
    entry.m_ucRefReceiverType = *cursor++;
    ++cursor; // the name count, read above
    std::fill(std::begin(entry.m_wszRefAntennaName), std::end(entry.m_wszRefAntennaName), u'\0');
    const unsigned kept = std::min(nameUnits, RtmeInConfigItemC::NAME_SIZE);
    for (unsigned i = 0; i < kept; ++i) {
        const unsigned char* unit = cursor + 2 * i;
        entry.m_wszRefAntennaName[i] = BSS::BIO::inUint16_t(unit);
    }
    entry.m_wszRefAntennaName[RtmeInConfigItemC::NAME_SIZE - 1] = u'\0';
    cursor += 2 * nameUnits;
    entry.m_ucService = *cursor++;
    std::memcpy(entry.m_aucTextA, cursor, sizeof(entry.m_aucTextA));
    cursor += sizeof(entry.m_aucTextA);
    entry.m_bSendUserId = REC::inFlag(cursor);
    inText(cursor, entry.m_szUserId1, sizeof(entry.m_szUserId1));
    inText(cursor, entry.m_szUserId2, sizeof(entry.m_szUserId2));
    if (withNtrip) {
        entry.m_ucCasterType = *cursor++;
        inText(cursor, entry.m_szNtripUser, NTRIP_TEXT_SIZE);
        inText(cursor, entry.m_szNtripPassword, NTRIP_TEXT_SIZE);
        inText(cursor, entry.m_szNtripMountPoint, NTRIP_TEXT_SIZE);
    }
    entry.m_ucFormat = *cursor++;
    entry.m_ucCmrVariant = *cursor++;
    entry.m_ucCmrStationId = *cursor++;
    entry.m_ucRtcm2Message = *cursor++;
    entry.m_usRtcm2StationId = BSS::BIO::inUint16_t(cursor);
    entry.m_ucRtcm2Version = *cursor++;
    entry.m_bEightBitsPerByte = REC::inFlag(cursor);
    entry.m_usRtcm3StationId = BSS::BIO::inUint16_t(cursor);
    return true;
}

void outOutEntry(unsigned char*& cursor, const RtmeOutConfigItemC& entry)
{
    REC::outInterface(cursor, entry);
    BSS::BIO::outUint16_t(cursor, entry.m_usEndOfMessage);
    REC::outFlag(cursor, entry.m_bTimeSlicing);
    BSS::BIO::outUint8_t(cursor, entry.m_ucNumTSRefStn);
    BSS::BIO::outUint8_t(cursor, entry.m_ucTSRefStnNo);
    BSS::BIO::outUint8_t(cursor, entry.m_ucCasterType);
    outText(cursor, entry.m_szNtripPassword, NTRIP_TEXT_SIZE);
    outText(cursor, entry.m_szNtripMountPoint, NTRIP_TEXT_SIZE);
    BSS::BIO::outUint8_t(cursor, entry.m_ucFormat);
    BSS::BIO::outUint8_t(cursor, entry.m_ucCmrVariant);
    BSS::BIO::outUint8_t(cursor, entry.m_ucCmrStationId);
    BSS::BIO::outUint32_t(cursor, entry.m_ulCmrDataRate);
    BSS::BIO::outUint32_t(cursor, entry.m_ulCmrCoordRate);
    BSS::BIO::outUint32_t(cursor, entry.m_ulCmrInfoRate);
    BSS::BIO::outUint8_t(cursor, entry.m_ucRtcm2Message);
    BSS::BIO::outUint16_t(cursor, entry.m_usRtcm2StationId);
    BSS::BIO::outUint8_t(cursor, entry.m_ucRtcm2Version);
    BSS::BIO::outUint32_t(cursor, entry.m_ulRtcm2Rate1And9);
    BSS::BIO::outUint32_t(cursor, entry.m_ulRtcm2Rate2);
    BSS::BIO::outUint32_t(cursor, entry.m_ulRtcm2Rate18To21);
    BSS::BIO::outUint32_t(cursor, entry.m_ulRtcm2CoordRate);
    BSS::BIO::outUint8_t(cursor, entry.m_ucRtcm2Rate2Repeat);
    BSS::BIO::outUint8_t(cursor, entry.m_ucRtcm2SatsInMsg9);
    BSS::BIO::outUint8_t(cursor, entry.m_ucRtcm2PosMessages);
    BSS::BIO::outUint16_t(cursor, entry.m_usRtcm3StationId);
    REC::outFlag(cursor, entry.m_bRtcm3ExtendedObs);
    BSS::BIO::outUint32_t(cursor, entry.m_ulRtcm3DataRate);
    BSS::BIO::outUint32_t(cursor, entry.m_ulRtcm3CoordRate);
    BSS::BIO::outUint32_t(cursor, entry.m_ulRtcm3InfoRate);
    BSS::BIO::outUint8_t(cursor, entry.m_ucOptionValue);
    REC::outFlag(cursor, entry.m_bRefIds);
    BSS::BIO::outUint8_t(cursor, entry.m_ucRefId1);
    BSS::BIO::outUint8_t(cursor, entry.m_ucRefId2);
}

// Entries of older versions keep the defaults of what they lack.
bool inOutEntry(const unsigned char*& cursor, const unsigned char* end, unsigned char version,
                RtmeOutConfigItemC& entry)
{
    const bool withNtrip = version >= OUT_VERSION_WITHOUT_REFERENCE_IDS;
    const bool withReferenceIds = version >= OUT_VERSION;
    const long size = OUT_ENTRY - (withNtrip ? 0 : 1 + 2 * NTRIP_TEXT_SIZE) - (withReferenceIds ? 0 : OUT_REFERENCE_IDS);
    if (end - cursor < size) {
        return false;
    }
    REC::inInterface(cursor, entry);
    entry.m_usEndOfMessage = BSS::BIO::inUint16_t(cursor);
    entry.m_bTimeSlicing = REC::inFlag(cursor);
    entry.m_ucNumTSRefStn = *cursor++;
    entry.m_ucTSRefStnNo = *cursor++;
    if (withNtrip) {
        entry.m_ucCasterType = *cursor++;
        inText(cursor, entry.m_szNtripPassword, NTRIP_TEXT_SIZE);
        inText(cursor, entry.m_szNtripMountPoint, NTRIP_TEXT_SIZE);
    }
    entry.m_ucFormat = *cursor++;
    entry.m_ucCmrVariant = *cursor++;
    entry.m_ucCmrStationId = *cursor++;
    entry.m_ulCmrDataRate = BSS::BIO::inUint32_t(cursor);
    entry.m_ulCmrCoordRate = BSS::BIO::inUint32_t(cursor);
    entry.m_ulCmrInfoRate = BSS::BIO::inUint32_t(cursor);
    entry.m_ucRtcm2Message = *cursor++;
    entry.m_usRtcm2StationId = BSS::BIO::inUint16_t(cursor);
    entry.m_ucRtcm2Version = *cursor++;
    entry.m_ulRtcm2Rate1And9 = BSS::BIO::inUint32_t(cursor);
    entry.m_ulRtcm2Rate2 = BSS::BIO::inUint32_t(cursor);
    entry.m_ulRtcm2Rate18To21 = BSS::BIO::inUint32_t(cursor);
    entry.m_ulRtcm2CoordRate = BSS::BIO::inUint32_t(cursor);
    entry.m_ucRtcm2Rate2Repeat = *cursor++;
    entry.m_ucRtcm2SatsInMsg9 = *cursor++;
    entry.m_ucRtcm2PosMessages = *cursor++;
    entry.m_usRtcm3StationId = BSS::BIO::inUint16_t(cursor);
    entry.m_bRtcm3ExtendedObs = REC::inFlag(cursor);
    entry.m_ulRtcm3DataRate = BSS::BIO::inUint32_t(cursor);
    entry.m_ulRtcm3CoordRate = BSS::BIO::inUint32_t(cursor);
    entry.m_ulRtcm3InfoRate = BSS::BIO::inUint32_t(cursor);
    if (withReferenceIds) {
        entry.m_ucOptionValue = *cursor++;
        entry.m_bRefIds = REC::inFlag(cursor);
        entry.m_ucRefId1 = *cursor++;
        entry.m_ucRefId2 = *cursor++;
    }
    return true;
}

// Reads `count` entry records into a working entry reused from one record
// to the next; the entries are appended only when every record fits.
template <class EntryT, class ReadT>
long appendEntries(const unsigned char* buffer, unsigned short length, ReadT read, std::vector<EntryT>& entries)
{
    const unsigned char version = buffer[1];
    const unsigned char count = std::min<unsigned char>(buffer[2], 2);
    const unsigned char* cursor = buffer + 3;
    const unsigned char* end = buffer + length;
    std::vector<EntryT> decoded;
    EntryT working;
    for (unsigned i = 0; i < count; ++i) {
        if (!read(cursor, end, version, working)) {
            return CPI::RC_IVPARAM;
        }
        decoded.push_back(working);
    }
    entries.insert(entries.end(), decoded.begin(), decoded.end());
    return CPI::RC_OK;
}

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
    POS_REF_RTIME_CFG realtime{};
    if (POS_REF_GetRealtimeCfg(&realtime) != CPI::RC_OK) {
        return false;
    }
    realtime.rt_input = received ? 1 : 0;
    realtime.rtk_enabled = rtk ? 1 : 0;
    return POS_REF_SetRealtimeCfg(realtime) == CPI::RC_OK;
}

// Makes the correction input of an entry's format, configured but not yet
// on a port; null for a format without one.
CDV::REL::RtmeInControllerC* makeInput(const RtmeInConfigItemC& entry)
{
    const CIO::RefStnAcceptanceT acceptance{
        entry.m_ucAcceptance == RtmeInConfigItemC::ACCEPT_USERDEF ? CIO::ACCEPT_ONE
        : entry.m_ucAcceptance == RtmeInConfigItemC::ACCEPT_1ST   ? CIO::ACCEPT_FIRST
                                                                  : CIO::ACCEPT_ALL,
        static_cast<uint16_t>(entry.m_ucFormat == FORMAT_CMR     ? entry.m_ucCmrStationId
                              : entry.m_ucFormat == FORMAT_RTCM2 ? entry.m_usRtcm2StationId
                                                                 : entry.m_usRtcm3StationId)};
    const bool iono = entry.m_ucService == SERVICE_VRS || entry.m_ucService == SERVICE_FKP;
    switch (entry.m_ucFormat) {
    case FORMAT_CMR: {
        auto* input = new CDV::REL::CMRInControllerC();
        input->SetRefStnAcceptance(acceptance);
        input->SetIonoCorrectionApplied(iono);
        return input;
    }
    case FORMAT_RTCM2: {
        auto* input = new CDV::REL::RTCM2InControllerC();
        input->SetRefStnAcceptance(acceptance);
        input->SetIonoCorrectionApplied(iono);
        input->SetRtcmInConfiguration(rtcm2Version(entry.m_ucRtcm2Version),
                                      rtcm2Set(entry.m_ucRtcm2Message, CDV::REL::eRtcm2Msg18_19Set),
                                      entry.m_ucService == SERVICE_FKP, entry.m_ucService == SERVICE_VRS,
                                      entry.m_bEightBitsPerByte);
        return input;
    }
    case FORMAT_RTCM3: {
        auto* input = new CDV::REL::RTCM3InControllerC();
        input->SetRefStnAcceptance(acceptance);
        input->SetIonoCorrectionApplied(iono);
        return input;
    }
    default: return nullptr;
    }
}

} // namespace

template <class ControllerT>
void RtmeInterfaceHookT<ControllerT>::start(BSS::TSK::StartModeT mode)
{
    if (m_system != nullptr) {
        if constexpr (std::is_same_v<ControllerT, CDV::REL::RtmeInControllerC>) {
            m_system->attachRtmeInController(m_controller);
        } else {
            m_system->attachRtmeOutController(m_controller);
        }
    }
    SysComponentC::start(mode);
}

template <class ControllerT>
void RtmeInterfaceHookT<ControllerT>::stop(BSS::TSK::StopModeT mode)
{
    if (m_system != nullptr) {
        if constexpr (std::is_same_v<ControllerT, CDV::REL::RtmeInControllerC>) {
            m_system->detachRtmeInController(m_controller);
        } else {
            m_system->detachRtmeOutController(m_controller);
        }
    }
    SysComponentC::stop(mode);
}

template class RtmeInterfaceHookT<CDV::REL::RtmeInControllerC>;
template class RtmeInterfaceHookT<CDV::REL::RtmeOutControllerC>;

// ---- input ----

RtmeInConfigC::RtmeInConfigC()
{
    setMasterConfig(&USR::CorvoUserConfigSetC::m_oRtmeInConfig);
}

long RtmeInConfigC::serialize2Buffer(unsigned short& length, unsigned char* buffer)
{
    if (length < MIN_ROOM) {
        return CPI::RC_IVPARAM;
    }
    const auto count = static_cast<unsigned char>(std::min<size_t>(m_vecItems.size(), MAX_ENTRIES));
    unsigned char* cursor = buffer;
    REC::outHeader(cursor, IN_VERSION);
    BSS::BIO::outUint8_t(cursor, count);
    const RtmeInConfigItemC filler;
    for (unsigned i = 0; i < MAX_ENTRIES; ++i) {
        outInEntry(cursor, i < count ? m_vecItems[i] : filler);
    }
    length = static_cast<unsigned short>(cursor - buffer);
    return CPI::RC_OK;
}

long RtmeInConfigC::deserializeFromBuffer(unsigned short length, const unsigned char* buffer)
{
    if (length < DECODE_MIN) {
        return CPI::RC_IVPARAM;
    }
    if (buffer[0] != 0 || (buffer[1] != IN_VERSION && buffer[1] != IN_VERSION_WITHOUT_NTRIP)) {
        return CPI::RC_NOTOK;
    }
    return appendEntries(buffer, length, inInEntry, m_vecItems);
}

unsigned long RtmeInConfigC::IsPortUsed(unsigned char port)
{
    for (size_t i = 0; i < std::min<size_t>(m_vecItems.size(), MAX_ENTRIES); ++i) {
        const RtmeInConfigItemC& entry = m_vecItems[i];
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
        if (!entry.isActive() || (!onPort && entry.m_ucFormat != FORMAT_SBAS)) {
            continue;
        }
        if (onPort) {
            used |= set->IsPortUsed(entry.getPort());
        }
        if (configurator == nullptr || !configurator->getSensorTypeProperties()->isDGPSInEnabled()) {
            return CPI::RC_NOTOK;
        }
    }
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
    const RtmeInConfigItemC* entry = m_vecItems.empty() || !m_vecItems.front().isActive() ? nullptr
                                                                                          : &m_vecItems.front();
    // The engine takes corrections (and uses them for RTK) only while an
    // input says so: off until the new input is in place.
    if (!setEngineRealtime(false, false)) {
        return CPI::RC_NOTOK;
    }
    POS_CTL_CONFIG positionEngine{};
    if (POS_CTL_GetConfig(&positionEngine) == CPI::RC_OK) {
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
    parts.interfaces->removeInterfaces(CDV::REL::RtmeInControllerC::INTERFACE_KIND);
    if (entry == nullptr) {
        antennas->deactivateReferenceParameters();
        engine->enableWAAS(false);
        return CPI::RC_OK;
    }
    if (entry->m_ucFormat == FORMAT_SBAS) {
        antennas->deactivateReferenceParameters();
        SatSettingsConfigC satellites;
        satellites.get();
        engine->enableWAAS(satellites.isSbasOn());
        if (!satellites.isSbasOn()) {
            return CPI::RC_NOTOK;
        }
        return setEngineRealtime(true, false) ? CPI::RC_OK : CPI::RC_NOTOK;
    }
    engine->enableWAAS(false);
    std::unique_ptr<CDV::REL::RtmeInControllerC> input(makeInput(*entry));
    if (!input) {
        return CPI::RC_NOTOK;
    }
    ANT::AntennaProxyPtrT antenna;
    if (entry->m_wszRefAntennaName[0] != u'\0') {
        antenna = antennas->findByName(entry->m_wszRefAntennaName);
    }
    antennas->setActiveReferenceParameters(antenna, entry->m_ucRefReceiverType);
    QSC::CorvoSystemControllerC* system = set != nullptr ? set->getCorvoSystemController() : nullptr;
    input->setHookComponent(new RtmeInInterfaceHookC(input.get(), system));
    if (entry->m_ucCasterType == CASTER_NTRIP) {
        CDV::REL::NtripClientSettingsT ntrip{};
        copySetting(ntrip.szUserId, entry->m_szNtripUser);
        copySetting(ntrip.szPassword, entry->m_szNtripPassword);
        copySetting(ntrip.szMountPoint, entry->m_szNtripMountPoint);
        const long rc = input->enableNtrip(true, &ntrip);
        std::memset(&ntrip, 0, sizeof(ntrip));
        if (rc != CPI::RC_OK) {
            return rc;
        }
    }
    if (!setEngineRealtime(true, parts.configurator->getSensorTypeProperties()->isRTKInEnabled())) {
        return CPI::RC_NOTOK;
    }
    const long rc = parts.interfaces->attachInterface(entry->getPort(), input.get());
    if (rc != CPI::RC_OK) {
        return rc;
    }
    input.release();
    return CPI::RC_OK;
}

// ---- output ----

RtmeOutConfigC::RtmeOutConfigC()
{
    setMasterConfig(&USR::CorvoUserConfigSetC::m_oRtmeOutConfig);
}

long RtmeOutConfigC::serialize2Buffer(unsigned short& length, unsigned char* buffer)
{
    if (length < OUT_ITEM) {
        return CPI::RC_IVPARAM;
    }
    const auto count = static_cast<unsigned char>(std::min<size_t>(m_vecItems.size(), MAX_ENTRIES));
    unsigned char* cursor = buffer;
    REC::outHeader(cursor, OUT_VERSION);
    BSS::BIO::outUint8_t(cursor, count);
    const RtmeOutConfigItemC filler;
    for (unsigned i = 0; i < MAX_ENTRIES; ++i) {
        outOutEntry(cursor, i < count ? m_vecItems[i] : filler);
    }
    length = static_cast<unsigned short>(cursor - buffer);
    return CPI::RC_OK;
}

long RtmeOutConfigC::deserializeFromBuffer(unsigned short length, const unsigned char* buffer)
{
    if (length < DECODE_MIN) {
        return CPI::RC_IVPARAM;
    }
    if (buffer[0] != 0 || (buffer[1] != OUT_VERSION && buffer[1] != OUT_VERSION_WITHOUT_REFERENCE_IDS &&
                           buffer[1] != OUT_VERSION_WITHOUT_NTRIP)) {
        return CPI::RC_NOTOK;
    }
    return appendEntries(buffer, length, inOutEntry, m_vecItems);
}

unsigned long RtmeOutConfigC::IsPortUsed(unsigned char port)
{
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
        used |= set->IsPortUsed(entry.getPort());
        SensorTypePropertiesC* sensor = configurator != nullptr ? configurator->getSensorTypeProperties() : nullptr;
        if (sensor == nullptr || !sensor->isDGPSOutEnabled()) {
            return CPI::RC_NOTOK;
        }
        const bool codeOnly =
            entry.m_ucFormat == FORMAT_RTCM2 && (entry.m_ucRtcm2Message == 1 || entry.m_ucRtcm2Message == 2);
        if (!sensor->isRTKOutEnabled() && !codeOnly) {
            return CPI::RC_NOTOK;
        }
    }
    return (used & OUT_PORT_USER_MASK) != 0 ? CPI::RC_NOTOK : CPI::RC_OK;
}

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
    common = CDV::REL::CommonConfigurationT{};
    common.aucFormatBytes[0] = static_cast<uint8_t>(entry.m_usEndOfMessage & 0xFF);
    common.aucFormatBytes[1] = static_cast<uint8_t>(entry.m_usEndOfMessage >> 8);
    common.m_bTimeSlicing = entry.m_bTimeSlicing ? 1 : 0;
    common.m_uiNumTSRefStn = entry.m_ucNumTSRefStn;
    common.m_uiTSRefStnNo = entry.m_ucTSRefStnNo;
    switch (entry.m_ucFormat) {
    case FORMAT_CMR:
        common.m_eFormat = CDV::REL::CommonConfigurationT::CMR;
        message = entry.m_ucCmrVariant == 1 || entry.m_ucCmrVariant == 2 ? entry.m_ucCmrVariant : 0;
        rate = entry.m_ulCmrDataRate;
        break;
    case FORMAT_RTCM2: {
        common.m_eFormat = CDV::REL::CommonConfigurationT::RTCM2;
        const CDV::REL::eRtcm2TypeObsMsg set = rtcm2Set(entry.m_ucRtcm2Message, CDV::REL::eRtcm2Msg1And18_19);
        message = static_cast<unsigned char>(set);
        rate = set <= CDV::REL::eRtcm2Msg9 ? entry.m_ulRtcm2Rate1And9 : entry.m_ulRtcm2Rate18To21;
        break;
    }
    case FORMAT_RTCM3:
        common.m_eFormat = CDV::REL::CommonConfigurationT::RTCM3;
        message = 0;
        rate = entry.m_ulRtcm3DataRate;
        break;
    default:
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
    parts.interfaces->removeInterfaces(CDV::REL::RtmeOutControllerC::INTERFACE_KIND);
    QSC::CorvoSystemControllerC* system = set != nullptr ? set->getCorvoSystemController() : nullptr;
    for (const RtmeOutConfigItemC& entry : m_vecItems) {
        if (!entry.isActive()) {
            continue;
        }
        CDV::REL::CommonConfigurationT common{};
        unsigned char message = 0;
        unsigned long rate = 0;
        if (entry.m_ucFormat > FORMAT_RTCM3) {
            return CPI::RC_NOTOK;
        }
        convertConfigOutItem(entry, common, message, rate);
        std::unique_ptr<CDV::REL::RtmeOutControllerC> output;
        switch (entry.m_ucFormat) {
        case FORMAT_CMR: {
            auto* cmr = new CDV::REL::CMROutControllerC(m_poDeviceDataController);
            output.reset(cmr);
            cmr->init(BSS::TSK::StartModeT{0});
            cmr->setObsRate(entry.m_ulCmrDataRate);
            CDV::REL::CMRConfigurationT config;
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
            rtcm2->setObsRate(entry.m_ulRtcm2Rate18To21, entry.m_ulRtcm2Rate1And9, entry.m_ulRtcm2Rate2);
            CDV::REL::RTCM2ConfigurationT config;
            config.eTypeObsMsg = rtcm2Set(entry.m_ucRtcm2Message, CDV::REL::eRtcm2Msg18_19Set);
            config.eVersion = rtcm2Version(entry.m_ucRtcm2Version);
            config.ulStationMsgInterval = entry.m_ulRtcm2CoordRate;
            config.uiNumMsg2 = entry.m_ucRtcm2Rate2Repeat;
            config.uiMaxSatMsg9 = entry.m_ucRtcm2SatsInMsg9;
            config.unStationId = entry.m_usRtcm2StationId;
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
            std::memset(&ntrip, 0, sizeof(ntrip));
            if (rc != CPI::RC_OK) {
                return rc;
            }
        }
        output->setBaudRate(baudRateOf(entry.getPort()));
        const long rc = parts.interfaces->attachInterface(entry.getPort(), output.get());
        if (rc != CPI::RC_OK) {
            return rc;
        }
        output.release();
    }
    return CPI::RC_OK;
}

} // namespace QCF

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
    item.activate(true);
}

void testRealtimeOut(unsigned char port, unsigned char kind)
{
    QCF::RtmeOutConfigC item;
    if (kind <= 1) {
        QCF::RtmeOutConfigItemC entry;
        entry.setActive(true);
        entry.setPort(port);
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
    item.activate(true);
}
