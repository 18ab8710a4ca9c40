/*
 * Two observers, attached on construction, pass each delivery on at once and replace the parameter
 * they received with one of their own.
 */
#include "appframe/ABL_ConfigRelay.h"

#include "Ccf/CCF_CommonConfigurator.h"
#include "appframe/ABL_FrameworkSubjects.h"
#include "obs/OBS_Subject.h"

namespace ABL {

ConfigRelayC::ConfigRelayC(CCF::CommonConfiguratorC& configurator)
{
    m_items.attach(configurator.getNewConfigSubject());
    m_archives.attach(configurator.getConfigSetArchiveSubject());
}

void ConfigRelayC::ItemObserverC::update(unsigned short item, unsigned long)
{
    // The item number travels as both event and parameter; an archive key goes out with parameter
    // 0.
    GetConfigSubject()->Notify(item, item);
}

void ConfigRelayC::ArchiveObserverC::update(unsigned short key, unsigned long)
{
    GetConfigSubject()->Notify(key, 0);
}

} // namespace ABL
