#pragma once
// Receiver item 2118: the measurement engine's pulse-per-second output and
// up to two ports told of each pulse.
#include "Cdv/Cdv_Mec/CDV_MEC_MeasEngTypes.h"
#include "Qcf/QCF_CorvoConfig.h"
#include "Qcf/QCF_NotifyConfigItem.h"

#include <cstdint>
#include <vector>

namespace QCF {
namespace USR {
class CorvoUserConfigSetC;
}

class PPSOutConfigC : public CorvoConfigC<USR::CorvoUserConfigSetC, PPSOutConfigC> {
public:
    static constexpr unsigned short ID = 2118;
    static constexpr unsigned short MIN_ROOM = 88;
    static constexpr unsigned char MAX_NOTIFICATIONS = 2;
    static constexpr unsigned long PORT_USER = 0x10000000;

    PPSOutConfigC();

    unsigned short getId() override { return ID; }
    void setDefault() override;
    static const REC::ItemFormatT RECORD_FORMAT;
    void fields(CCF::RecordArchiveC& archive);
    unsigned long IsPortUsed(unsigned char port) override;
    // The measurement engine's time mark for these settings: off (period 0,
    // mode 255) or pulses of the period, delayed (mode 2) or not (mode 1).
    CDV::MEC::MeQX2TimeMarkControlT timeMark() const;

    bool m_bPPSOn = false;
    uint32_t m_ulPeriod = 100; // ms
    bool m_bDelayOn = false;
    int32_t m_lDelay = 0;
    uint8_t m_ucPolarity = 1;
    std::vector<NotifyConfigItemC> m_vecNotifications;

protected:
    [[nodiscard]] long checkDataConsistency(USR::CorvoUserConfigSetC* set) override;
    // On a linked set the measurement engine's answer to the time mark;
    // without a measurement-engine controller RC_NA.
    [[nodiscard]] long activateInSystem(USR::CorvoUserConfigSetC* set) override;
};

extern template class CorvoConfigC<USR::CorvoUserConfigSetC, PPSOutConfigC>;

} // namespace QCF
