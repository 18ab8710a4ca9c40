#include "Qcf/QCF_NotifyConfigItem.h"

#include "Qcf/QCF_ItemRecord.h"

namespace QCF::REC {

void outInterface(unsigned char*& cursor, const CCF::InterfConfigItemC& item)
{
    outFlag(cursor, item.isActive());
    BSS::BIO::outUint8_t(cursor, item.getPortKind());
    BSS::BIO::outUint8_t(cursor, item.getPort());
}

void inInterface(const unsigned char*& cursor, CCF::InterfConfigItemC& item)
{
    item.setActive(inFlag(cursor));
    item.setPortKind(*cursor++);
    item.setPort(*cursor++);
}

void outNotification(unsigned char*& cursor, const NotifyConfigItemC& item)
{
    outInterface(cursor, item);
    BSS::BIO::outUint8_t(cursor, item.getMode());
}

NotifyConfigItemC inNotification(const unsigned char*& cursor)
{
    NotifyConfigItemC item;
    inInterface(cursor, item);
    item.setMode(*cursor++);
    return item;
}

bool notifies(const std::vector<NotifyConfigItemC>& notifications, unsigned char port)
{
    for (const NotifyConfigItemC& notification : notifications) {
        if (notification.isActive() && notification.getPort() == port) {
            return true;
        }
    }
    return false;
}

} // namespace QCF::REC
