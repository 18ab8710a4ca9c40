/*
 * Walks a fixed copy of a point list by index. Read fills the vector in one pass inside a
 * transaction, and an iterator built from it then steps, searches and answers from that vector and
 * m_at alone. While there are elements m_at stays a valid index, and with none it stays 0, so the
 * getters need to test only for an empty vector.
 */
#include "appframe/ABL_JobPointListIterator.h"

#include "Api/ODM_DbAbstractPoint.h"
#include "Api/ODM_DbTechnicalPoint.h"
#include "appframe/ABL_PointListIterator.h"
#include "appframe/ABL_TransactionManager.h"

#include <string>

namespace ABL {

namespace {

// The string getters return references, so the empty answer must outlive the call.
const StringC c_nothing;

} // namespace

std::vector<JobPointListIteratorC::ElementT> JobPointListIteratorC::Read(PointListIteratorC& points, bool withNone)
{
    std::vector<ElementT> elements;
    if (withNone) {
        elements.push_back({});
    }
    TransactionManagerC transaction;
    transaction.Begin(false, true);
    points.Reset();
    for (bool more = !points.GetCurrentPointRef().IsNull(); more; more = points.Advance()) {
        const ODM::DbTechnicalPointRefC point = points.GetCurrentPointRef();
        // A point without an abstract point still gets an element: blank text, but findable by its
        // unique text.
        const ODM::DbAbstractPointC* abstractPoint = point->GetAbstractPoint().Ptr();
        elements.push_back({StringC(abstractPoint != nullptr ? abstractPoint->GetPointId() : u""), UniqueOf(point),
                            point});
    }
    points.Reset();
    transaction.Commit();
    return elements;
}

StringC JobPointListIteratorC::UniqueOf(const ODM::DbTechnicalPointRefC& point)
{
    if (point.IsNull()) {
        return {};
    }
    const std::string digits = std::to_string(point->GetUniqueId());
    return StringC(std::u16string(digits.begin(), digits.end()));
}

bool JobPointListIteratorC::Advance()
{
    if (IsAtEnd()) {
        return false;
    }
    ++m_at;
    return true;
}

bool JobPointListIteratorC::StepBack()
{
    if (m_at == 0) {
        return false;
    }
    --m_at;
    return true;
}

void JobPointListIteratorC::Reset(bool toEnd)
{
    // Five elements give 4; without the empty test, size() - 1 would wrap around.
    m_at = toEnd && !m_elements.empty() ? m_elements.size() - 1 : 0;
}

bool JobPointListIteratorC::Search(const StringC& text, bool partial)
{
    // Starts at the first element, wherever the iterator stands; a miss leaves m_at alone. With
    // "P10" before "P1", a partial search for "P1" stops on "P10".
    for (std::size_t i = 0; i < m_elements.size(); ++i) {
        const std::u16string_view id = m_elements[i].id.View();
        if (partial ? id.starts_with(text.View()) : id == text.View()) {
            m_at = i;
            return true;
        }
    }
    return false;
}

bool JobPointListIteratorC::SearchUnique(const StringC& unique)
{
    for (std::size_t i = 0; i < m_elements.size(); ++i) {
        // An empty text, as UniqueOf gives for a null reference, finds the empty choice if Read
        // added one.
        if (m_elements[i].unique == unique) {
            m_at = i;
            return true;
        }
    }
    return false;
}

const StringC& JobPointListIteratorC::GetElementStr() const
{
    return m_elements.empty() ? c_nothing : m_elements[m_at].id;
}

const StringC& JobPointListIteratorC::GetUniqueStr() const
{
    return m_elements.empty() ? c_nothing : m_elements[m_at].unique;
}

ODM::DbTechnicalPointRefC JobPointListIteratorC::GetPoint() const
{
    return m_elements.empty() ? ODM::DbTechnicalPointRefC() : m_elements[m_at].point;
}

} // namespace ABL
