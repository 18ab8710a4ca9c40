#include "Ccf/CCF_InterfConfigItem.h"

namespace CCF {

void InterfConfigItemC::setDefault()
{
    *this = InterfConfigItemC();
}

} // namespace CCF
