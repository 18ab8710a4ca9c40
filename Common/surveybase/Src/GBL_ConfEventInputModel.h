#pragma once
// The event inputs of a configuration set: one record per event input
// (port 1 and 2) as the receiver's event item holds them, and the input
// whose page was shown when the page's lines were last read.
#include "Qcf/QCF_EventInOutConfig.h"
#include "appframe/ABL_ConfigModel.h"

#include <array>
#include <cstdint>

namespace GBL {

class ConfEventInputModelC : public ABL::ConfigModelC {
public:
    static constexpr unsigned INPUTS = 2;
    // The notification port of an input that tells no port.
    static constexpr uint16_t NO_PORT = 0xFFFF;

    // Two records that log time, position, velocity and CQ, with a
    // user-defined bias and all else zero, until loaded.
    ConfEventInputModelC();

    // Reads both records of the model's set. Each record then has at least
    // one notification entry (a default, inactive one when it had none).
    // False when the set could not be read; the records are then padded
    // only.
    [[nodiscard]] bool LoadConfigData() override;
    // Both records into the model's set when its check accepts them; false
    // when refused.
    [[nodiscard]] bool StoreConfigData() override;

    // An event input is enabled while it logs something; true when either
    // is.
    bool GetEnabledPorts(bool& port1, bool& port2) const;

    // The port of input 1's or 2's first notification while that entry is
    // active, else NO_PORT.
    uint16_t GetNotificationPort1() const { return notificationPort(0); }
    uint16_t GetNotificationPort2() const { return notificationPort(1); }
    // The first notification port of the input of the active index.
    uint16_t GetActiveNotificationPort() const;
    void SetActiveNotificationPort(unsigned char port);
    uint16_t GetActivePortIndex() const { return m_usActivePort; }
    void SetActivePortIndex(uint16_t index) { m_usActivePort = index < INPUTS ? index : 0; }

    // The record of input `index` (0 or 1).
    QCF::EventChannelCfgT& Record(unsigned index) { return m_records[index]; }
    const QCF::EventChannelCfgT& Record(unsigned index) const { return m_records[index]; }
    // The first notification entry of input `index`, made when missing.
    QCF::NotifyConfigItemC& FirstNotification(unsigned index);

private:
    uint16_t notificationPort(unsigned index) const;

    std::array<QCF::EventChannelCfgT, INPUTS> m_records;
    uint16_t m_usActivePort = 0;
};

} // namespace GBL
