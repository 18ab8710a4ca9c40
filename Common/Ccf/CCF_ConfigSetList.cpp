/*
 * Sorts the entries in place; entries that compare equal keep the order in which they were
 * appended.
 */
#include "Ccf/CCF_ConfigSetList.h"

#include "Cpi/CPI_ResultCodes.h"

#include <algorithm>

namespace CCF {

long ConfigSetListC::sort()
{
    std::stable_sort(m_entries.begin(), m_entries.end(),
                     [](const InfoConfigC& a, const InfoConfigC& b) { return a < b; });
    return CPI::RC_OK;
}

} // namespace CCF
