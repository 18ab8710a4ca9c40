/*
 * Carries a vector record across the exported interface: the getters and setters forward to the
 * VectorC behind the handle and keep no copy of their own. Point references are wrapped into
 * handles on the way out and unwrapped on the way in, and the bearing is rebuilt member by member.
 * Creation in a job is left to the create functions of the record base.
 */
#include "Api/ODM_DbVector.h"

#include "Api/ODM_DbRefValue.h"
#include "Api/ODM_DbVectorExtent.h"

namespace ODM {

namespace {

// The family's handles, entered when the library is loaded.
const bool g_dbVectorHandlesEntered = registerKindHandles<DbVectorKindT>();

}  // namespace

// Plain new places the object in no database, so this makes a loose vector; CreateVector makes one
// that belongs to a job.
DbVectorC::DbVectorC(const char16_t* vectorId) : DbRecordT(new VectorC(vectorId)) {}

DbVectorC* DbVectorC::CreateVector(DbDatabaseC* database)
{
    return create(database);
}

DbVectorC* DbVectorC::CreateVector(DbDatabaseC* database, DbVectorC* source)
{
    return create(database, source);
}

const char16_t* DbVectorC::GetVectorId() const
{
    return GetImpl()->getVectorId();
}

void DbVectorC::SetVectorId(const char16_t* vectorId)
{
    GetImpl()->setVectorId(vectorId);
}

bool DbVectorC::HasBasePoint() const
{
    return GetImpl()->hasBasePoint();
}

DbTechnicalPointRefC DbVectorC::GetBasePoint() const
{
    return refHandleOf<DbTechnicalPointRefC>(GetImpl()->getBasePoint());
}

void DbVectorC::SetBasePoint(const DbTechnicalPointRefC& point)
{
    // The object layer stores references, not handles, so the reference is taken out of the handle
    // first.
    GetImpl()->setBasePoint(point.GetReference());
}

bool DbVectorC::HasEndPoint() const
{
    return GetImpl()->hasEndPoint();
}

DbTechnicalPointRefC DbVectorC::GetEndPoint() const
{
    return refHandleOf<DbTechnicalPointRefC>(GetImpl()->getEndPoint());
}

void DbVectorC::SetEndPoint(const DbTechnicalPointRefC& point)
{
    GetImpl()->setEndPoint(point.GetReference());
}

bool DbVectorC::HasHorizDistance() const
{
    return GetImpl()->hasHorizDistance();
}

DbVectorC::HorizDistModeT DbVectorC::GetHorizDistMode() const
{
    return GetImpl()->getHorizDistMode();
}

void DbVectorC::SetHorizDistMode(HorizDistModeT mode)
{
    GetImpl()->setHorizDistMode(mode);
}

double DbVectorC::GetHorizDistance() const
{
    return GetImpl()->getHorizDistance();
}

void DbVectorC::SetHorizDistance(double distance)
{
    // Passes on the distance alone; the mode that tells whether there is one is given through
    // SetHorizDistMode.
    GetImpl()->setHorizDistance(distance);
}

// The handle's bearing names the object's four members.
DbVectorC::BearingC DbVectorC::GetBearing() const
{
    const VectorC::BearingC held = GetImpl()->getBearing();
    // The initialiser is positional and must follow the order in which BearingC declares its
    // members: kind, value, flag, secondValue. Any non-zero second reads as true.
    return BearingC{held.first, held.value, held.second != 0, held.fraction};
}

void DbVectorC::SetBearing(const BearingC& bearing)
{
    // The flag is written as 1 or 0, so a bearing held with second 5 reads as true and comes back
    // as 1 when it is set again.
    GetImpl()->setBearing(VectorC::BearingC{bearing.kind, bearing.value, bearing.flag ? 1 : 0, bearing.secondValue});
}

DbVectorC::SlopeDefinitionKindT DbVectorC::GetSlopeDefKind() const
{
    return GetImpl()->getSlopeDefKind();
}

void DbVectorC::SetSlopeDefKind(SlopeDefinitionKindT kind)
{
    // Only the kind is passed on; the percentage, H or V it names has a setter of its own.
    GetImpl()->setSlopeDefKind(kind);
}

float DbVectorC::GetPercentage() const
{
    return GetImpl()->getPercentage();
}

void DbVectorC::SetPercentage(float percentage)
{
    GetImpl()->setPercentage(percentage);
}

float DbVectorC::GetH() const
{
    return GetImpl()->getH();
}

void DbVectorC::SetH(float h)
{
    GetImpl()->setH(h);
}

float DbVectorC::GetV() const
{
    return GetImpl()->getV();
}

void DbVectorC::SetV(float v)
{
    GetImpl()->setV(v);
}

double DbVectorC::GetHeightDiff() const
{
    return GetImpl()->getHeightDiff();
}

void DbVectorC::SetHeightDiff(double heightDiff)
{
    GetImpl()->setHeightDiff(heightDiff);
}

double DbVectorC::GetSlopeAngle() const
{
    return GetImpl()->getSlopeAngle();
}

void DbVectorC::SetSlopeAngle(double slopeAngle)
{
    GetImpl()->setSlopeAngle(slopeAngle);
}

double DbVectorC::GetTimeStamp() const
{
    return GetImpl()->getTimeStamp();
}

void DbVectorC::SetTimeStamp(double timeStamp)
{
    GetImpl()->setTimeStamp(timeStamp);
}

bool DbVectorC::IsEqual(const DbVectorC& other, bool compareReferences) const
{
    // Compares the held objects. With compareReferences false, two vectors that differ only in
    // their points count as equal.
    return GetImpl()->isEqual(*other.GetImpl(), compareReferences);
}

}  // namespace ODM
