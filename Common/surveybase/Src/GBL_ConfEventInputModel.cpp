#include "GBL_ConfEventInputModel.h"

#include "Cpi/CPI_ResultCodes.h"

namespace GBL {

namespace {

constexpr uint8_t LOG_TIME_POSITION_VELOCITY_CQ = 1;

} // namespace

ConfEventInputModelC::ConfEventInputModelC()
{
    for (QCF::EventChannelCfgT& record : m_records) {
        record.channel = 0;
        record.eventMode = LOG_TIME_POSITION_VELOCITY_CQ;
        record.factoryBias = false;
    }
}

bool ConfEventInputModelC::LoadConfigData()
{
    QCF::EventInOutConfigC item;
    const bool read = item.get(GetConfigSetProxy()) == CPI::RC_OK;
    if (read) {
        m_records = item.m_aChannels;
    }
    for (QCF::EventChannelCfgT& record : m_records) {
        if (record.notifications.empty()) {
            QCF::NotifyConfigItemC entry;
            entry.setDefault();
            record.notifications.push_back(entry);
        }
    }
    return read;
}

bool ConfEventInputModelC::GetEnabledPorts(bool& port1, bool& port2) const
{
    port1 = m_records[0].eventMode != 0;
    port2 = m_records[1].eventMode != 0;
    return port1 || port2;
}

} // namespace GBL
