/*
 * Fills an event from the values given, storing the pointers as they come, null included, without
 * checking that they suit the kind.
 */
#include "ODB/Odb_Ool/ODM_DatabaseEvent.h"

namespace ODM {

DatabaseEventC::DatabaseEventC(EventKindT kind, uint32_t flags, d_DatabaseC* database, DomainClassIDEnumT classId,
                               uint32_t uniqueId, d_ObjectC* object, d_ObjectC* originalObject,
                               TransactionInfoC* info)
    : m_kind(kind), m_flags(flags), m_database(database), m_classId(classId), m_uniqueId(uniqueId),
      m_object(object), m_originalObject(originalObject), m_info(info)
{
}

} // namespace ODM
