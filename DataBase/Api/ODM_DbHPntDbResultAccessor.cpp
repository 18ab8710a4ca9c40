/*
 * Holds the height values that the hidden-point accessors share, each under its own key in the
 * result block. InitDefaults resets them through the setters supplied by the macro lines below it,
 * so a default and a later value land in the same place.
 */
#include "Api/ODM_DbHPntDbResultAccessor.h"

#include "Api/ODM_DbAccessorAttributes.h"

namespace ODM {

// An accessor that does not override this, such as the one for two distances, answers the same
// text, so the name alone does not tell the methods apart.
const char* DbHPntDbResultAccessorC::GetAccessorName() const
{
    return c_szACCESSOR_NAME;
}

// Virtual, and the method accessors replace it without calling it: InitDefaults on one of them
// leaves these keys alone.
void DbHPntDbResultAccessorC::InitDefaults()
{
    SetHgtPoint1(DbTechnicalPointRefC());
    SetHgtPoint2(DbTechnicalPointRefC());
    // The kind enums declare no enumerators, so empty braces are used to give 0.
    SetHeightKind(HeightKindT{});
    SetVertDistKind1(DistKindT{});
    SetDiffHeight1(0.0);
    SetVertSlopeDist1(0.0);
    SetVertElevAngle1(0.0);
    SetVertDistKind2(DistKindT{});
    SetDiffHeight2(0.0);
    SetVertSlopeDist2(0.0);
    SetVertElevAngle2(0.0);
    SetHeightOffsetKind(HeightOffsetKindT{});
    SetInstHeight1(0.0);
    SetTrgtHeight1(0.0);
    SetInstHeight2(0.0);
    SetTrgtHeight2(0.0);
}

ODM_ACCESSOR_POINT(DbHPntDbResultAccessorC, HgtPoint1, c_szKEY_HGT_POINT1)
ODM_ACCESSOR_POINT(DbHPntDbResultAccessorC, HgtPoint2, c_szKEY_HGT_POINT2)
ODM_ACCESSOR_KIND(DbHPntDbResultAccessorC, HeightKind, c_szKEY_HGT_KIND, HeightKindT)
ODM_ACCESSOR_KIND(DbHPntDbResultAccessorC, VertDistKind1, c_szKEY_VERT_DIST_KIND1, DistKindT)
ODM_ACCESSOR_LENGTH(DbHPntDbResultAccessorC, DiffHeight1, c_szKEY_DIFF_HEIGHT1)
ODM_ACCESSOR_LENGTH(DbHPntDbResultAccessorC, VertSlopeDist1, c_szKEY_VERT_SLOPE_DIST1)
ODM_ACCESSOR_ANGLE(DbHPntDbResultAccessorC, VertElevAngle1, c_szKEY_VERT_ELEV_ANGLE1)
ODM_ACCESSOR_KIND(DbHPntDbResultAccessorC, VertDistKind2, c_szKEY_VERT_DIST_KIND2, DistKindT)
ODM_ACCESSOR_LENGTH(DbHPntDbResultAccessorC, DiffHeight2, c_szKEY_DIFF_HEIGHT2)
ODM_ACCESSOR_LENGTH(DbHPntDbResultAccessorC, VertSlopeDist2, c_szKEY_VERT_SLOPE_DIST2)
ODM_ACCESSOR_ANGLE(DbHPntDbResultAccessorC, VertElevAngle2, c_szKEY_VERT_ELEV_ANGLE2)
ODM_ACCESSOR_KIND(DbHPntDbResultAccessorC, HeightOffsetKind, c_szKEY_HGT_OFST_KIND, HeightOffsetKindT)
ODM_ACCESSOR_LENGTH(DbHPntDbResultAccessorC, InstHeight1, c_szKEY_INST_HGT1)
ODM_ACCESSOR_LENGTH(DbHPntDbResultAccessorC, TrgtHeight1, c_szKEY_TRGT_HGT1)
ODM_ACCESSOR_LENGTH(DbHPntDbResultAccessorC, InstHeight2, c_szKEY_INST_HGT2)
ODM_ACCESSOR_LENGTH(DbHPntDbResultAccessorC, TrgtHeight2, c_szKEY_TRGT_HGT2)

}  // namespace ODM
