#include "ODB/Odb_Ool/ODM_ObjectId.h"

namespace ODM {

ObjectIdC::ObjectIdC(const DatabaseRefC& database, DomainClassIDEnumT classId, uint32_t uniqueId)
    : m_database(database), m_classId(classId), m_uniqueId(uniqueId)
{
}

void ObjectIdC::clear()
{
    m_uniqueId = 0;
    m_classId = DCI_None;
    m_database.release();
}

bool ObjectIdC::is_compatible_database(const ObjectIdC& other) const
{
    return is_transient() || other.is_transient() || m_database == other.m_database;
}

} // namespace ODM
