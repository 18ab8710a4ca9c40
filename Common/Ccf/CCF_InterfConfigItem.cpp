/*
 * Resets a port assignment to inactive, serial and port 0, and lists its bytes in record order.
 */
#include "Ccf/CCF_InterfConfigItem.h"

#include "Ccf/CCF_RecordArchive.h"

namespace CCF {

void InterfConfigItemC::setDefault()
{
    *this = InterfConfigItemC();
}

void InterfConfigItemC::fields(RecordArchiveC& archive)
{
    archive.field(m_bActive);
    archive.field(m_uiPortKind);
    archive.field(m_uiPort);
}

} // namespace CCF
