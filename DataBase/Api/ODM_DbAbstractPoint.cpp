/*
 * Forms the API side of an abstract point. Accessors pass each call to the implementation object
 * from GetImpl, and objects that come back are turned into their API types before they reach the
 * caller. The kind's handles are registered by a constant initialised when the library is loaded,
 * so no explicit call is needed.
 */
#include "Api/ODM_DbAbstractPoint.h"

#include "Api/ODM_DbAbstractPointRef.h"
#include "Api/ODM_DbCodeInstanceSet.h"
#include "Api/ODM_DbRefValue.h"
#include "Api/ODM_DbTechnicalPointRef.h"

namespace ODM {

namespace {

// The family's handles, entered when the library is loaded.
const bool g_dbAbstractPointHandlesEntered = registerKindHandles<DbAbstractPointKindT>();

} // namespace

DbAbstractPointC::DbAbstractPointC(const char16_t* pointId) : DbRecordT(new AbstractPointC(pointId)) {}

DbAbstractPointC& DbAbstractPointC::operator=(const DbAbstractPointC& other)
{
    if (&other != this) {
        AbstractPointC* target = GetImpl();
        const AbstractPointC* source = other.GetImpl();
        target->setPointId(source->getPointId());
        // The first argument names the bits to set, the second those to clear. Passing the
        // complement makes the status an exact copy: for a source of 0x0005 the mask 0xFFFA clears
        // what the target had besides.
        target->modifyStatus(source->getStatus(), static_cast<uint16_t>(~source->getStatus()));
    }
    return *this;
}

DbAbstractPointC* DbAbstractPointC::CreateAbstractPoint(DbDatabaseC* database)
{
    return create(database);
}

DbAbstractPointC* DbAbstractPointC::CreateAbstractPoint(DbDatabaseC* database, DbAbstractPointC* source)
{
    return create(database, source);
}

const char16_t* DbAbstractPointC::GetPointId() const
{
    return GetImpl()->getPointId();
}

void DbAbstractPointC::SetPointId(const char16_t* pointId)
{
    GetImpl()->setPointId(pointId);
}

unsigned short DbAbstractPointC::GetStatus() const
{
    return GetImpl()->getStatus();
}

void DbAbstractPointC::ModifyStatus(unsigned short set, unsigned short clear)
{
    GetImpl()->modifyStatus(set, clear);
}

bool DbAbstractPointC::IsEqual(const DbAbstractPointC& other) const
{
    return GetImpl()->isEqual(*other.GetImpl());
}

const DbCodeInstanceSetC* DbAbstractPointC::GetCodeInstanceSet()
{
    // The cast is not checked at run time; it relies on the API object of a code instance set
    // being a DbCodeInstanceSetC.
    return static_cast<DbCodeInstanceSetC*>(GetImpl()->getCodeInstanceSet()->GetApiBase());
}

DbTechnicalPointRefC DbAbstractPointC::GetCurrentMainPoint(const QualityClassFilterC* filter) const
{
    return refHandleOf<DbTechnicalPointRefC>(GetImpl()->getCurrentMainPoint(filter));
}

DbTechnicalPointRefC DbAbstractPointC::GetCurrentMainPoint(SDI::CoordinateReferenceSystemC::GeodeticDatumKindT datum,
                                                           const QualityClassFilterC* filter) const
{
    return refHandleOf<DbTechnicalPointRefC>(GetImpl()->getCurrentMainPoint(datum, filter));
}

} // namespace ODM
