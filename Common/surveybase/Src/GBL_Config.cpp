#include "GBL_Config.h"

#include "GBL_Assert.h"
#include "appframe/ABL_ConfigSetRecord.h"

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
    CPI::ConfigSetArchiveC archive = ABL::ConfigSetRecord(ARCHIVE_APPLICATION, ARCHIVE_ID, proxy);
    if (!ABL::LoadRecordOfVersion(archive, ARCHIVE_VERSION)) {
        Init();
        return true;
    }
    unsigned long control = CQ_Off;
    double maximum = DEFAULT_CQ_MAXIMUM;
    archive >> control >> maximum;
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
