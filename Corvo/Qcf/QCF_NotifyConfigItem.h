#pragma once
// A port that is told of each pulse, event or new sensor reading.
#include "Ccf/CCF_InterfConfigItem.h"

#include <vector>

namespace QCF {

class NotifyConfigItemC : public CCF::InterfConfigItemC {
public:
    void setDefault() override
    {
        InterfConfigItemC::setDefault();
        m_uiMode = 0;
    }

    // 0 tells nothing.
    unsigned char getMode() const { return m_uiMode; }
    void setMode(unsigned char mode) { m_uiMode = mode; }

    // The port's record, then the mode.
    void fields(CCF::RecordArchiveC& archive);

private:
    unsigned char m_uiMode = 0;
};

namespace REC {

// The port-user bits of the set over the active notifications.
template <class SetT>
unsigned long portsUsedBy(SetT* set, const std::vector<NotifyConfigItemC>& notifications)
{
    unsigned long used = 0;
    for (const NotifyConfigItemC& notification : notifications) {
        if (notification.isActive()) {
            used |= set->IsPortUsed(notification.getPort());
        }
    }
    return used;
}

// True when an active notification is on that port.
bool notifies(const std::vector<NotifyConfigItemC>& notifications, unsigned char port);

} // namespace REC

// Users of a port that notifications, NMEA output and the ASCII input may
// share it with: a port-user bit inside this mask beside a notification
// makes the set inconsistent.
constexpr unsigned long NOTIFICATION_EXCLUSIVE_USERS = 0x00FFFFF7;

} // namespace QCF
