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

bool ObjectIdC::operator==(const ObjectIdC& other) const
{
    return m_classId == other.m_classId && m_uniqueId == other.m_uniqueId && m_database == other.m_database;
}

bool ObjectIdC::is_compatible_database(const ObjectIdC& other) const
{
    return is_transient() || other.is_transient() || m_database == other.m_database;
}

bool ObjectIdC::operator<(const ObjectIdC& other) const
{
    if (m_database != other.m_database) {
        return m_database < other.m_database;
    }
    if (m_classId != other.m_classId) {
        return static_cast<int32_t>(m_classId) < static_cast<int32_t>(other.m_classId);
    }
    return m_uniqueId < other.m_uniqueId;
}

} // namespace ODM
