/*
 * Keeps a check mode and its limit in a versioned record of a configuration set. Load and Store
 * mirror each other: both must use the same version and the same order, mode first and limit
 * second. Load resets to the defaults and takes over the stored values only once both have passed.
 */
#include "GBL_Config.h"

#include "GBL_Assert.h"
#include "appframe/ABL_ConfigSetRecord.h"

#include <cmath>
#include <limits>

namespace GBL {

ConfigC* ConfigC::m_poConfig = nullptr;

ConfigC::ConfigC()
{
    CCF::ConfigSetProxyPtrT poProxy; // the active set
    (void)Expect(Load(poProxy), __FILE__, __LINE__, "true == Load( poProxy )");
}

ConfigC* ConfigC::Instance()
{
    if (m_poConfig == nullptr) {
        m_poConfig = new ConfigC;
    }
    return m_poConfig;
}

void ConfigC::Cleanup()
{
    delete m_poConfig;
    m_poConfig = nullptr;
}

void ConfigC::GetActiveSetCQ(CQControlT& control, double& maximum)
{
    // The constructor of this temporary loads the active set, so the shared instance keeps its
    // values.
    const ConfigC active;
    control = active.m_cqControl;
    maximum = active.m_cqMaximum;
}

void ConfigC::Init()
{
    m_cqControl = CQ_Off;
    m_cqMaximum = DEFAULT_CQ_MAXIMUM;
}

bool ConfigC::Load(CCF::ConfigSetProxyPtrT& proxy)
{
    Init();
    CPI::ConfigSetArchiveC archive = ABL::ConfigSetRecord(ARCHIVE_APPLICATION, ARCHIVE_ID, proxy);
    if (!ABL::LoadRecordOfVersion(archive, ARCHIVE_VERSION)) {
        // A set that keeps no record yet has the defaults by right.
        const CPI::ArchiveC::LoadResultT result = archive.GetLoadResult();
        return result == CPI::ArchiveC::LOAD_NO_FILE || result == CPI::ArchiveC::LOAD_NO_RECORD;
    }
    // A value of another type leaves its target as it is.
    unsigned long control = CPI::ArchiveC::UNUSABLE;
    // NaN fails the finite check below, so a limit the archive leaves unset is refused.
    double maximum = std::numeric_limits<double>::quiet_NaN();
    archive >> control >> maximum;
    // Modes 0 to 3 pass, 4 is refused. Returning here leaves both members at their defaults.
    if (control > CQ_PositionAndHeight || !std::isfinite(maximum)) {
        return false;
    }
    m_cqControl = static_cast<CQControlT>(control);
    m_cqMaximum = maximum;
    return true;
}

bool ConfigC::Store(CCF::ConfigSetProxyPtrT& proxy)
{
    CPI::ConfigSetArchiveC archive = ABL::ConfigSetRecord(ARCHIVE_APPLICATION, ARCHIVE_ID, proxy);
    if (!archive.SetVersionNumber(ARCHIVE_VERSION)) {
        return false;
    }
    archive << static_cast<unsigned long>(m_cqControl) << m_cqMaximum;
    return archive.Store();
}

} // namespace GBL
