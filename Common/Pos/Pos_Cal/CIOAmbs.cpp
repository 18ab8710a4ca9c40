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
    // The known-point state belongs to the initialisation the ambiguity
    // solver runs, not to the table: a reset of the position component
    // keeps it, only a new store starts without one.
    const int32_t knownPoint = createMutex ? 0 : m_table.lKnownPointState;
    POS::CAL::resetAmbTable(&m_table, false);
    m_table.lKnownPointState = knownPoint;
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
