/*
 * Carries the calls of projection handles over to the persistent projection, turning a parameter
 * handle into the block behind it on the way in and the record's block into a handle on the way
 * out. Loading the library also registers the family's handles.
 */
#include "Api/ODM_DbProjection.h"

#include "Api/ODM_DbProjectionExtent.h"

namespace ODM {

namespace {

// The family's handles, entered when the library is loaded.
const bool g_dbProjectionHandlesEntered = registerKindHandles<DbProjectionKindT>();

// Null stays null, which the record takes as undefined parameters; a handle without a block raises
// 20003 in GetImpl.
const ProjectionParamC* projectionBlockOf(const DbProjectionParamC* parameters)
{
    return parameters != nullptr ? parameters->GetImpl() : nullptr;
}

}  // namespace

DbProjectionC::DbProjectionC(const char16_t* name, double modificationTime, std::uint8_t status,
                             const DbProjectionParamC* parameters)
    : DbRecordT(new ProjectionC(name, modificationTime, status, projectionBlockOf(parameters)))
{
}

DbProjectionC* DbProjectionC::Clone() const
{
    return DbRecordT::Clone();
}

DbProjectionC* DbProjectionC::CreateProjection(DbDatabaseC* database)
{
    return create(database);
}

DbProjectionC* DbProjectionC::CreateProjection(DbDatabaseC* database, DbProjectionC* source)
{
    return create(database, source);
}

void DbProjectionC::SetProjectionParameters(const DbProjectionParamC* parameters)
{
    GetImpl()->setProjectionParameters(projectionBlockOf(parameters));
}

const DbProjectionParamC* DbProjectionC::GetProjectionParameters() const
{
    // The cast is unchecked: it relies on a block's GetApiBase giving a handle derived from
    // DbProjectionParamC, as the listed kinds do.
    return static_cast<const DbProjectionParamC*>(GetImpl()->getProjectionParameters()->GetApiBase());
}

}  // namespace ODM
