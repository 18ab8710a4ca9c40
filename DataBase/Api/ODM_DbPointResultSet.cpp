/*
 * Gives a stored point result set its API handle on request.
 */
#include "Api/ODM_DbPointResultSet.h"

API::BaseC* ODM::PointResultSetC::GetApiBase() const
{
    return lazyApiBase<ODM::DbPointResultSetC>();
}
