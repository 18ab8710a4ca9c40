/*
 * Keeps a copy of a configuration set's correction input and reference outputs in memory and
 * translates between the stored format numbers and the choices the pages offer. Loading or handing
 * in items ends in padding, which the accessors for the input entry and the current output rely
 * on. The real-time mode is not stored: it is derived from the active flags, and both the
 * mode-routed setters and the data format depend on it. The order of calls therefore matters:
 * reference number, then mode, then data format, then values such as station id or rates. Edits
 * stay in the copy until a caller fetches the items.
 */
#include "GBL_ConfigRealTimeModeModel.h"

#include "GBL_Assert.h"
#include "GBL_ConfigText.h"
#include "Ccf/CCF_PortDeviceConfig.h"
#include "Ccf/Ccf_Itf/CCF_ITF_DeviceProxy.h"
#include "Cpi/CPI_ResultCodes.h"
#include "os/FixedText.h"
#include "utilkit/UTL_TextConvert.h"

#include <algorithm>
#include <iterator>
#include <type_traits>

namespace GBL {

namespace {

// The RTCM v2 message sets of the data choices 6 to 11 (bit mask: 1 messages
// 1,2; 2 messages 9,2; 4 messages 18,19; 8 messages 20,21).
struct RtcmSetT {
    ConfigRealTimeModeModelC::RealTimeDataT data;
    // Combined choices are sums of the mask bits: 5 is 1 + 4 for messages 1,2 with 18,19, and 9 is
    // 1 + 8 for 1,2 with 20,21.
    uint8_t messageSet;
};
// The order counts: the first four rows are the single sets a rover can read, and InputDataOf
// searches only those. A new row for references belongs after them.
constexpr RtcmSetT RTCM_SETS[] = {
    {ConfigRealTimeModeModelC::RTD_Rtcm1_2, 1},        {ConfigRealTimeModeModelC::RTD_Rtcm9_2, 2},
    {ConfigRealTimeModeModelC::RTD_Rtcm18_19, 4},      {ConfigRealTimeModeModelC::RTD_Rtcm20_21, 8},
    {ConfigRealTimeModeModelC::RTD_Rtcm1_2_18_19, 5},  {ConfigRealTimeModeModelC::RTD_Rtcm1_2_20_21, 9},
};

// Proprietary formats of an output: 0 CMR, 1 the Arvena format, 2 CMR+.
constexpr uint8_t OUT_CMR = 0;
// Input and output share the value 1 for this format, but 0 means plain CMR on an output and
// either CMR kind on the input, so the two groups of constants must not be mixed.
constexpr uint8_t OUT_ARVENA = 1;
constexpr uint8_t OUT_CMR_PLUS = 2;
// Of the input: 1 the Arvena format, 0 either CMR or CMR+.
constexpr uint8_t IN_ARVENA = 1;
constexpr uint8_t IN_CMR_ANY = 0;

constexpr uint8_t FLAG_PREDICTION = 0x01;
constexpr uint8_t FLAG_HEIGHT_FILTER = 0x02;

// The message set of an RTCM v2 data choice; 0 for another choice.
uint8_t MessageSetOf(ConfigRealTimeModeModelC::RealTimeDataT data)
{
    const auto* set = std::find_if(std::begin(RTCM_SETS), std::end(RTCM_SETS),
                                   [data](const RtcmSetT& s) { return s.data == data; });
    // The 0 matches no row of the table; SetRealTimeData and SetInputData check IsRtcm2 first, so
    // they do not store it.
    return set != std::end(RTCM_SETS) ? set->messageSet : 0;
}

// The data choice of an RTCM v2 message set; `other` for a set not listed
// among the first `choices` sets.
ConfigRealTimeModeModelC::RealTimeDataT DataOfMessageSet(uint8_t messageSet, std::size_t choices,
                                                         ConfigRealTimeModeModelC::RealTimeDataT other)
{
    // The search stops after `choices` rows, so the count must not exceed the table's length. With
    // 4, message set 5 is not found and `other` is returned, although the table has a row for it.
    const auto* end = std::begin(RTCM_SETS) + choices;
    const auto* set =
        std::find_if(std::begin(RTCM_SETS), end, [messageSet](const RtcmSetT& s) { return s.messageSet == messageSet; });
    return set != end ? set->data : other;
}

} // namespace

ConfigRealTimeModeModelC::ConfigRealTimeModeModelC()
{
    // Input() takes the front of its vector, which is undefined when the vector is empty, and
    // Output() throws when its index is missing. Padding here makes both usable before anything is
    // loaded.
    Pad();
}

// The base is default-constructed on purpose, so the copy has no link to the other model's set. No
// padding is needed, as the copied vectors already hold their minimum entries.
ConfigRealTimeModeModelC::ConfigRealTimeModeModelC(const ConfigRealTimeModeModelC& other)
    : ABL::ConfigModelC(), m_rtmeIn(other.m_rtmeIn), m_rtmeOut(other.m_rtmeOut), m_refNo(other.m_refNo),
      m_refAntenna(other.m_refAntenna)
{
}

// Leaves the base part untouched: this model stays with its own set while its contents are
// replaced.
ConfigRealTimeModeModelC& ConfigRealTimeModeModelC::operator=(const ConfigRealTimeModeModelC& other)
{
    m_rtmeIn = other.m_rtmeIn;
    m_rtmeOut = other.m_rtmeOut;
    m_refNo = other.m_refNo;
    m_refAntenna = other.m_refAntenna;
    return *this;
}

// Only adds what is missing. Entries beyond the minimum are kept and go back out with
// GetConfigData.
void ConfigRealTimeModeModelC::Pad()
{
    if (m_rtmeIn.m_vecItems.empty()) {
        m_rtmeIn.m_vecItems.emplace_back();
    }
    while (m_rtmeOut.m_vecItems.size() < 2) {
        m_rtmeOut.m_vecItems.emplace_back();
    }
}

// Reference number and antenna are not touched by a load. In particular, m_refAntenna is not
// filled from the name in the loaded input entry; it has to be set through SetRefAntenna.
bool ConfigRealTimeModeModelC::LoadConfigData()
{
    QCF::RtmeInConfigC oRtmeIn;
    QCF::RtmeOutConfigC oRtmeOut;
    (void)Expect(oRtmeIn.get(GetConfigSetProxy()) == CPI::RC_OK, __FILE__, __LINE__,
                 "RC_OK == oRtmeIn.get( GetConfigSetProxy() )");
    (void)Expect(oRtmeOut.get(GetConfigSetProxy()) == CPI::RC_OK, __FILE__, __LINE__,
                 "RC_OK == oRtmeOut.get( GetConfigSetProxy() )");
    SetConfigData(oRtmeIn, oRtmeOut);
    return true;
}

void ConfigRealTimeModeModelC::SetConfigData(const QCF::RtmeInConfigC& in, const QCF::RtmeOutConfigC& out)
{
    m_rtmeIn = in;
    m_rtmeOut = out;
    Pad();
}

void ConfigRealTimeModeModelC::GetConfigData(QCF::RtmeInConfigC& in, QCF::RtmeOutConfigC& out) const
{
    in = m_rtmeIn;
    out = m_rtmeOut;
}

// The antenna name in the handed-out entry is replaced even when m_refAntenna is empty, which
// leaves it blank. The model's own items are not changed, since only the caller's copies are
// written.
void ConfigRealTimeModeModelC::GetActivationData(QCF::RtmeInConfigC& in, QCF::RtmeOutConfigC& out) const
{
    GetConfigData(in, out);
    if (!in.m_vecItems.empty()) {
        char16_t (&name)[QCF::RtmeInConfigItemC::NAME_SIZE] = in.m_vecItems[0].m_wszRefAntennaName;
        // Clearing the whole field first removes the tail of a longer earlier name, and copying at
        // most size - 1 characters leaves the last one as terminator.
        std::fill(std::begin(name), std::end(name), u'\0');
        const std::u16string_view antenna = m_refAntenna.View();
        std::copy_n(antenna.begin(), std::min(antenna.size(), std::size(name) - 1), name);
    }
}

void ConfigRealTimeModeModelC::SetRefNo(ReferenceNumberT number)
{
    // The number is used directly as the index into the outputs, so only the two entries
    // guaranteed by padding are accepted.
    if (number == RN_Reference1 || number == RN_Reference2) {
        m_refNo = number;
    }
}

void ConfigRealTimeModeModelC::SetRefAntenna(const StringC& name)
{
    // Taking the substring from position 0 also works for an empty or shorter name, which is kept
    // whole.
    m_refAntenna = StringC(name.View().substr(0, REF_ANTENNA_CHARACTERS));
}

// Reads the port item from the set on each call, so the answer reflects the set and not the
// unsaved edits in this model. After a failed read the lookup still runs, on the item as the read
// left it.
StringC ConfigRealTimeModeModelC::GetDevice(unsigned port) const
{
    CCF::PortDeviceConfigC oPortConfig;
    (void)Expect(oPortConfig.get(GetConfigSetProxy()) == CPI::RC_OK, __FILE__, __LINE__,
                 "RC_OK == oPortConfig.get( GetConfigSetProxy() )");
    const auto device = oPortConfig.getDeviceOnPort(static_cast<short>(port));
    // A port without a device is an ordinary case and gives an empty name.
    if (!device) {
        return StringC();
    }
    char16_t name[CCF::ITF::DeviceProxyC::NAME_LENGTH] = {};
    device->getName(name);
    return StringC(name);
}

// An active input wins over an active output. Only the output of the current reference number is
// looked at: with reference 2 selected and only output 1 active, the answer is RTM_None, so
// SetRefNo can change the mode this returns.
ConfigRealTimeModeModelC::RealTimeModeT ConfigRealTimeModeModelC::GetRealTimeMode() const
{
    if (Input().isActive()) {
        return RTM_Rover;
    }
    return Output().isActive() ? RTM_Reference : RTM_None;
}

void ConfigRealTimeModeModelC::SetRealTimeMode(RealTimeModeT mode)
{
    switch (mode) {
    case RTM_Rover:
        // Both outputs go off, not just the current one; otherwise the other would remain active
        // beside the rover.
        Input().setActive(true);
        m_rtmeOut.m_vecItems[0].setActive(false);
        m_rtmeOut.m_vecItems[1].setActive(false);
        break;
    case RTM_Reference:
        // The input has to be switched off, because GetRealTimeMode tests it first and would still
        // answer rover. The other output keeps its state, so both references can be on together.
        Input().setActive(false);
        Output().setActive(true);
        break;
    case RTM_None:
        Input().setActive(false);
        // Switching off on reference 2 leaves reference 1 running, while switching off on
        // reference 1 takes both down.
        Output().setActive(false);
        if (m_refNo == RN_Reference1) {
            m_rtmeOut.m_vecItems[1].setActive(false); // reference 2 works only beside reference 1
        }
        break;
    }
}

ConfigRealTimeModeModelC::RealTimeDataT ConfigRealTimeModeModelC::GetRealTimeData() const
{
    switch (GetRealTimeMode()) {
    case RTM_Rover:
        return InputDataOf(Input());
    case RTM_Reference: {
        const QCF::RtmeOutConfigItemC& out = Output();
        switch (out.m_ucFormat) {
        case QCF::FORMAT_CMR:
            // A variant other than 1 or 2 reads as plain CMR.
            return out.m_ucCmrVariant == OUT_ARVENA ? RTD_Arvena : out.m_ucCmrVariant == OUT_CMR_PLUS ? RTD_CmrPlus : RTD_Cmr;
        case QCF::FORMAT_RTCM2:
            // Searches all six rows: 5 gives the 1,2,18,19 choice. A mask without a row, such as
            // 3, is shown as 1,2,20,21.
            return DataOfMessageSet(out.m_ucRtcm2Message, std::size(RTCM_SETS), RTD_Rtcm1_2_20_21);
        case QCF::FORMAT_RTCM3:
            return RTD_Rtcm3;
        default:
            return RTD_None;
        }
    }
    default:
        return RTD_None;
    }
}

// The mode decides which entry is written, so it must be set before the data. A choice that does
// not fit the mode, such as RTD_CmrCmrPlus for a reference, leaves the entry as it was, and
// without real time nothing is written.
void ConfigRealTimeModeModelC::SetRealTimeData(RealTimeDataT data)
{
    const RealTimeModeT mode = GetRealTimeMode();
    if (mode == RTM_Rover) {
        SetInputData(Input(), data);
    } else if (mode == RTM_Reference) {
        QCF::RtmeOutConfigItemC& out = Output();
        if (data == RTD_Arvena || data == RTD_Cmr || data == RTD_CmrPlus) {
            out.m_ucFormat = QCF::FORMAT_CMR;
            out.m_ucCmrVariant = data == RTD_Arvena ? OUT_ARVENA : data == RTD_Cmr ? OUT_CMR : OUT_CMR_PLUS;
        } else if (data == RTD_Rtcm3) {
            out.m_ucFormat = QCF::FORMAT_RTCM3;
        } else if (IsRtcm2(data, RTM_Reference)) {
            out.m_ucFormat = QCF::FORMAT_RTCM2;
            out.m_ucRtcm2Message = MessageSetOf(data);
        }
    }
}

// The stored flag alone is not enough: prediction counts as unused with messages 1,2 or 9,2 and
// with satellite corrections. The flag stays set meanwhile, so choosing another format brings
// prediction back.
bool ConfigRealTimeModeModelC::IsPredictionUsed() const
{
    if (GetRealTimeMode() != RTM_Rover || (Input().m_ucEngineFlags & FLAG_PREDICTION) == 0) {
        return false;
    }
    const RealTimeDataT data = GetRealTimeData();
    return data != RTD_Rtcm1_2 && data != RTD_Rtcm9_2 && data != RTD_WaasEgnosMsat;
}

unsigned ConfigRealTimeModeModelC::GetPort() const
{
    return ReadModeItem(0u, [](const auto& item) -> unsigned { return item.getPort(); });
}

void ConfigRealTimeModeModelC::SetPort(unsigned port)
{
    // The port is narrowed to 8 bits, so callers must pass a number below 256.
    WriteModeItem([port](auto& item) { item.setPort(static_cast<unsigned char>(port)); });
}

unsigned char ConfigRealTimeModeModelC::GetRefSensor() const
{
    // A reference gets 0 here, as does a model without real time, so 0 does not tell the two
    // apart.
    return GetRealTimeMode() == RTM_Rover ? Input().m_ucRefReceiverType : 0;
}

void ConfigRealTimeModeModelC::SetRefSensor(unsigned char sensor)
{
    if (GetRealTimeMode() == RTM_Rover) {
        Input().m_ucRefReceiverType = sensor;
    }
}

unsigned char ConfigRealTimeModeModelC::GetRtcmVersion() const
{
    // The value type is spelled out because the literal 0 would otherwise make the template deduce
    // int.
    return ReadModeItem<unsigned char>(0, [](const auto& item) { return item.m_ucRtcm2Version; });
}

void ConfigRealTimeModeModelC::SetRtcmVersion(unsigned char version)
{
    WriteModeItem([version](auto& item) { item.m_ucRtcm2Version = version; });
}

void ConfigRealTimeModeModelC::SetCasterType(long type)
{
    WriteModeItem([type](auto& item) { item.m_ucCasterType = static_cast<uint8_t>(type); });
}

void ConfigRealTimeModeModelC::SetNtripUserId(const StringC& user)
{
    // Unlike the password and mount point, which a reference also has, the user id is written for
    // a rover only.
    if (GetRealTimeMode() == RTM_Rover) {
        PutText(Input().m_szNtripUser, user);
    }
}

void ConfigRealTimeModeModelC::SetNtripPassword(const StringC& password)
{
    WriteModeItem([&password](auto& item) { PutText(item.m_szNtripPassword, password); });
}

void ConfigRealTimeModeModelC::SetNtripMountPnt(const StringC& mountPoint)
{
    WriteModeItem([&mountPoint](auto& item) { PutText(item.m_szNtripMountPoint, mountPoint); });
}

void ConfigRealTimeModeModelC::SetEightBitsPerByte(bool eightBits)
{
    // Needs a rover already set to an RTCM v2 format; called before SetRealTimeData has chosen
    // one, the value is dropped.
    if (GetRealTimeMode() == RTM_Rover && IsRtcm2(GetRealTimeData(), RTM_Rover)) {
        Input().m_bEightBitsPerByte = eightBits;
    }
}

void ConfigRealTimeModeModelC::SetRefStnId(unsigned short id)
{
    // The format selects the field, so the id has to be set again after a change to a format that
    // uses another field.
    const RealTimeDataT data = GetRealTimeData();
    WriteModeItem([data, id](auto& item) { (void)PutStationId(item, data, id); }); // a format without one keeps none
}

bool ConfigRealTimeModeModelC::IsRtcm2(RealTimeDataT data, RealTimeModeT mode)
{
    // Relies on the enum order: 6 to 9 are the single sets, 10 and 11 the combined ones. A mode
    // other than reference gets the shorter range, RTM_None included.
    return data >= RTD_Rtcm1_2 && data <= (mode == RTM_Reference ? RTD_Rtcm1_2_20_21 : RTD_Rtcm20_21);
}

ConfigRealTimeModeModelC::RealTimeDataT ConfigRealTimeModeModelC::InputDataOf(const QCF::RtmeInConfigItemC& in)
{
    switch (in.m_ucFormat) {
    case QCF::FORMAT_CMR:
        return in.m_ucCmrVariant == IN_ARVENA ? RTD_Arvena : RTD_CmrCmrPlus;
    case QCF::FORMAT_RTCM2:
        // Only the first four rows count for a rover, so a stored combined set such as 5 or 9
        // reads as RTD_None.
        return DataOfMessageSet(in.m_ucRtcm2Message, 4, RTD_None);
    case QCF::FORMAT_RTCM3:
        return RTD_Rtcm3;
    default:
        // A format that is none of the three above reads as satellite corrections, not as
        // RTD_None.
        return RTD_WaasEgnosMsat;
    }
}

// Writes just the fields the chosen format uses; variant or message set of another format keep
// their old values. Leaving the satellite choice does not bring a port back, so the caller has to
// set one.
void ConfigRealTimeModeModelC::SetInputData(QCF::RtmeInConfigItemC& in, RealTimeDataT data)
{
    if (data == RTD_Arvena || data == RTD_CmrCmrPlus) {
        in.m_ucFormat = QCF::FORMAT_CMR;
        in.m_ucCmrVariant = data == RTD_Arvena ? IN_ARVENA : IN_CMR_ANY;
    } else if (data == RTD_Rtcm3) {
        in.m_ucFormat = QCF::FORMAT_RTCM3;
    } else if (IsRtcm2(data, RTM_Rover)) {
        in.m_ucFormat = QCF::FORMAT_RTCM2;
        in.m_ucRtcm2Message = MessageSetOf(data);
    } else if (data == RTD_WaasEgnosMsat) {
        in.m_ucFormat = QCF::FORMAT_SBAS;
        in.setPortKind(0); // the corrections come from the satellites, not over a port
    }
}

namespace {

// Hands the station-id field a format uses to `visit`: the proprietary
// formats' 8-bit id, or the RTCM v3 or v2 16-bit id; false for a format
// without one. A rover reads RTCM v2 sets up to 20,21, a reference sends
// up to 1,2,20,21.
template <class ItemT, class VisitT>
bool VisitStationId(ItemT& item, ConfigRealTimeModeModelC::RealTimeDataT data, VisitT visit)
{
    using Rtm = ConfigRealTimeModeModelC;
    // The item type tells rover from reference. Constness is stripped first because ReadStationId
    // passes const items; without that, a const input entry would be taken for a reference's
    // output.
    constexpr bool rover = std::is_same_v<std::remove_const_t<ItemT>, QCF::RtmeInConfigItemC>;
    // The rover has one joint choice for CMR and CMR+, so values 1 and 4 count there, while a
    // reference uses 1 to 3. RTD_Cmr asked of an input entry therefore finds no station id.
    if (rover ? data == Rtm::RTD_Arvena || data == Rtm::RTD_CmrCmrPlus
              : data >= Rtm::RTD_Arvena && data <= Rtm::RTD_CmrPlus) {
        visit(item.m_ucCmrStationId);
    } else if (data == Rtm::RTD_Rtcm3) {
        visit(item.m_usRtcm3StationId);
    } else if (Rtm::IsRtcm2(data, rover ? Rtm::RTM_Rover : Rtm::RTM_Reference)) {
        visit(item.m_usRtcm2StationId);
    } else {
        return false;
    }
    return true;
}

template <class ItemT>
unsigned short ReadStationId(const ItemT& item, ConfigRealTimeModeModelC::RealTimeDataT data)
{
    unsigned short id = 0;
    (void)VisitStationId(item, data, [&id](const auto& field) { id = field; }); // none reads 0
    return id;
}

template <class ItemT>
bool WriteStationId(ItemT& item, ConfigRealTimeModeModelC::RealTimeDataT data, unsigned short id)
{
    // The cast follows the width of the field visited. For the 8-bit id only the low byte is kept,
    // so 300 would be stored as 44; callers must keep such ids at 255 or below.
    return VisitStationId(item, data, [id](auto& field) { field = static_cast<std::remove_reference_t<decltype(field)>>(id); });
}

} // namespace

unsigned short ConfigRealTimeModeModelC::StationIdOf(const QCF::RtmeInConfigItemC& in, RealTimeDataT data)
{
    return ReadStationId(in, data);
}

unsigned short ConfigRealTimeModeModelC::StationIdOf(const QCF::RtmeOutConfigItemC& out, RealTimeDataT data)
{
    return ReadStationId(out, data);
}

bool ConfigRealTimeModeModelC::PutStationId(QCF::RtmeInConfigItemC& in, RealTimeDataT data, unsigned short id)
{
    return WriteStationId(in, data, id);
}

bool ConfigRealTimeModeModelC::PutStationId(QCF::RtmeOutConfigItemC& out, RealTimeDataT data, unsigned short id)
{
    return WriteStationId(out, data, id);
}

void ConfigRealTimeModeModelC::SetRefAcceptance(unsigned char acceptance)
{
    // Not bound to the mode, so the value can be prepared while the input is inactive, and it
    // survives a change of mode.
    Input().m_ucAcceptance = acceptance;
}

void ConfigRealTimeModeModelC::SetRefNetwork(unsigned char network)
{
    Input().m_ucService = network;
}

void ConfigRealTimeModeModelC::SetSendUserId(bool send)
{
    Input().m_bSendUserId = send;
}

void ConfigRealTimeModeModelC::SetUserId(const StringC& id, bool first)
{
    PutText(first ? Input().m_szUserId1 : Input().m_szUserId2, id);
}

void ConfigRealTimeModeModelC::SetPredictionUsed(bool used)
{
    uint8_t& flags = Input().m_ucEngineFlags;
    // Only the one bit changes, leaving the height filter as set: 0x03 with prediction switched
    // off becomes 0x02. The cast is needed because the bit operations yield int.
    flags = static_cast<uint8_t>(used ? flags | FLAG_PREDICTION : flags & ~FLAG_PREDICTION);
}

void ConfigRealTimeModeModelC::SetHeightFilterUsed(bool used)
{
    uint8_t& flags = Input().m_ucEngineFlags;
    // The counterpart for the other bit: 0x03 with the filter switched off becomes 0x01, so
    // prediction is kept.
    flags = static_cast<uint8_t>(used ? flags | FLAG_HEIGHT_FILTER : flags & ~FLAG_HEIGHT_FILTER);
}

void ConfigRealTimeModeModelC::SetExtendedObsType(bool extended)
{
    // As with the setters below, the current reference number picks the output, so SetRefNo must
    // come first when the second one is meant.
    Output().m_bRtcm3ExtendedObs = extended;
}

void ConfigRealTimeModeModelC::SetRate1_9(unsigned long rate)
{
    Output().m_ulRtcm2Rate1And9 = static_cast<uint32_t>(rate);
}

void ConfigRealTimeModeModelC::SetRate2(unsigned long rate)
{
    Output().m_ulRtcm2Rate2 = static_cast<uint32_t>(rate);
}

void ConfigRealTimeModeModelC::SetRate2Repeat(unsigned repeat)
{
    Output().m_ucRtcm2Rate2Repeat = static_cast<uint8_t>(repeat);
}

void ConfigRealTimeModeModelC::SetRate18_19_20_21(unsigned long rate)
{
    Output().m_ulRtcm2Rate18To21 = static_cast<uint32_t>(rate);
}

void ConfigRealTimeModeModelC::SetSatsRate9(unsigned satellites)
{
    Output().m_ucRtcm2SatsInMsg9 = static_cast<uint8_t>(satellites);
}

void ConfigRealTimeModeModelC::SetTimeSlicing(bool on)
{
    Output().m_bTimeSlicing = on;
}

void ConfigRealTimeModeModelC::SetTimeSlot(unsigned slot)
{
    // Slots are counted from 1 by callers and from 0 in the item: slot 1 is stored as 0. The slot
    // must be at least 1, as 0 would wrap around and be stored as 255.
    Output().m_ucTSRefStnNo = static_cast<uint8_t>(slot - 1);
}

void ConfigRealTimeModeModelC::SetEndOfMessage(EndOfMessageT end)
{
    if (end == EOM_None) {
        Output().m_usEndOfMessage = END_NONE;
    } else if (end == EOM_CarriageReturn) {
        // A value outside the enum falls through both tests and keeps the stored setting.
        Output().m_usEndOfMessage = END_CARRIAGE_RETURN;
    }
}

void ConfigRealTimeModeModelC::SetUsedRefStations(unsigned count)
{
    Output().m_ucNumTSRefStn = static_cast<uint8_t>(count);
}

void ConfigRealTimeModeModelC::SetMessages(unsigned char messages)
{
    Output().m_ucRtcm2PosMessages = messages;
}

// The proprietary formats share one rate field and RTCM v3 has its own. For RTCM v2 nothing is
// written here, since its message rates have separate setters.
void ConfigRealTimeModeModelC::SetData(unsigned long rate)
{
    const RealTimeDataT data = GetRealTimeData();
    if (data >= RTD_Arvena && data <= RTD_CmrPlus) {
        Output().m_ulCmrDataRate = static_cast<uint32_t>(rate);
    } else if (data == RTD_Rtcm3) {
        Output().m_ulRtcm3DataRate = static_cast<uint32_t>(rate);
    }
}

void ConfigRealTimeModeModelC::SetCoords(unsigned long rate)
{
    const RealTimeDataT data = GetRealTimeData();
    // CMR+ is left out, unlike in SetData: with that format a coordinate rate is dropped.
    if (data == RTD_Arvena || data == RTD_Cmr) {
        Output().m_ulCmrCoordRate = static_cast<uint32_t>(rate);
    } else if (data == RTD_Rtcm3) {
        Output().m_ulRtcm3CoordRate = static_cast<uint32_t>(rate);
    } else if (IsRtcm2(data, RTM_Reference)) {
        Output().m_ulRtcm2CoordRate = static_cast<uint32_t>(rate);
    }
}

// Only the Arvena format, CMR and RTCM v3 have an info rate here; with CMR+, RTCM v2 or no real
// time the call changes nothing.
void ConfigRealTimeModeModelC::SetInfo(unsigned long rate)
{
    const RealTimeDataT data = GetRealTimeData();
    if (data == RTD_Arvena || data == RTD_Cmr) {
        Output().m_ulCmrInfoRate = static_cast<uint32_t>(rate);
    } else if (data == RTD_Rtcm3) {
        Output().m_ulRtcm3InfoRate = static_cast<uint32_t>(rate);
    }
}

} // namespace GBL
