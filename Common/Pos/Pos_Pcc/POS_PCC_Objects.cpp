/*
 * Provides the one shared CalcObjectsT instance, constructed on first call.
 */
#include "Pos/Pos_Pcc/POS_PCC_Objects.h"

namespace POS::PCC {

CalcObjectsT& calcObjects()
{
    static CalcObjectsT objects;
    return objects;
}

} // namespace POS::PCC
