/*
 * Keeps the two bearings of a hidden point, with their kinds and points, under named keys of the
 * result block. InitDefaults and callers go through the same macro-supplied setters.
 */
#include "Api/ODM_DbHPntDblBrngResultAccessor.h"

#include "Api/ODM_DbAccessorAttributes.h"

namespace ODM {

// Leaves the height keys as they were, since the base version is not called.
void DbHPntDblBrngResultAccessorC::InitDefaults()
{
    // The accessors for two distances and for chainage and offset use the same two auxiliary point
    // keys.
    SetAuxPoint1(DbTechnicalPointRefC());
    SetAuxPoint2(DbTechnicalPointRefC());
    SetBearingKind1(BearingKindT{});
    SetBrngPoint1(DbTechnicalPointRefC());
    SetBearing1(0.0);
    SetBearingKind2(BearingKindT{});
    SetBrngPoint2(DbTechnicalPointRefC());
    SetBearing2(0.0);
}

ODM_ACCESSOR_POINT(DbHPntDblBrngResultAccessorC, AuxPoint1, c_szKEY_AUX_POINT1)
ODM_ACCESSOR_POINT(DbHPntDblBrngResultAccessorC, AuxPoint2, c_szKEY_AUX_POINT2)
ODM_ACCESSOR_KIND(DbHPntDblBrngResultAccessorC, BearingKind1, c_szKEY_BRG_KIND1, BearingKindT)
ODM_ACCESSOR_POINT(DbHPntDblBrngResultAccessorC, BrngPoint1, c_szKEY_BRG_POINT1)
ODM_ACCESSOR_ANGLE(DbHPntDblBrngResultAccessorC, Bearing1, c_szKEY_BEARING1)
ODM_ACCESSOR_KIND(DbHPntDblBrngResultAccessorC, BearingKind2, c_szKEY_BRG_KIND2, BearingKindT)
ODM_ACCESSOR_POINT(DbHPntDblBrngResultAccessorC, BrngPoint2, c_szKEY_BRG_POINT2)
ODM_ACCESSOR_ANGLE(DbHPntDblBrngResultAccessorC, Bearing2, c_szKEY_BEARING2)

}  // namespace ODM
