#include "appframe/ABL_ConfigSetRecord.h"

namespace ABL {

CPI::ConfigSetArchiveC ConfigSetRecord(unsigned long application, unsigned long key, CCF::ConfigSetProxyPtrT proxy)
{
    CPI::ConfigSetArchiveC archive(application, key);
    if (proxy) {
        archive.SetConfigSetProxy(proxy);
    }
    return archive;
}

bool LoadRecordOfVersion(CPI::ConfigSetArchiveC& archive, unsigned long version)
{
    unsigned long stored = 0;
    return archive.Load() && archive.GetVersionNumber(&stored) && stored == version;
}

} // namespace ABL
