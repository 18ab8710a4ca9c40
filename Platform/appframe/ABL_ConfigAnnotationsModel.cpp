/*
 * Reads one extra switch, then runs the base class's load.
 */
#include "appframe/ABL_ConfigAnnotationsModel.h"

#include "appframe/ABL_ConfigSetRecord.h"

namespace ABL {

bool ConfigAnnotationsModelC::LoadConfigData()
{
    CPI::ConfigSetArchiveC seismic = ConfigSetRecord(0, SEISMIC_RECORD_KEY, GetConfigSetProxy());
    // Cleared first, so that a reload without the record drops the earlier value.
    m_seismic = false;
    if (LoadRecordOfVersion(seismic, 1)) {
        seismic >> m_seismic;
    }
    return ConfigASCIIInputModelC::LoadConfigData();
}

} // namespace ABL
