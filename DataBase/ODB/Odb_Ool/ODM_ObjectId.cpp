/*
 * Decides whether two ids may meet, a transient one fitting any database.
 */
#include "ODB/Odb_Ool/ODM_ObjectId.h"

namespace ODM {

bool ObjectIdC::is_compatible_database(const ObjectIdC& other) const
{
    return is_transient() || other.is_transient() || m_database == other.m_database;
}

} // namespace ODM
