#pragma once
// System set item 16: the Ethernet interface's address, subnet mask and
// gateway.
#include "Ccf/CCF_CommonConfig.h"
#include "Ccf/CCF_EthernetConfigItem.h"

namespace CCF {

class RecordArchiveC;

namespace SYS {
class CommonSystemConfigSetC;
}

class EthernetConfigC : public CommonConfigC<SYS::CommonSystemConfigSetC, EthernetConfigC> {
public:
    static constexpr unsigned short ID = 16;
    static constexpr unsigned short SERIAL_SIZE = 14;
    static constexpr unsigned short WRITE_ROOM = 40;
    // Own address and gateway of the older common record end here.
    static constexpr unsigned short COMMON_RECORD_READ = 44;

    EthernetConfigC();

    unsigned short getId() override { return ID; }
    void setDefault() override { m_oItem.setDefault(); }
    [[nodiscard]] long serialize2Buffer(unsigned short& length, unsigned char* buffer) override;
    // Reads the current form (1, 0) and the older common record (0, 7).
    [[nodiscard]] long deserializeFromBuffer(unsigned short length, const unsigned char* buffer) override;
    void fields(RecordArchiveC& archive);

    EthernetConfigItemC& getItem() { return m_oItem; }
    const EthernetConfigItemC& getItem() const { return m_oItem; }

protected:
    [[nodiscard]] long checkDataConsistency(SYS::CommonSystemConfigSetC* set) override;
    [[nodiscard]] long activateInSystem(SYS::CommonSystemConfigSetC* set) override;

private:
    EthernetConfigItemC m_oItem;
};

extern template class CommonConfigC<SYS::CommonSystemConfigSetC, EthernetConfigC>;

} // namespace CCF
