#pragma once
// Carries the configurator's announcements to the framework's configuration
// subject (ABL_FrameworkSubjects.h has the events). Attached for as long as
// it exists.
#include "Bss/Bss_Tsk/BSS_TSK_Observer.h"

namespace CCF {
class CommonConfiguratorC;
}

namespace ABL {

class ConfigRelayC {
public:
    explicit ConfigRelayC(CCF::CommonConfiguratorC& configurator);

private:
    class ItemObserverC : public BSS::TSK::ObserverC {
    public:
        void update(unsigned short item, unsigned long param) override;
    };
    class ArchiveObserverC : public BSS::TSK::ObserverC {
    public:
        void update(unsigned short key, unsigned long application) override;
    };

    ItemObserverC m_items;
    ArchiveObserverC m_archives;
};

} // namespace ABL
