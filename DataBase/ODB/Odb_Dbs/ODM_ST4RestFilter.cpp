/*
 * Loads each candidate through the class mapper and tests it against the owned filter. The
 * positioning filter's verdict is kept apart from the overall result, so an iterator can tell a
 * plain mismatch from the end of the parent's records.
 */
#include "ODB/Odb_Dbs/ODM_ST4RestFilter.h"

#include "ODB/Odb_Dbs/ODM_ClassMapperI.h"
#include "ODB/Odb_Ool/ODM_d_Object.h"

#include <utility>

namespace ODM {

ST4RestFilterC::ST4RestFilterC(ClassMapperI& mapper, std::unique_ptr<AnyFilterC> filter,
                               PositioningFinderT findPositioning)
    : m_mapper(mapper), m_filter(std::move(filter)), m_findPositioning(findPositioning),
      m_positioning(m_filter ? findPositioning(*m_filter) : nullptr)
{
}

// The finder runs again on the clone, since the other's m_positioning points into a filter that
// the other owns.
ST4RestFilterC::ST4RestFilterC(const ST4RestFilterC& other)
    : ST4RestFilterC(other.m_mapper, std::unique_ptr<AnyFilterC>(other.m_filter ? other.m_filter->clone() : nullptr),
                     other.m_findPositioning)
{
}

ST4RestFilterC::~ST4RestFilterC() = default;

bool ST4RestFilterC::acceptCurrent(const ObjectIdC& id)
{
    if (!m_filter) {
        return true;
    }
    // Destroyed, not deleted: the candidate stays in the job.
    const std::unique_ptr<d_ObjectC, void (*)(d_ObjectC*)> object(m_mapper.read(id), &d_ObjectC::destroy);
    return object != nullptr && meetsFilters(*object);
}

bool ST4RestFilterC::meetsFilters(const d_ObjectC& object)
{
    const bool passes = m_filter->meets_condition(&object);
    // Asked separately, because another member of a list may refuse an object that the positioning
    // filter passes.
    if (m_positioning != nullptr) {
        m_positioningPassed = m_positioning == m_filter.get() ? passes : m_positioning->meets_condition(&object);
    }
    return passes;
}

}  // namespace ODM
