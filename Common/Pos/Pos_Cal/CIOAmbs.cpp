#include "Pos/Pos_Cal/CIOAmbs.h"
#include "Pos/Pos_Cal/COSShellPsi.h"

CIOAmbs::~CIOAmbs()
{
    COSShellPsi().deleteMutex(m_mutex);
    m_mutex = nullptr;
}

int32_t CIOAmbs::initAmbStore(bool createMutex)
{
    // A soft reset of the position task empties the table while other
    // tasks may read it.
    if (m_mutex) {
        COSShellPsi().lock(m_mutex);
    }
    POS::CAL::resetAmbTable(&m_table, false);
    if (m_mutex) {
        COSShellPsi().unlock(m_mutex);
    }
    return createMutex && m_mutex == nullptr ? COSShellPsi().createMutex(&m_mutex) : 0;
}

int16_t CIOAmbs::putAmbTable(const POS::CAL::FixedAmbOutputT& table)
{
    if (m_mutex) {
        COSShellPsi().lock(m_mutex);
    }
    m_table = table;
    if (m_mutex) {
        COSShellPsi().unlock(m_mutex);
    }
    return 0;
}

int16_t CIOAmbs::getAmbTable(POS::CAL::FixedAmbOutputT* destination)
{
    if (m_mutex) {
        COSShellPsi().lock(m_mutex);
    }
    *destination = m_table;
    if (m_mutex) {
        COSShellPsi().unlock(m_mutex);
    }
    return 0;
}

void CIOAmbs::putKnownPointState(int32_t state)
{
    if (m_mutex) {
        COSShellPsi().lock(m_mutex);
    }
    m_table.lKnownPointState = state;
    if (m_mutex) {
        COSShellPsi().unlock(m_mutex);
    }
}
