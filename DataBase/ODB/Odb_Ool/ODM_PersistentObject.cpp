/*
 * Checks and lookups shared by the persistent classes, kept outside the class template because
 * they do not depend on the class. The setters call the checks before they mark or store anything,
 * and `file` and `line` are passed on so that an error names the caller's place.
 */
#include "ODB/Odb_Ool/ODM_PersistentObject.h"

#include "Api/ODM_DbError.h"
#include "ODB/Odb_Ool/ODM_DatabaseRegistryEntry.h"

#include <cstring>

namespace ODM {

void checkStringLength(std::size_t length, std::size_t limit, const char* message, const char* file,
                       unsigned long line)
{
    // The limit itself is allowed: with a limit of 32, a length of 32 passes and 33 raises.
    if (length > limit) {
        DbErrorC::throwSpecializedError(20027, message == nullptr ? "" : message, "", file, line);
    }
}

std::size_t wideTextLength(const char16_t* text)
{
    return text == nullptr ? 0 : WStringC<255>::wstrlen(text);
}

std::size_t narrowTextLength(const char* text)
{
    // std::strlen must not be given null.
    return text == nullptr ? 0 : std::strlen(text);
}

void checkReferenceDatabase(const d_ObjectC& owner, const d_Ref_AnyC& reference, const char* message,
                            const char* file, unsigned long line)
{
    if (!owner.get_object_id().is_compatible_database(reference.get_object_id())) {
        DbErrorC::throwSpecializedError(20015, message == nullptr ? "" : message, "", file, line);
    }
}

d_DatabaseC* databaseForNewObject(const d_ObjectC& maker, bool transient, const char* file, unsigned long line)
{
    const ObjectIdC id = maker.get_object_id();
    // Null is returned only here; a maker whose database is not open raises below instead, so
    // callers can take null to mean a transient object.
    if (transient || id.is_transient()) {
        return nullptr;
    }
    const DatabaseRefC database = id.get_database_ref();
    if (database.get_state() != DatabaseRegistryEntryC::Open || database.get_database() == nullptr) {
        DbErrorC::throwSpecializedError(20039, "", "", file, line);
    }
    return database.get_database();
}

}  // namespace ODM
