/*
 * Registers the geoid model family's handles at load time and makes models, either transient
 * through the constructor or stored through the create calls.
 */
#include "Api/ODM_DbGeoidModel.h"

#include "Api/ODM_DbGeoidModelExtent.h"

namespace ODM {

namespace {

// The family's handles, entered when the library is loaded.
const bool g_dbGeoidModelHandlesEntered = registerKindHandles<DbGeoidModelKindT>();

}  // namespace

// No database takes part here; CreateGeoidModel with this model as source makes a stored copy.
DbGeoidModelC::DbGeoidModelC(const char16_t* name, const char* fileName, CoordSystemKindT systemKind,
                             GeodeticDatumKindT datumKind, double lastModified)
    : DbRecordT(new GeoidModelC(name, fileName, systemKind, datumKind, lastModified))
{
}

DbGeoidModelC* DbGeoidModelC::CreateGeoidModel(DbDatabaseC* database)
{
    return create(database);
}

DbGeoidModelC* DbGeoidModelC::CreateGeoidModel(DbDatabaseC* database, DbGeoidModelC* source)
{
    return create(database, source);
}

}  // namespace ODM
