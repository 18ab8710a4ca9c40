/*
 * Moves the two event input records between a configuration set and memory, where callers edit
 * them in place. LoadConfigData fills the records and gives each a first notification entry, the
 * accessors work on that entry, and StoreConfigData writes both records back together. The set has
 * to be given to the model before either call, since both work on GetConfigSetProxy().
 */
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
    for (unsigned index = 0; index < INPUTS; ++index) {
        (void)FirstNotification(index); // made where missing
    }
    return read;
}

bool ConfEventInputModelC::StoreConfigData()
{
    QCF::EventInOutConfigC item;
    item.m_aChannels = m_records;
    const CCF::ConfigSetProxyPtrT proxy = GetConfigSetProxy();
    // The check runs on the same set before the activation, so refused records never reach
    // activate().
    if (item.checkConsistency(proxy) != CPI::RC_OK) {
        return false;
    }
    return item.activate(proxy, true) == CPI::RC_OK;
}

bool ConfEventInputModelC::GetEnabledPorts(bool& port1, bool& port2) const
{
    port1 = m_records[0].eventMode != 0;
    port2 = m_records[1].eventMode != 0;
    return port1 || port2;
}

QCF::NotifyConfigItemC& ConfEventInputModelC::FirstNotification(unsigned index)
{
    std::vector<QCF::NotifyConfigItemC>& notifications = m_records[index].notifications;
    if (notifications.empty()) {
        QCF::NotifyConfigItemC entry;
        entry.setDefault();
        notifications.push_back(entry);
    }
    // The reference points into the record's vector and goes stale when a load replaces the
    // records or the vector grows.
    return notifications.front();
}

uint16_t ConfEventInputModelC::notificationPort(unsigned index) const
{
    const std::vector<QCF::NotifyConfigItemC>& notifications = m_records[index].notifications;
    // An inactive entry counts as no port here, while GetActiveNotificationPort returns its port
    // number all the same.
    return !notifications.empty() && notifications.front().isActive() ? notifications.front().getPort() : NO_PORT;
}

uint16_t ConfEventInputModelC::GetActiveNotificationPort() const
{
    const std::vector<QCF::NotifyConfigItemC>& notifications = m_records[m_usActivePort].notifications;
    return notifications.empty() ? NO_PORT : notifications.front().getPort();
}

void ConfEventInputModelC::SetActiveNotificationPort(unsigned char port)
{
    FirstNotification(m_usActivePort).setPort(port);
}

} // namespace GBL
