/*
 * Decides whether a transformation passes by its status bits or by its kind, each test first
 * refusing a null transformation.
 */
#include "ODB/Odb_Ool/ODM_TransformationFilter.h"

#include "Api/ODM_DbError.h"
#include "ODB/Odb_Ool/ODM_ProjectionFilter.h"
#include "ODB/Odb_Ool/ODM_Transformation.h"

#include <algorithm>

namespace ODM {

namespace {

constexpr const char* kTransformationFilterSource = "DataBase/ODB/Odb_Ool/ODM_TransformationFilter";
// Room the kind list has from the start.
constexpr std::size_t kReservedKinds = 4;

// The caller passes its own line, so the error points to the test that was given null and not to
// this helper.
void requireTransformation(const TransformationC* transformation, unsigned long line)
{
    if (transformation == nullptr) {
        DbErrorC::throwSpecializedError(20003, "", "", kTransformationFilterSource, line);
    }
}

}  // namespace

TrfStatusFilterC::TrfStatusFilterC(uint8_t positiveMask, uint8_t negativeMask)
    : FilterC(FT_TrfStatus, false), m_positiveMask(positiveMask), m_negativeMask(negativeMask)
{
}

bool TrfStatusFilterC::meets_condition(const TransformationC* transformation) const
{
    requireTransformation(transformation, __LINE__);
    return statusMeetsMasks(transformation->getStatus(), m_positiveMask, m_negativeMask);
}

AnyFilterC* TrfStatusFilterC::clone() const
{
    return new TrfStatusFilterC(*this);
}

TrfKindFilterC::TrfKindFilterC() : FilterC(FT_TrfKind, false)
{
    m_kinds.reserve(kReservedKinds);
}

// Delegates to the default constructor, so the list already has its reserved room when the first
// kind goes in.
TrfKindFilterC::TrfKindFilterC(TransformationKindT kind, bool exclusionMode) : TrfKindFilterC()
{
    m_kinds.push_back(kind);
    m_exclusionMode = exclusionMode;
}

TransformationKindT TrfKindFilterC::getTransformationKindAt(int32_t index) const
{
    // The cast turns a negative index into a huge one (-1 becomes 4294967295), so one comparison
    // refuses both ends.
    if (static_cast<uint32_t>(index) >= m_kinds.size()) {
        DbErrorC::throwSpecializedError(20031, "", "", kTransformationFilterSource, __LINE__);
    }
    return m_kinds[static_cast<uint32_t>(index)];
}

bool TrfKindFilterC::meets_condition(const TransformationC* transformation) const
{
    requireTransformation(transformation, __LINE__);
    const bool listed =
        std::find(m_kinds.begin(), m_kinds.end(), transformation->getTransformationKind()) != m_kinds.end();
    // Exclusion mode inverts the search result. With only kind 1 listed, kind 1 gives true !=
    // false and passes; in exclusion mode it gives true != true and fails, while kind 2 gives
    // false != true and passes.
    return listed != m_exclusionMode;
}

AnyFilterC* TrfKindFilterC::clone() const
{
    return new TrfKindFilterC(*this);
}

}  // namespace ODM
