#pragma once
// Receiver item 2117: which ports' start pulses wake the receiver, whether
// it recovers after every power-down, and the battery it prefers.
#include "Qcf/QCF_CorvoConfig.h"

#include <cstdint>

namespace QCF {
namespace USR {
class CorvoUserConfigSetC;
}

class PowerConfigC : public CorvoConfigC<USR::CorvoUserConfigSetC, PowerConfigC> {
public:
    static constexpr unsigned short ID = 2117;
    static constexpr unsigned short RECORD_SIZE = 7;
    static constexpr unsigned short MIN_ROOM = 32;
    static constexpr unsigned WAKE_UP_SOURCES = 3;

    // A wake-up setting as the power pages pass it around.
    struct PowerWakeupT {
        uint16_t value = 0;
        uint8_t flag = 0;
    };

    PowerConfigC();

    unsigned short getId() override { return ID; }
    void setDefault() override;
    static const REC::ItemFormatT RECORD_FORMAT;
    void fields(CCF::RecordArchiveC& archive);

    bool m_abWakeupSource[WAKE_UP_SOURCES] = {true, true, true}; // ports 1 to 3
    uint8_t m_ucExtPowerFailureRecovery = 0; // 0 only after a sudden loss of power
    uint8_t m_ucPreferredBattery = 0;        // 0 automatic, 1 external A, 2 external B

protected:
    [[nodiscard]] long activateInSystem(USR::CorvoUserConfigSetC* set) override;
};

extern template class CorvoConfigC<USR::CorvoUserConfigSetC, PowerConfigC>;

} // namespace QCF
