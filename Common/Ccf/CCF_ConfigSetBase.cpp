/*
 * Gives sets that do not override get or activate a failing answer.
 */
#include "Ccf/CCF_ConfigSetBase.h"

#include "Cpi/CPI_ResultCodes.h"

namespace CCF {

long ConfigSetBaseC::get()
{
    return CPI::RC_NOTOK;
}

long ConfigSetBaseC::activate()
{
    return CPI::RC_NOTOK;
}

} // namespace CCF
