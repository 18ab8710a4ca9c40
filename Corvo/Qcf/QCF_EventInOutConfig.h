#pragma once
// Receiver item 2121: the two event input channels: whether and what they
// record, their polarity and bias corrections, a description and the ports
// told of each event.
#include "Cdv/Cdv_Mec/CDV_MEC_MeasEngTypes.h"
#include "Qcf/QCF_CorvoConfig.h"
#include "Qcf/QCF_NotifyConfigItem.h"

#include <array>
#include <cstdint>
#include <vector>

namespace QCF {
namespace USR {
class CorvoUserConfigSetC;
}

struct EventChannelCfgT {
    static constexpr unsigned DESCRIPTION_SIZE = 81;

    uint8_t channel = 1;   // 1 or 2: the record's position + 1
    uint32_t timeGuard = 0; // ms
    uint8_t polarity = 0;
    // 0 off; 1 to 4 what is logged of an event; 1 to 3 also compute its position.
    uint8_t eventMode = 0;
    bool factoryBias = true; // the user's internal bias is ignored
    int32_t internalBias = 0; // ns
    int32_t externalBias = 0; // ns
    char16_t description[DESCRIPTION_SIZE] = {};
    std::vector<NotifyConfigItemC> notifications;
};

class EventInOutConfigC : public CorvoConfigC<USR::CorvoUserConfigSetC, EventInOutConfigC> {
public:
    static constexpr unsigned short ID = 2121;
    static constexpr unsigned short MIN_ROOM = 448;
    static constexpr unsigned char MAX_NOTIFICATIONS = 2;
    static constexpr unsigned long PORT_USER = 0x80000000;

    EventInOutConfigC();

    unsigned short getId() override { return ID; }
    void setDefault() override;
    static const REC::ItemFormatT RECORD_FORMAT;
    void fields(CCF::RecordArchiveC& archive);
    unsigned long IsPortUsed(unsigned char port) override;
    // The measurement engine's control of a channel's event input: on when
    // events are logged or a port is told of them; the external bias plus
    // the user's internal bias unless the factory's is used.
    static CDV::MEC::MeQX2EventInputControlT inputControl(const EventChannelCfgT& channel);

    std::array<EventChannelCfgT, 2> m_aChannels;

protected:
    [[nodiscard]] long checkDataConsistency(USR::CorvoUserConfigSetC* set) override;
    // Position calculation, descriptions and logging on a linked set; the
    // measurement engine's event inputs whenever there is an engine, whose
    // answer for channel 2 is the result (RC_OK without an engine).
    [[nodiscard]] long activateInSystem(USR::CorvoUserConfigSetC* set) override;
};

extern template class CorvoConfigC<USR::CorvoUserConfigSetC, EventInOutConfigC>;

} // namespace QCF
