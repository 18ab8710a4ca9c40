/*
 * Turns a geometry type code into an empty segment object and copies a segment by saving it to a
 * temporary stream and loading it into a new object of the same class.
 */
#include "GMP_SegmentFactory.h"

#include "GMP_CircularArc.h"
#include "GMP_Clothoid.h"
#include "GMP_DataFile.h"
#include "GMP_Line.h"
#include "GMP_MultipointCurve.h"
#include "GMP_Parabola2.h"
#include "GMP_Parabola3.h"
#include "GMP_Result.h"
#include "GMP_SpatialReference.h"

namespace GMP {

// The range test and the cases in CreateSegment must cover the same codes:
// SegmentsPartC::GetSegment uses the created object without a null test once this check has
// passed.
bool IsSegmentTypeValid(int32_t type)
{
    return type >= GeometryBaseC::eLine && type <= GeometryBaseC::eMultipointCurve;
}

RefCountPtrC<SegmentC> CreateSegment(int32_t type)
{
    switch (type) {
    case GeometryBaseC::eLine:
        return new LineC();
    case GeometryBaseC::eCircularArc:
        return new CircularArcC();
    case GeometryBaseC::eClothoid:
        return new ClothoidC();
    case GeometryBaseC::eParabola2:
        return new Parabola2C();
    case GeometryBaseC::eParabola3:
        return new Parabola3C();
    case GeometryBaseC::eMultipointCurve:
        return new MultipointCurveC();
    default:
        return nullptr;
    }
}

int32_t CopySegment(const SegmentC& segment, RefCountPtrC<SegmentC>& copy)
{
    // The old content of copy is released here, so after a later failure it holds a partly filled
    // element.
    copy = CreateSegment(segment.GetGeometryType());
    if (!copy) {
        return E_INVALIDARG;
    }
    // The element's own object carries its definition, read between its end
    // points as a stored part reads it; loading resets the reference.
    StreamC stream(DataFileC::GetMaxObjectSize());
    int32_t result = segment.Save(stream, true, false);
    if (Failed(result)) {
        return result;
    }
    const RefCountPtrC<SpatialReferenceC> reference = segment.GetSpatialReference();
    if (Failed(result = copy->SetSpatialReference(reference)) ||
        (!segment.GetFromPoint()->IsEmpty() && Failed(result = copy->SetFromPoint(*segment.GetFromPoint())))) {
        return result;
    }
    // Saving left the position behind the written bytes, so it goes back to the start for Load.
    stream.Seek(0, StreamC::eSeekBegin);
    if (Failed(result = copy->Load(stream))) {
        return result;
    }
    // The reference is set a second time because Load has reset it, and the end point follows it.
    if (Failed(result = copy->SetSpatialReference(reference)) ||
        (!segment.GetToPoint()->IsEmpty() && Failed(result = copy->SetToPoint(*segment.GetToPoint())))) {
        return result;
    }
    return S_OK;
}

} // namespace GMP
