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

} // namespace ABL
