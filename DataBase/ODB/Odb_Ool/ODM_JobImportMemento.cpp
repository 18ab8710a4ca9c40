/*
 * Holds pairs of object ids rather than references, so a copy must have its final id by the time
 * its mapping is added.
 */
#include "ODB/Odb_Ool/ODM_JobImportMemento.h"

namespace ODM {

void JobImportMementoC::addReferenceMapping(const d_Ref_AnyC& source, const d_Ref_AnyC& destination)
{
    m_mapping.emplace(source.get_object_id(), destination.get_object_id());
}

void JobImportMementoC::mapReference(const d_Ref_AnyC& source, d_Ref_AnyC& out) const
{
    out.clear();
    const auto entry = m_mapping.find(source.get_object_id());
    if (entry != m_mapping.end()) {
        out = d_Ref_AnyC(entry->second);
    }
}

}  // namespace ODM
