/*
 * Keeps a zero-based choice below PORT_COUNT, which GetPortEntry turns into the item's one-based
 * number.
 */
#include "appframe/ABL_ConfigIPPortModel.h"

namespace ABL {

bool ConfigIPPortModelC::SetNETPort(unsigned index)
{
    if (index >= CCF::NetConfigC::PORT_COUNT) {
        return false;
    }
    m_port = index;
    return true;
}

} // namespace ABL
