/*
 * Finds the database a set has to ask, starting from its owner's id on each call, so a later
 * change of owner or database state is seen.
 */
#include "ODB/Odb_Ool/ODM_ResultSet_Base.h"

#include "ODB/Odb_Ool/ODM_DatabaseRegistryEntry.h"
#include "ODB/Odb_Ool/ODM_d_Object.h"

namespace ODM {

d_DatabaseC* ResultSet_BaseC::getDatabase() const
{
    if (m_owner == nullptr) {
        return nullptr;
    }
    const ObjectIdC id = m_owner->get_object_id();
    // Such an id belongs to no stored object, so it is turned away before its database reference
    // is used.
    if (id.is_transient() || id.is_null()) {
        return nullptr;
    }
    const DatabaseRefC database = id.get_database_ref();
    return database.get_state() == DatabaseRegistryEntryC::Open ? database.get_database() : nullptr;
}

}  // namespace ODM
