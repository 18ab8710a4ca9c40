/*
 * Gives the implementation set its API handle, here where DbControlPointPairSetC is complete.
 */
#include "Api/ODM_DbControlPointPairSet.h"

API::BaseC* ODM::ControlPointPairSetC::GetApiBase() const
{
    return lazyApiBase<ODM::DbControlPointPairSetC>();
}
