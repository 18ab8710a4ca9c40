#include "appframe/ABL_ConfigPanelFlow.h"

#include "appframe/ABL_ConfigSetRecord.h"

namespace ABL {

bool ConfigSetModelC::LoadShortWizardFlag()
{
    CPI::ConfigSetArchiveC record = ConfigSetRecord(FLAG_APPLICATION, FLAG_KEY, GetConfigSetProxy());
    m_shortWizard = false;
    if (record.Load()) {
        record >> m_shortWizard;
    }
    return m_shortWizard;
}

bool ConfigSetModelC::StoreShortWizardFlag()
{
    CPI::ConfigSetArchiveC record = ConfigSetRecord(FLAG_APPLICATION, FLAG_KEY, GetConfigSetProxy());
    if (!record.SetVersionNumber(FLAG_VERSION)) {
        return false;
    }
    record << m_shortWizard;
    return record.Store();
}

} // namespace ABL
