/*
 * Gives the line and arc records typed access to a feature's key/value block. Most getters and
 * setters come from the ODM_ACCESSOR macros, one key for each property. The arc's second position
 * is written out by hand, because its reference kinds and ordinates spread over six keys.
 */
#include "STO_RefLineAccessors.h"

#include "Api/ODM_DbAccessorAttributes.h"

namespace STO {

using ODM::DbTechnicalPointRefC;
using ODM::VariantC;

// Every kind other than MK_ARCS answers 4, the type of lines.
unsigned char FeatureTypeOf(ManageKindT kind)
{
    return kind == MK_ARCS ? 5 : 4;
}

using LinesC = ManageReferenceLinesAccessorC;
using ArcsC = ManageReferenceArcsAccessorC;

const char* LinesC::GetAccessorName() const
{
    return "ReferenceLines";
}

// Writes all eight keys of a line record, so the block holds a value even for properties its
// method does not use.
void LinesC::InitDefaults()
{
    SetMethod(RLM_NONE);
    SetStartPt(DbTechnicalPointRefC());
    SetEndPt(DbTechnicalPointRefC());
    SetAzimuth(0.0);
    SetHDistGrid(0.0);
    SetGrade(0.0);
    SetDHeight(0.0);
    SetDoubleValue(KEY_ELEV_ANGLE, 0.0, VariantC::PQ_None); // its only value
}

ODM_ACCESSOR_KIND(LinesC, Method, KEY_METHOD, LinesC::RefLineMethodT)
ODM_ACCESSOR_POINT(LinesC, StartPt, KEY_START)
ODM_ACCESSOR_POINT(LinesC, EndPt, KEY_END)
ODM_ACCESSOR_NUMBER(LinesC, Azimuth, KEY_AZIMUTH)
ODM_ACCESSOR_NUMBER(LinesC, HDistGrid, KEY_HDIST_GRID)
ODM_ACCESSOR_NUMBER(LinesC, Grade, KEY_GRADE)
ODM_ACCESSOR_NUMBER(LinesC, DHeight, KEY_DHEIGHT)

const char* ArcsC::GetAccessorName() const
{
    return "ReferenceArcs";
}

// Leaves the second-point keys absent. They are written when an arc through three points is built;
// until then the getters answer their defaults.
void ArcsC::InitDefaults()
{
    SetMethod(RAM_NONE);
}

ODM_ACCESSOR_KIND(ArcsC, Method, KEY_METHOD, ArcsC::RefArcMethodT)
ODM_ACCESSOR_POINT(ArcsC, SecondPt, KEY_SECOND)

SDI::CoordinateReferenceSystemC ArcsC::GetCrsOfSecondPt() const
{
    using CrsT = SDI::CoordinateReferenceSystemC;
    return CrsT(CrsT::CoordSystemKindT{GetKindValue(KEY_SECOND_CS)},
                CrsT::GeodeticDatumKindT{GetKindValue(KEY_SECOND_GS)},
                CrsT::HeightKindT{GetKindValue(KEY_SECOND_HK)});
}

// Belongs together with SetCoordsOfSecondPt: the ordinates have a meaning only under the system,
// datum and height kinds stored here.
void ArcsC::SetCrsOfSecondPt(const SDI::CoordinateReferenceSystemC& crs)
{
    SetKindValue(KEY_SECOND_CS, crs.GetSystemKind());
    SetKindValue(KEY_SECOND_GS, crs.GetDatumKind());
    SetKindValue(KEY_SECOND_HK, crs.GetHeightKind());
}

SDI::CoordinatePointC ArcsC::GetCoordsOfSecondPt() const
{
    return SDI::CoordinatePointC(GetDoubleValue(KEY_SECOND_X), GetDoubleValue(KEY_SECOND_Y),
                                 GetDoubleValue(KEY_SECOND_Z));
}

void ArcsC::SetCoordsOfSecondPt(const SDI::CoordinatePointC& coords)
{
    SetDoubleValue(KEY_SECOND_X, coords.GetOrd1(), VariantC::PQ_None);
    SetDoubleValue(KEY_SECOND_Y, coords.GetOrd2(), VariantC::PQ_None);
    SetDoubleValue(KEY_SECOND_Z, coords.GetOrd3(), VariantC::PQ_None);
}

} // namespace STO
