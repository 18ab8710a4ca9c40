#pragma once
// Stored settings of a hidden-point device: the serial record followed by
// the kind of range finder, which selects the device's protocol.
#include "Ccf/Ccf_Itf/CCF_ITF_DeviceData.h"

namespace QCF::ITF {

class HiddenPointDevDataC : public CCF::ITF::RS232DevDataC {
public:
    unsigned short getType() const { return m_kind; }
    void setType(unsigned short kind) { m_kind = kind; }

protected:
    [[nodiscard]] long fields(CCF::RecordArchiveC& archive) override;

private:
    unsigned short m_kind = 0;
};

} // namespace QCF::ITF
