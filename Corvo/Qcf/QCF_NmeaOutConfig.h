#pragma once
// Receiver item 2126: which NMEA sentences go out on up to two ports, at
// which rate or on which trigger. The outside-world interface reads the
// item from the set; activating it changes nothing in the receiver.
#include "Qcf/QCF_CorvoConfig.h"
#include "Ccf/CCF_InterfConfigItem.h"

#include <array>
#include <cstdint>
#include <vector>

namespace QCF {
namespace USR {
class CorvoUserConfigSetC;
}

struct NmeaMessageCfgT {
    bool use = false;
    // 0 and 1 at the rate (0 after the delay), 2 when a point is stored.
    uint8_t outputTrigger = 0;
    uint8_t pointType = 3;
    uint32_t outputDelay = 0; // ms
    uint32_t rate = 1000;     // ms
    uint8_t coordQualityControl = 0;
    float maxCoordQuality = 0.05f; // m
    uint8_t type = 0;              // sentence type 1..13

    uint8_t getType() const { return type; }
    // "GGA" .. "ZDA", "---" for an unknown type.
    const char* getName() const;
    void fields(CCF::RecordArchiveC& archive);
};

class NmeaOutConfigItemC : public CCF::InterfConfigItemC {
public:
    static constexpr unsigned MESSAGE_COUNT = 12;
    static constexpr uint8_t TYPE_ZDA = 13;

    NmeaOutConfigItemC() { setOwnDefaults(); }
    void setDefault() override
    {
        InterfConfigItemC::setDefault();
        setOwnDefaults();
    }
    void fields(CCF::RecordArchiveC& archive);

    char m_acTalker[3] = {};
    std::array<NmeaMessageCfgT, MESSAGE_COUNT> m_aMessageCfg;

private:
    void setOwnDefaults();
};

class NmeaOutConfigC : public CorvoConfigC<USR::CorvoUserConfigSetC, NmeaOutConfigC> {
public:
    static constexpr unsigned short ID = 2126;
    static constexpr unsigned short MIN_ROOM = 600;
    static constexpr unsigned char MAX_ENTRIES = 2;
    static constexpr unsigned long PORT_USER = 0x8;

    NmeaOutConfigC();

    unsigned short getId() override { return ID; }
    void setDefault() override { m_vecItems.clear(); }
    static const REC::ItemFormatT RECORD_FORMAT;
    void fields(CCF::RecordArchiveC& archive);
    unsigned long IsPortUsed(unsigned char port) override;

    std::vector<NmeaOutConfigItemC> m_vecItems;

protected:
    [[nodiscard]] long checkDataConsistency(USR::CorvoUserConfigSetC* set) override;
    // Nothing to apply: the NMEA output reads the item when it sends.
    [[nodiscard]] long activateInSystem(USR::CorvoUserConfigSetC* set) override;
};

extern template class CorvoConfigC<USR::CorvoUserConfigSetC, NmeaOutConfigC>;

} // namespace QCF
