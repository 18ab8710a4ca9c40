#pragma once
// The event inputs of a configuration set: one record per event input
// (port 1 and 2) as the receiver's event item holds them.
#include "Qcf/QCF_EventInOutConfig.h"
#include "appframe/ABL_ConfigModel.h"

#include <array>

namespace GBL {

class ConfEventInputModelC : public ABL::ConfigModelC {
public:
    // Two records that log time, position, velocity and CQ, with a
    // user-defined bias and all else zero, until loaded.
    ConfEventInputModelC();

    // Reads both records of the model's set. Each record then has at least
    // one notification entry (a default, inactive one when it had none).
    // False when the set could not be read; the records are then padded
    // only.
    [[nodiscard]] bool LoadConfigData() override;

    // An event input is enabled while it logs something; true when either
    // is.
    bool GetEnabledPorts(bool& port1, bool& port2) const;

private:
    std::array<QCF::EventChannelCfgT, 2> m_records;
};

} // namespace GBL
