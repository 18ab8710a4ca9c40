/*
 * Ties the bearing-and-distance values of a hidden point to named keys in its result block. Each
 * macro line supplies the Get/Set pair for one key, and InitDefaults writes through those same
 * setters. The backward-bearing accessor inherits all of it, so a changed key affects both.
 */
#include "Api/ODM_DbHPntBrngDistResultAccessor.h"

#include "Api/ODM_DbAccessorAttributes.h"

namespace ODM {

// The base version is not called, so the height keys stay untouched.
void DbHPntBrngDistResultAccessorC::InitDefaults()
{
    SetAuxPoint(DbTechnicalPointRefC());
    SetBearing(0.0);
    SetHorizDist(0.0);
    SetBearingKind(BearingKindT{});
    SetBrngPoint(DbTechnicalPointRefC());
    SetHorizDistKind(DistKindT{});
    SetSlopeDist(0.0);
    SetElevAngle(0.0);
}

ODM_ACCESSOR_POINT(DbHPntBrngDistResultAccessorC, AuxPoint, c_szKEY_AUX_POINT)
ODM_ACCESSOR_ANGLE(DbHPntBrngDistResultAccessorC, Bearing, c_szKEY_BEARING)
ODM_ACCESSOR_LENGTH(DbHPntBrngDistResultAccessorC, HorizDist, c_szKEY_HORIZ_DIST)
ODM_ACCESSOR_KIND(DbHPntBrngDistResultAccessorC, BearingKind, c_szKEY_BRG_KIND, BearingKindT)
ODM_ACCESSOR_POINT(DbHPntBrngDistResultAccessorC, BrngPoint, c_szKEY_BRG_POINT)
ODM_ACCESSOR_KIND(DbHPntBrngDistResultAccessorC, HorizDistKind, c_szKEY_DIST_KIND, DistKindT)
ODM_ACCESSOR_LENGTH(DbHPntBrngDistResultAccessorC, SlopeDist, c_szKEY_SLOPE_DIST)
ODM_ACCESSOR_ANGLE(DbHPntBrngDistResultAccessorC, ElevAngle, c_szKEY_ELEV_ANGLE)

}  // namespace ODM
