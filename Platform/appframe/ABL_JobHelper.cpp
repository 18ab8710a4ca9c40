#include "appframe/ABL_JobHelper.h"

#include "appframe/ABL_AppSystemInfo.h"

namespace ABL {

ODM::DbDatabaseC* JobHelperC::Open(long usage)
{
    AppSystemInfoC* system = AppSystemInfoC::Instance();
    switch (usage) {
    case USAGE_MEAS_JOB: m_database = system->GetMeasJobDatabase(false); break;
    case USAGE_DATA_JOB: m_database = system->GetDataJobDatabase(false); break;
    default: m_database = nullptr; break;
    }
    return m_database;
}

} // namespace ABL
