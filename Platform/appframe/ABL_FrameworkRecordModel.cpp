/*
 * Loads and stores a model's values as one versioned archive record, leaving the content to the
 * derived model's Read and Write.
 */
#include "appframe/ABL_FrameworkRecordModel.h"

#include "appframe/ABL_ConfigSetRecord.h"

namespace ABL {

bool FrameworkRecordModelC::LoadConfigData()
{
    CPI::ConfigSetArchiveC archive = ConfigSetRecord(RECORD_APPLICATION, m_key, GetConfigSetProxy());
    if (!LoadRecordOfVersion(archive, m_version)) {
        SetDefaults();
        return false;
    }
    Read(archive);
    return true;
}

bool FrameworkRecordModelC::StoreConfigData()
{
    CPI::ConfigSetArchiveC archive = ConfigSetRecord(RECORD_APPLICATION, m_key, GetConfigSetProxy());
    // The same m_version is demanded by LoadConfigData, so raising it makes records stored earlier
    // load as defaults.
    if (!archive.SetVersionNumber(m_version)) {
        return false;
    }
    Write(archive);
    if (!archive.Store()) {
        return false;
    }
    ApplyToDisplay();
    return true;
}

} // namespace ABL
