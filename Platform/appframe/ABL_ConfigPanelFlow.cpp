#include "appframe/ABL_ConfigPanelFlow.h"

#include "appframe/ABL_ConfigSetRecord.h"
#include "appframe/ABL_LogTexts.h"
#include "appframe/ABL_MessageLog.h"

#include <cstdio>

namespace ABL {

bool ConfigSetModelC::LoadShortWizardFlag()
{
    CPI::ConfigSetArchiveC record = ConfigSetRecord(FLAG_APPLICATION, FLAG_KEY, GetConfigSetProxy());
    bool shortWizard = false;
    unsigned long version = 0;
    if (LoadArchive(record, "Configuration set record")) {
        if (record.GetVersionNumber(&version) && version == FLAG_VERSION) {
            record >> shortWizard;
        } else {
            // A record this framework did not write: its first value may
            // mean anything, so the set gets every page.
            char line[96];
            (void)std::snprintf(line, sizeof line, szLogWizardFlagVersion, version); // fits: a short format
            LogMessage(line);
        }
    }
    SetShortWizard(shortWizard);
    return shortWizard;
}

bool ConfigSetModelC::SetSelectedInfoConfig(const StringC& name)
{
    const CCF::ConfigSetProxyPtrT proxy = ConfigSetProxyByName(name.View());
    if (!proxy) {
        return false;
    }
    SetConfigSetProxy(proxy);
    m_selected = name;
    return true;
}

bool ConfigSetModelC::SetSelectedInfoConfigActive() const
{
    return !m_selected.IsEmpty() && ActivateConfigSetByName(m_selected.View());
}

bool ConfigSetModelC::LoadConfigData()
{
    (void)LoadShortWizardFlag(); // the flag read is the model's now
    return true;
}

bool ConfigSetModelC::StoreShortWizardFlag()
{
    CPI::ConfigSetArchiveC record = ConfigSetRecord(FLAG_APPLICATION, FLAG_KEY, GetConfigSetProxy());
    if (!record.SetVersionNumber(FLAG_VERSION)) {
        return false;
    }
    record << IsShortWizard();
    return record.Store();
}

} // namespace ABL
