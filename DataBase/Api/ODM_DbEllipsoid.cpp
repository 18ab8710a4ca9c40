/*
 * Builds transient ellipsoids around a new EllipsoidC and leaves the creation of stored ones to
 * the create functions of the record base.
 */
#include "Api/ODM_DbEllipsoid.h"

#include "Api/ODM_DbEllipsoidExtent.h"

namespace ODM {

namespace {

// The family's handles, entered when the library is loaded.
const bool g_dbEllipsoidHandlesEntered = registerKindHandles<DbEllipsoidKindT>();

}  // namespace

// EllipsoidC receives the name before the handle is complete, so a name that is too long leaves no
// handle behind.
DbEllipsoidC::DbEllipsoidC(const char16_t* name, double semiMajorAxis, double flattening, double lastModified,
                           std::uint8_t status)
    : DbRecordT(new EllipsoidC(name, semiMajorAxis, flattening, lastModified, status))
{
}

DbEllipsoidC* DbEllipsoidC::CreateEllipsoid(DbDatabaseC* database)
{
    return create(database);
}

DbEllipsoidC* DbEllipsoidC::CreateEllipsoid(DbDatabaseC* database, DbEllipsoidC* source)
{
    return create(database, source);
}

}  // namespace ODM
