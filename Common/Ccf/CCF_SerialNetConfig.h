#pragma once
// User set item 2015: the PPP link over a serial device. One entry is
// meaningful; the record holds one.
#include "Ccf/CCF_CommonConfig.h"
#include "Ccf/CCF_PPPConfigItem.h"

#include <vector>

namespace CCF {

class RecordArchiveC;

namespace USR {
class CommonUserConfigSetC;
}

class SerialNetConfigC : public CommonConfigC<USR::CommonUserConfigSetC, SerialNetConfigC> {
public:
    static constexpr unsigned short ID = 2015;
    static constexpr unsigned long PORT_USE_BIT = 0x800;
    static constexpr unsigned short SERIAL_SIZE = 120;
    static constexpr unsigned short WRITE_ROOM = 168;
    static constexpr unsigned MAX_ENTRIES = 1;

    SerialNetConfigC();

    unsigned short getId() override { return ID; }
    void setDefault() override { m_entries.clear(); }
    // An item with more entries than the record holds is refused (RC_IVPARAM).
    [[nodiscard]] long serialize2Buffer(unsigned short& length, unsigned char* buffer) override;
    [[nodiscard]] long deserializeFromBuffer(unsigned short length, const unsigned char* buffer) override;
    void fields(RecordArchiveC& archive);
    unsigned long IsPortUsed(unsigned char port) override;

    std::vector<PPPConfigItemC>& getEntries() { return m_entries; }
    const std::vector<PPPConfigItemC>& getEntries() const { return m_entries; }

protected:
    [[nodiscard]] long checkDataConsistency(USR::CommonUserConfigSetC* set) override;
    [[nodiscard]] long activateInSystem(USR::CommonUserConfigSetC* set) override;

private:
    std::vector<PPPConfigItemC> m_entries;
};

extern template class CommonConfigC<USR::CommonUserConfigSetC, SerialNetConfigC>;

} // namespace CCF
