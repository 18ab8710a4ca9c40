#pragma once
// Receiver items 2115 and 2116: the correction links of the receiver. The
// input item receives corrections from a reference station on one port,
// the output item sends them on up to two ports. Activation makes the
// matching correction controllers and hands them to the interface
// controller, which owns them on their ports from then on.
#include "Bss/Bss_Tsk/BSS_TSK_SysComponent.h"
#include "Ccf/CCF_InterfConfigItem.h"
#include "Qcf/QCF_CorvoConfig.h"

#include <cstdint>
#include <vector>

namespace CDV::REL {
struct CommonConfigurationT;
class RtmeInControllerC;
class RtmeOutControllerC;
} // namespace CDV::REL
namespace CSC {
class CommonSystemControllerC;
}
namespace QDV {
class DeviceDataControllerC;
}

namespace QCF {
namespace USR {
class CorvoUserConfigSetC;
}

enum RtmeFormatT : uint8_t { FORMAT_CMR = 0, FORMAT_RTCM2 = 1, FORMAT_RTCM3 = 2, FORMAT_SBAS = 3 };
enum RtmeInServiceCfgT : uint8_t { SERVICE_NONE = 0, SERVICE_VRS = 1, SERVICE_FKP = 2 };
enum : uint8_t { RTCM1_x = 0, RTCM2_1 = 1, RTCM2_2 = 2, RTCM2_3 = 3 };
enum RTCM2OutCfgT : uint8_t { POS_MODE_3_22 = 3, POS_MODE_23_24 = 12, POS_MODE_3_22_23_24 = 15 };

constexpr unsigned NTRIP_TEXT_SIZE = 37;
constexpr unsigned char CASTER_NTRIP = 1;

class RtmeInConfigItemC : public CCF::InterfConfigItemC {
public:
    enum : uint8_t { ACCEPT_USERDEF = 0, ACCEPT_1ST = 1, ACCEPT_ANY = 2 };
    static constexpr unsigned NAME_SIZE = 31;
    static constexpr unsigned TEXT_A_SIZE = 261;
    static constexpr unsigned USER_ID_SIZE = 17;

    void setDefault() override { *this = RtmeInConfigItemC(); }
    void fields(CCF::RecordArchiveC& archive);

    uint8_t m_ucAcceptance = ACCEPT_ANY;
    uint8_t m_ucEngineFlags = 1; // bit 0 prediction, bit 1 height filter
    uint8_t m_ucRefReceiverType = 15;
    char16_t m_wszRefAntennaName[NAME_SIZE] = {};
    uint8_t m_ucService = SERVICE_NONE;
    uint8_t m_ucCasterType = 0;
    uint8_t m_aucTextA[TEXT_A_SIZE] = {};
    bool m_bSendUserId = false;
    char m_szUserId1[USER_ID_SIZE] = {};
    char m_szUserId2[USER_ID_SIZE] = {};
    char m_szNtripUser[NTRIP_TEXT_SIZE] = {};
    char m_szNtripPassword[NTRIP_TEXT_SIZE] = {};
    char m_szNtripMountPoint[NTRIP_TEXT_SIZE] = {};
    uint8_t m_ucFormat = FORMAT_CMR;
    uint8_t m_ucCmrVariant = 1;
    uint8_t m_ucCmrStationId = 0;
    uint8_t m_ucRtcm2Message = 4;
    uint16_t m_usRtcm2StationId = 0;
    uint8_t m_ucRtcm2Version = RTCM2_3;
    bool m_bEightBitsPerByte = false;
    uint16_t m_usRtcm3StationId = 0;
};

class RtmeOutConfigItemC : public CCF::InterfConfigItemC {
public:
    void setDefault() override { *this = RtmeOutConfigItemC(); }
    void fields(CCF::RecordArchiveC& archive);

    uint16_t m_usEndOfMessage = 0xFFFF; // none; 0x000D a carriage return
    bool m_bTimeSlicing = false;
    uint8_t m_ucNumTSRefStn = 0;
    uint8_t m_ucTSRefStnNo = 0;
    uint8_t m_ucCasterType = 0;
    char m_szNtripPassword[NTRIP_TEXT_SIZE] = {};
    char m_szNtripMountPoint[NTRIP_TEXT_SIZE] = {};
    uint8_t m_ucFormat = FORMAT_CMR;
    uint8_t m_ucCmrVariant = 1;
    uint8_t m_ucCmrStationId = 0;
    uint32_t m_ulCmrDataRate = 1000;
    uint32_t m_ulCmrCoordRate = 10000;
    uint32_t m_ulCmrInfoRate = 60000;
    uint8_t m_ucRtcm2Message = 4;
    uint16_t m_usRtcm2StationId = 0;
    uint8_t m_ucRtcm2Version = RTCM2_3;
    uint32_t m_ulRtcm2Rate1And9 = 1000;
    uint32_t m_ulRtcm2Rate2 = 30000;
    uint32_t m_ulRtcm2Rate18To21 = 1000;
    uint32_t m_ulRtcm2CoordRate = 15000;
    uint8_t m_ucRtcm2Rate2Repeat = 10;
    uint8_t m_ucRtcm2SatsInMsg9 = 3;
    uint8_t m_ucRtcm2PosMessages = POS_MODE_3_22_23_24;
    uint16_t m_usRtcm3StationId = 0;
    bool m_bRtcm3ExtendedObs = true;
    uint32_t m_ulRtcm3DataRate = 1000;
    uint32_t m_ulRtcm3CoordRate = 10000;
    uint32_t m_ulRtcm3InfoRate = 60000;
    // Set by the remote link request: its option (13 when the request's
    // option flag is 1, else 0) and, for a link with reference ids, the two
    // ids. Kept and reported; the correction output does not read them.
    static constexpr uint8_t OPTION_VALUE_SET = 13;
    uint8_t m_ucOptionValue = 0;
    bool m_bRefIds = false;
    uint8_t m_ucRefId1 = 0;
    uint8_t m_ucRefId2 = 0;
};

class RtmeInConfigC : public CorvoConfigC<USR::CorvoUserConfigSetC, RtmeInConfigC> {
public:
    static constexpr unsigned short ID = 2115;
    static constexpr unsigned short MIN_ROOM = 992;
    static constexpr unsigned short DECODE_MIN = 80;
    static constexpr unsigned char MAX_ENTRIES = 2;
    static constexpr unsigned long PORT_USER = 0x10;

    RtmeInConfigC();

    unsigned short getId() override { return ID; }
    void setDefault() override { m_vecItems.clear(); }
    static const REC::ItemFormatT RECORD_FORMAT;
    void fields(CCF::RecordArchiveC& archive);
    unsigned long IsPortUsed(unsigned char port) override;

    std::vector<RtmeInConfigItemC> m_vecItems;

protected:
    [[nodiscard]] long checkDataConsistency(USR::CorvoUserConfigSetC* set) override;
    // Applies the first entry: the correction input on its port, or the
    // satellite augmentation (SBAS) of the measurement engine, which any
    // other input switches off.
    [[nodiscard]] long activateInSystem(USR::CorvoUserConfigSetC* set) override;
};

class RtmeOutConfigC : public CorvoConfigC<USR::CorvoUserConfigSetC, RtmeOutConfigC> {
public:
    static constexpr unsigned short ID = 2116;
    static constexpr unsigned short DECODE_MIN = 80;
    static constexpr unsigned char MAX_ENTRIES = 2;
    static constexpr unsigned long PORT_USER = 0x20;

    // The external sensors' store (null until the configurator connects it): every CMR output
    // takes it for its logging memory and rate.
    static void connect(QDV::DeviceDataControllerC* store) { m_poDeviceDataController = store; }
    static inline QDV::DeviceDataControllerC* m_poDeviceDataController = nullptr;

    RtmeOutConfigC();

    unsigned short getId() override { return ID; }
    void setDefault() override { m_vecItems.clear(); }
    static const REC::ItemFormatT RECORD_FORMAT;
    void fields(CCF::RecordArchiveC& archive);
    unsigned long IsPortUsed(unsigned char port) override;

    // The static checks of the correction output for one entry on its port.
    long CheckRealtimeOutParameters(const RtmeOutConfigItemC& entry, unsigned char* pCheckResult);
    long GetRealtimeOutRateProposal(const RtmeOutConfigItemC& entry, unsigned long* ulProposedBaudrate,
                                    unsigned long* ulProposedObsRate, unsigned long* ulConfiguredBaudrate,
                                    unsigned long* ulConfiguredObsRate);
    long GetRealtimeOutTimeSliceProposal(const RtmeOutConfigItemC& entry, unsigned long* const proposals,
                                         unsigned long* ulConfiguredBaudrate);
    long GetRealtimeOutTimeSliceProposal(const RtmeOutConfigItemC& entry, unsigned char& uiMaxNumStn,
                                         unsigned long* ulConfiguredBaudrate);

    std::vector<RtmeOutConfigItemC> m_vecItems;

protected:
    [[nodiscard]] long checkDataConsistency(USR::CorvoUserConfigSetC* set) override;
    // One correction output per active entry on its port.
    [[nodiscard]] long activateInSystem(USR::CorvoUserConfigSetC* set) override;

private:
    void convertConfigOutItem(const RtmeOutConfigItemC& entry, CDV::REL::CommonConfigurationT& common,
                              unsigned char& message, unsigned long& rate);
    // The configured baud rate of a port, 0 when it has none.
    static unsigned long baudRateOf(unsigned char port);
};

// Attaches the correction input or output to the firmware's system
// controller while it runs.
template <class ControllerT>
class RtmeInterfaceHookT : public BSS::TSK::SysComponentC {
public:
    RtmeInterfaceHookT(ControllerT* controller, CSC::CommonSystemControllerC* system)
        : m_controller(controller), m_system(system)
    {
    }
    void start(BSS::TSK::StartModeT mode) override;
    void stop(BSS::TSK::StopModeT mode) override;

private:
    ControllerT* m_controller;
    CSC::CommonSystemControllerC* m_system;
    bool m_attached = false;
};

using RtmeInInterfaceHookC = RtmeInterfaceHookT<CDV::REL::RtmeInControllerC>;
using RtmeOutInterfaceHookC = RtmeInterfaceHookT<CDV::REL::RtmeOutControllerC>;

extern template class CorvoConfigC<USR::CorvoUserConfigSetC, RtmeInConfigC>;
extern template class CorvoConfigC<USR::CorvoUserConfigSetC, RtmeOutConfigC>;
extern template class RtmeInterfaceHookT<CDV::REL::RtmeInControllerC>;
extern template class RtmeInterfaceHookT<CDV::REL::RtmeOutControllerC>;

} // namespace QCF

// Developer entries: a correction input on `port` (kind 0 CMR, 1 RTCM 3, any
// other none) or output (kind 0 CMR, 1 RTCM 3 at 2000 ms, any other none)
// activated in the current user set.
extern "C" void testRealtimeIn(unsigned char port, unsigned char kind);
extern "C" void testRealtimeOut(unsigned char port, unsigned char kind);
