/*
 * Holds one 16-bit zone number and moves it between memory, its stored record and the running
 * system. Setting or loading a number changes this object; the system follows when the item is
 * activated.
 */
#pragma once
// System set item 10: the time zone of the firmware's clock.
#include "Ccf/CCF_CommonConfig.h"

#include <cstdint>

namespace CCF {

class RecordArchiveC;

namespace SYS {
class CommonSystemConfigSetC;
}

class TimeConfigC : public CommonConfigC<SYS::CommonSystemConfigSetC, TimeConfigC> {
public:
    static constexpr unsigned short ID = 10;
    // Two leading bytes, 0 and 1, and the 16-bit zone: 2 + 2 = 4.
    static constexpr unsigned short SERIAL_SIZE = 4;
    static constexpr uint16_t DEFAULT_ZONE = 16; // the zone shifted by 0 minutes

    TimeConfigC();

    unsigned short getId() override { return ID; }
    void setDefault() override { m_uiTimeZone = DEFAULT_ZONE; }
    [[nodiscard]] long serialize2Buffer(unsigned short& length, unsigned char* buffer) override;
    [[nodiscard]] long deserializeFromBuffer(unsigned short length, const unsigned char* buffer) override;
    void fields(RecordArchiveC& archive);

    // Takes the number unchecked; activateInSystem refuses one at or above ZONE_COUNT.
    void setTimeZone(uint16_t zone) { m_uiTimeZone = zone; }
    uint16_t getTimeZone() const { return m_uiTimeZone; }

protected:
    [[nodiscard]] long activateInSystem(SYS::CommonSystemConfigSetC* set) override;

private:
    uint16_t m_uiTimeZone = DEFAULT_ZONE;
};

extern template class CommonConfigC<SYS::CommonSystemConfigSetC, TimeConfigC>;

} // namespace CCF
