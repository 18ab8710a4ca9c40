#include "SDI_NexoMdbInterface.h"

namespace SDI {

// Lives in this shared library only, so every library of the process that
// reaches it sees the same table.
NexoMdbInterface NexoMdbInterface::m_NexoMdbInterface;

NexoMdbInterface* NexoMdbInterface::getNexoMdbInterface()
{
    return &m_NexoMdbInterface;
}

} // namespace SDI
