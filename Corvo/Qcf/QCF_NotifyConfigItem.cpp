/*
 * Stores a notification as its port record followed by the mode, and answers whether a list has an
 * active notification on a given port, whatever its mode.
 */
#include "Qcf/QCF_NotifyConfigItem.h"

#include "Ccf/CCF_RecordArchive.h"

namespace QCF {

void NotifyConfigItemC::fields(CCF::RecordArchiveC& archive)
{
    InterfConfigItemC::fields(archive);
    archive.field(m_uiMode);
}

namespace REC {

bool notifies(const std::vector<NotifyConfigItemC>& notifications, unsigned char port)
{
    for (const NotifyConfigItemC& notification : notifications) {
        if (notification.isActive() && notification.getPort() == port) {
            return true;
        }
    }
    return false;
}

} // namespace REC

} // namespace QCF
