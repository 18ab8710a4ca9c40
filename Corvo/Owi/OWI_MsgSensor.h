#pragma once
// Answers about the receiver's sensor and input settings: the active
// configuration set, which external sensors and inputs are switched on,
// and their rates and options. Built for one get request each.
#include "Owi/OWI_Message.h"
#include "Owi/OWI_MessageRecords.h"
#include "Owi/OWI_Requests.h"

#include <cstdint>

namespace OWI {

// Name and description of the active configuration set.
class MsgCurrentConfigurationC : public MsgBaseC {
public:
    using MsgBaseC::MsgBaseC;

    long request(unsigned short event, unsigned long param) override;
    [[nodiscard]] long output() override;

private:
    CurrentConfigurationRecT m_record;
};

// Sensor switches of the groups the selection mask names: meteo (2) and
// tilt (4) sensor with port and device, ASCII input (0x20), real-time input
// option (0x40).
class MsgControlC : public MsgBaseC {
public:
    MsgControlC(bool binary, unsigned char msgId, unsigned char rate, SubControllerC* subController, bool active,
                uint32_t selection);

    // RC_OK when answered (or inactive); RC_NOTOK when a switched-on meteo
    // or tilt sensor's port holds no device (nothing is sent then);
    // RC_NOT_SENT when the answer did not go out.
    long request(unsigned short event, unsigned long param) override;
    [[nodiscard]] long output() override;
    void setRate(unsigned char rate);

private:
    uint32_t m_selection;
    CtlRequestT m_record;
};

// Sensor settings of the selected groups: meteo (2) and tilt (4) rate index
// and flag, a reserved byte (8), satellite option (0x10), ASCII input mode
// (0x20). Groups without data are left out of the reply's mask.
class MsgConfigurationC {
public:
    MsgConfigurationC(bool binary, SubControllerC& subController);
    virtual ~MsgConfigurationC() = default;
    MsgConfigurationC(const MsgConfigurationC&) = delete;
    MsgConfigurationC& operator=(const MsgConfigurationC&) = delete;

    // Fills the selected groups and sends them; the writer's result.
    virtual long collect(uint32_t selection);

    // The rate index of a sensor interval: the first entry of the rate
    // table not below it, the last when none is.
    static uint8_t rateIndex(uint32_t intervalMs);

private:
    bool m_binary;
    SubControllerC& m_subController;
    CfgRequestT m_record;
};

} // namespace OWI
