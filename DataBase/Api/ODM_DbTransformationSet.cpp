/*
 * The part of the coordinate system record that needs more than forwarding a plain value:
 * building, cloning and creating sets, and access to their parts. A part setter takes the
 * reference out of its handle and leaves the database check to the implementation; a getter wraps
 * the stored reference in a handle of the matching type. Loading the library also registers the
 * family's handle classes, before a set is used.
 */
#include "Api/ODM_DbTransformationSet.h"

#include "Api/ODM_DbEllipsoidRef.h"
#include "Api/ODM_DbGeoidModelRef.h"
#include "Api/ODM_DbProjectionRef.h"
#include "Api/ODM_DbRefValue.h"
#include "Api/ODM_DbTESSELModelRef.h"
#include "Api/ODM_DbTransformationRef.h"
#include "Api/ODM_DbTransformationSetExtent.h"

namespace ODM {

namespace {

// The family's handles, entered when the library is loaded.
const bool g_dbTransformationSetHandlesEntered = registerKindHandles<DbTransformationSetKindT>();

}  // namespace

// The values go straight to the implementation. If it refuses the name, for example one of 33
// characters, the exception leaves the constructor and no set exists.
DbTransformationSetC::DbTransformationSetC(KindT kind, const char16_t* name, std::uint8_t status,
                                           GeodeticDatumKindT targetDatum, double modificationTime,
                                           ResidualDistributionKindT residualDistributionKind)
    : DbRecordT(new TransformationSetC(kind, name, status, targetDatum, modificationTime, residualDistributionKind))
{
}

DbTransformationSetC* DbTransformationSetC::Clone() const
{
    // Must stay qualified, since a plain Clone() would call this function again.
    return DbRecordT::Clone();
}

DbTransformationSetC* DbTransformationSetC::CreateTransformationSet(DbDatabaseC* database)
{
    // Unlike a handle from Clone, the one returned must not be deleted by the caller.
    return create(database);
}

DbTransformationSetC* DbTransformationSetC::CreateTransformationSet(DbDatabaseC* database,
                                                                   DbTransformationSetC* source)
{
    // With a source from another database, the new set gets its name and values but none of its
    // parts; assign parts from the new database afterwards.
    return create(database, source);
}

void DbTransformationSetC::SetReferenceEllipsoid(const DbEllipsoidRefC& ellipsoid)
{
    GetImpl()->setReferenceEllipsoid(ellipsoid.GetReference());
}

DbEllipsoidRefC DbTransformationSetC::GetReferenceEllipsoid() const
{
    // Changing the returned handle does not change the set; pass it to the setter for that.
    return refHandleOf<DbEllipsoidRefC>(GetImpl()->getReferenceEllipsoid());
}

void DbTransformationSetC::SetGeoidModel(const DbGeoidModelRefC& model)
{
    GetImpl()->setGeoidModel(model.GetReference());
}

DbGeoidModelRefC DbTransformationSetC::GetGeoidModel() const
{
    return refHandleOf<DbGeoidModelRefC>(GetImpl()->getGeoidModel());
}

void DbTransformationSetC::SetTESSELModel(const DbTESSELModelRefC& model)
{
    GetImpl()->setTESSELModel(model.GetReference());
}

DbTESSELModelRefC DbTransformationSetC::GetTESSELModel() const
{
    return refHandleOf<DbTESSELModelRefC>(GetImpl()->getTESSELModel());
}

void DbTransformationSetC::SetProjection(const DbProjectionRefC& projection)
{
    GetImpl()->setProjection(projection.GetReference());
}

DbProjectionRefC DbTransformationSetC::GetProjection() const
{
    return refHandleOf<DbProjectionRefC>(GetImpl()->getProjection());
}

void DbTransformationSetC::SetDatumTransformation(const DbTransformationRefC& transformation)
{
    // The datum, projected and local transformations share one reference type, so the compiler
    // cannot catch a transformation put in the wrong place.
    GetImpl()->setDatumTransformation(transformation.GetReference());
}

DbTransformationRefC DbTransformationSetC::GetDatumTransformation() const
{
    return refHandleOf<DbTransformationRefC>(GetImpl()->getDatumTransformation());
}

void DbTransformationSetC::SetProjectedTransformation(const DbTransformationRefC& transformation)
{
    GetImpl()->setProjectedTransformation(transformation.GetReference());
}

DbTransformationRefC DbTransformationSetC::GetProjectedTransformation() const
{
    return refHandleOf<DbTransformationRefC>(GetImpl()->getProjectedTransformation());
}

void DbTransformationSetC::SetLocalTransformation(const DbTransformationRefC& transformation)
{
    GetImpl()->setLocalTransformation(transformation.GetReference());
}

DbTransformationRefC DbTransformationSetC::GetLocalTransformation() const
{
    // The result can be passed to another set's setter as it is; a null one clears the part there.
    return refHandleOf<DbTransformationRefC>(GetImpl()->getLocalTransformation());
}

}  // namespace ODM
