/*
 * Implements two handles: one for a control point pair stored as a database record, one for a
 * single point used as a plain value. The pair leaves creation and cloning to DbRecordT and adds
 * the conversions between API handles and implementation objects. Points are copied on their way
 * out of a pair, so a changed point has to be set again to reach the pair. Transformations go in
 * through GetReference() and come out through refHandleOf.
 */
#include "Api/ODM_DbControlPointPair.h"

#include "Api/ODM_DbControlPointPairExtent.h"
#include "Api/ODM_DbRefValue.h"
#include "Api/ODM_DbTransformationRef.h"

namespace ODM {

namespace {

constexpr const char* kDbControlPointPairSource = "DataBase/Api/ODM_DbControlPointPair";

// The family's handles, entered when the library is loaded.
const bool g_dbControlPointPairHandlesEntered = registerKindHandles<DbControlPointPairKindT>();

}  // namespace

DbTransformationControlPointC::DbTransformationControlPointC() : API::BaseC(new TransformationControlPointC()) {}

DbTransformationControlPointC::DbTransformationControlPointC(const char16_t* pointId,
                                                             CoordinateClassEnumT coordinateClass,
                                                             const CoordinateReferenceSystemC& crs,
                                                             const CoordinatePointC& coordinatePoint,
                                                             const CoordinateQualityC& coordinateQuality)
    : API::BaseC(new TransformationControlPointC(pointId, coordinateClass, crs, coordinatePoint, coordinateQuality))
{
}

// Copies the implementation object and not the pointer, so the two handles can be changed and
// destroyed independently.
DbTransformationControlPointC::DbTransformationControlPointC(const DbTransformationControlPointC& other)
    : API::BaseC(new TransformationControlPointC(*other.GetImpl()))
{
}

DbTransformationControlPointC& DbTransformationControlPointC::operator=(const DbTransformationControlPointC& other)
{
    // Assigning a handle to itself skips the copy. Otherwise the values are written into the
    // existing implementation object, so a pointer obtained earlier from GetImpl() still refers to
    // this handle's point.
    if (&other != this) {
        *GetImpl() = *other.GetImpl();
    }
    return *this;
}

TransformationControlPointC* DbTransformationControlPointC::GetImpl() const
{
    // The base version must be named, since the plain name would call this method again without
    // end.
    return checkedImpl<TransformationControlPointC>(API::BaseC::GetImpl(), kDbControlPointPairSource, __LINE__);
}

// Both points are read through their checked GetImpl(), so a point handle without an object raises
// 20003 and no pair results.
DbControlPointPairC::DbControlPointPairC(const DbTransformationRefC& transformation, std::uint8_t status,
                                         const DbTransformationControlPointC& sourcePoint,
                                         const DbTransformationControlPointC& destinationPoint,
                                         const CoordinatePointC& destinationResidual)
    : DbRecordT(new ControlPointPairC(transformation.GetReference(), status, *sourcePoint.GetImpl(),
                                      *destinationPoint.GetImpl(), destinationResidual))
{
}

DbControlPointPairC* DbControlPointPairC::Clone() const
{
    return DbRecordT::Clone();
}

DbControlPointPairC* DbControlPointPairC::CreateControlPointPair(DbDatabaseC* database)
{
    return create(database);
}

DbControlPointPairC* DbControlPointPairC::CreateControlPointPair(DbDatabaseC* database, DbControlPointPairC* source)
{
    return create(database, source);
}

void DbControlPointPairC::SetTransformation(DbTransformationRefC transformation)
{
    GetImpl()->setTransformation(transformation.GetReference());
}

DbTransformationRefC DbControlPointPairC::GetTransformation() const
{
    return refHandleOf<DbTransformationRefC>(GetImpl()->getTransformation());
}

DbTransformationControlPointC DbControlPointPairC::GetSourcePoint() const
{
    // The copy made here belongs to the returned handle. For example,
    // GetSourcePoint().SetPointId(u"A") changes just that copy; to change the pair, keep the
    // point, edit it and pass it to SetSourcePoint.
    return DbTransformationControlPointC(new TransformationControlPointC(GetImpl()->getSourcePoint()));
}

DbTransformationControlPointC DbControlPointPairC::GetDestinationPoint() const
{
    return DbTransformationControlPointC(new TransformationControlPointC(GetImpl()->getDestinationPoint()));
}

}  // namespace ODM
