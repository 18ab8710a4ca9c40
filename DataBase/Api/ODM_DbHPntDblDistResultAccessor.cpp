/*
 * Keeps the two distance measurements of a hidden point and its side of the line under named keys
 * of the result block. The macro lines supply the Get/Set pairs, and InitDefaults resets the
 * values through them.
 */
#include "Api/ODM_DbHPntDblDistResultAccessor.h"

#include "Api/ODM_DbAccessorAttributes.h"

namespace ODM {

// Covers this method's eleven keys and not the height keys, because the base version is not
// called.
void DbHPntDblDistResultAccessorC::InitDefaults()
{
    SetAuxPoint1(DbTechnicalPointRefC());
    SetAuxPoint2(DbTechnicalPointRefC());
    SetHorizDist1(0.0);
    SetHorizDistKind1(DistKindT{});
    SetSlopeDist1(0.0);
    SetElevAngle1(0.0);
    SetHorizDist2(0.0);
    SetHorizDistKind2(DistKindT{});
    SetSlopeDist2(0.0);
    SetElevAngle2(0.0);
    // The key "_Location" is also used by the chainage-and-offset accessor, so on the same block
    // this would reset that accessor's value too.
    SetLocation(PosLineSideKindT{});
}

ODM_ACCESSOR_POINT(DbHPntDblDistResultAccessorC, AuxPoint1, c_szKEY_AUX_POINT1)
ODM_ACCESSOR_POINT(DbHPntDblDistResultAccessorC, AuxPoint2, c_szKEY_AUX_POINT2)
ODM_ACCESSOR_LENGTH(DbHPntDblDistResultAccessorC, HorizDist1, c_szKEY_HORIZ_DIST1)
ODM_ACCESSOR_KIND(DbHPntDblDistResultAccessorC, HorizDistKind1, c_szKEY_DIST_KIND1, DistKindT)
ODM_ACCESSOR_LENGTH(DbHPntDblDistResultAccessorC, SlopeDist1, c_szKEY_SLOPE_DIST1)
ODM_ACCESSOR_ANGLE(DbHPntDblDistResultAccessorC, ElevAngle1, c_szKEY_ELEV_ANGLE1)
ODM_ACCESSOR_LENGTH(DbHPntDblDistResultAccessorC, HorizDist2, c_szKEY_HORIZ_DIST2)
ODM_ACCESSOR_KIND(DbHPntDblDistResultAccessorC, HorizDistKind2, c_szKEY_DIST_KIND2, DistKindT)
ODM_ACCESSOR_LENGTH(DbHPntDblDistResultAccessorC, SlopeDist2, c_szKEY_SLOPE_DIST2)
ODM_ACCESSOR_ANGLE(DbHPntDblDistResultAccessorC, ElevAngle2, c_szKEY_ELEV_ANGLE2)
ODM_ACCESSOR_KIND(DbHPntDblDistResultAccessorC, Location, c_szKEY_LOCATION, PosLineSideKindT)

}  // namespace ODM
