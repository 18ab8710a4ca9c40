#pragma once
// User set item 2014: the job export service on a serial port. One entry is
// allowed; the record holds one.
#include "Ccf/CCF_CommonConfig.h"
#include "Ccf/CCF_ExportJobConfigItem.h"

#include <vector>

namespace CCF {

class RecordArchiveC;

namespace USR {
class CommonUserConfigSetC;
}

class ExportJobConfigC : public CommonConfigC<USR::CommonUserConfigSetC, ExportJobConfigC> {
public:
    static constexpr unsigned short ID = 2014;
    static constexpr unsigned long PORT_USE_BIT = 0x80;
    static constexpr unsigned char INTERFACE_KIND = 1;
    static constexpr unsigned short SERIAL_SIZE = 6;
    static constexpr unsigned short WRITE_ROOM = 8;
    static constexpr unsigned MAX_ITEMS = 1;

    ExportJobConfigC();

    unsigned short getId() override { return ID; }
    void setDefault() override { m_items.clear(); }
    // An item with more entries than the record holds is refused (RC_IVPARAM).
    [[nodiscard]] long serialize2Buffer(unsigned short& length, unsigned char* buffer) override;
    [[nodiscard]] long deserializeFromBuffer(unsigned short length, const unsigned char* buffer) override;
    void fields(RecordArchiveC& archive);
    unsigned long IsPortUsed(unsigned char port) override;

    std::vector<ExportJobConfigItemC>& getItems() { return m_items; }
    const std::vector<ExportJobConfigItemC>& getItems() const { return m_items; }

protected:
    [[nodiscard]] long checkDataConsistency(USR::CommonUserConfigSetC* set) override;
    [[nodiscard]] long activateInSystem(USR::CommonUserConfigSetC* set) override;

private:
    std::vector<ExportJobConfigItemC> m_items;
};

extern template class CommonConfigC<USR::CommonUserConfigSetC, ExportJobConfigC>;

} // namespace CCF
