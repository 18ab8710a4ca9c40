/*
 * Declares a receiver item that is nothing more than a list of port entries. The base class
 * template reaches it through the protected overrides, one to check the list against the whole set
 * and one to apply it, while fields() and RECORD_FORMAT describe its record.
 */
#pragma once
// Receiver item 2125: a hidden-point measuring device on a serial port.
#include "Ccf/CCF_InterfConfigItem.h"
#include "Qcf/QCF_CorvoConfig.h"

#include <vector>

namespace QCF {
namespace USR {
class CorvoUserConfigSetC;
}

// Adds no field of its own, so an entry's state is just that of the base.
class HiddenPntConfigItemC : public CCF::InterfConfigItemC {};

class HiddenPntConfigC : public CorvoConfigC<USR::CorvoUserConfigSetC, HiddenPntConfigC> {
public:
    static constexpr unsigned short ID = 2125;
    static constexpr unsigned short RECORD_SIZE = 6;
    static constexpr unsigned short MIN_ROOM = 8;
    static constexpr unsigned long PORT_USER = 0x1;

    HiddenPntConfigC();

    unsigned short getId() override { return ID; }
    void setDefault() override { m_vecItems.clear(); }
    static const REC::ItemFormatT RECORD_FORMAT;
    void fields(CCF::RecordArchiveC& archive);
    unsigned long IsPortUsed(unsigned char port) override;

    std::vector<HiddenPntConfigItemC> m_vecItems;

protected:
    [[nodiscard]] long checkDataConsistency(USR::CorvoUserConfigSetC* set) override;
    // One hidden-point interface on the port of each active device.
    [[nodiscard]] long activateInSystem(USR::CorvoUserConfigSetC* set) override;
};

extern template class CorvoConfigC<USR::CorvoUserConfigSetC, HiddenPntConfigC>;

} // namespace QCF
