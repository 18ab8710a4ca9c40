/*
 * Stores the chainage-and-offset values of a hidden point under named keys, with InitDefaults
 * writing through the setters that the macro lines supply.
 */
#include "Api/ODM_DbHPntCngeOffsetResultAccessor.h"

#include "Api/ODM_DbAccessorAttributes.h"

namespace ODM {

// Writes only this method's six keys; resetting the height part as well takes a separate,
// qualified call to the base InitDefaults.
void DbHPntCngeOffsetResultAccessorC::InitDefaults()
{
    SetAuxPoint1(DbTechnicalPointRefC());
    SetAuxPoint2(DbTechnicalPointRefC());
    SetChainage(0.0);
    SetOffset(0.0);
    SetLocation(PosLineSideKindT{});
    SetChainageFrom(ChngFromKindT{});
}

ODM_ACCESSOR_POINT(DbHPntCngeOffsetResultAccessorC, AuxPoint1, c_szKEY_AUX_POINT1)
ODM_ACCESSOR_POINT(DbHPntCngeOffsetResultAccessorC, AuxPoint2, c_szKEY_AUX_POINT2)
ODM_ACCESSOR_LENGTH(DbHPntCngeOffsetResultAccessorC, Chainage, c_szKEY_CHAINAGE)
ODM_ACCESSOR_LENGTH(DbHPntCngeOffsetResultAccessorC, Offset, c_szKEY_OFFSET)
ODM_ACCESSOR_KIND(DbHPntCngeOffsetResultAccessorC, Location, c_szKEY_LOCATION, PosLineSideKindT)
ODM_ACCESSOR_KIND(DbHPntCngeOffsetResultAccessorC, ChainageFrom, c_szKEY_CHAINAGE_FROM, ChngFromKindT)

}  // namespace ODM
