/*
 * Registers the TESSEL model family's handles and defines the record's constructor and creation
 * calls; the header's inline methods do the rest.
 */
#include "Api/ODM_DbTESSELModel.h"

#include "Api/ODM_DbTESSELModelExtent.h"

namespace ODM {

namespace {

// The family's handles, entered when the library is loaded.
const bool g_dbTESSELModelHandlesEntered = registerKindHandles<DbTESSELModelKindT>();

}  // namespace

// The implementation model is built before the base constructor runs; no length is checked in this
// constructor itself.
DbTESSELModelC::DbTESSELModelC(const char16_t* name, const char* fileName, const char* originalFileName,
                               TESSELModelKindT modelKind, double lastModified)
    : DbRecordT(new TESSELModelC(name, fileName, originalFileName, modelKind, lastModified))
{
}

DbTESSELModelC* DbTESSELModelC::CreateTESSELModel(DbDatabaseC* database)
{
    return create(database);
}

DbTESSELModelC* DbTESSELModelC::CreateTESSELModel(DbDatabaseC* database, DbTESSELModelC* source)
{
    return create(database, source);
}

}  // namespace ODM
