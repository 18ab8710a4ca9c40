/*
 * Decides for one pair at a time whether it belongs to a selection, by its status bits or by its
 * transformation. Both filters refuse a null pair before reading it, and both clone themselves by
 * copy construction, so a clone starts with the same masks or parent.
 */
#include "ODB/Odb_Ool/ODM_ControlPointPairFilter.h"

#include "Api/ODM_DbError.h"
#include "ODB/Odb_Ool/ODM_ControlPointPair.h"

namespace ODM {

namespace {

constexpr const char* kControlPointPairFilterSource = "DataBase/ODB/Odb_Ool/ODM_ControlPointPairFilter";

}  // namespace

CtrlPntPairStatusFilterC::CtrlPntPairStatusFilterC(uint32_t positiveMask, uint32_t negativeMask)
    : FilterC(FT_CtrlPntPairStatus, false), m_ulPositiveMask(positiveMask), m_ulNegativeMask(negativeMask)
{
}

bool CtrlPntPairStatusFilterC::meets_condition(const ControlPointPairC* pair) const
{
    if (pair == nullptr) {
        DbErrorC::throwSpecializedError(20003, "CtrlPntPairStatusFilterC::meets_condition\n", "", kControlPointPairFilterSource, __LINE__);
    }
    const uint32_t status = pair->getStatus();
    // With positive mask 0x3 and negative mask 0x4, status 0x1 passes, 0x5 fails on the negative
    // bit and 0x8 fails for want of a positive one.
    const bool anyPositive = m_ulPositiveMask == 0 || (status & m_ulPositiveMask) != 0;
    return anyPositive && (status & m_ulNegativeMask) == 0;
}

AnyFilterC* CtrlPntPairStatusFilterC::clone() const
{
    return new CtrlPntPairStatusFilterC(*this);
}

CtrlPntPairParentFilterC::CtrlPntPairParentFilterC(const d_RefC<TransformationC>& parent)
    : FilterC(FT_CtrlPntPairParent, false), m_oParent(parent)
{
}

bool CtrlPntPairParentFilterC::meets_condition(const ControlPointPairC* pair) const
{
    if (pair == nullptr) {
        DbErrorC::throwSpecializedError(20003, "CtrlPntPairParentFilterC::meets_condition\n", "", kControlPointPairFilterSource, __LINE__);
    }
    return pair->getTransformation().get_object_id() == m_oParent.get_object_id();
}

AnyFilterC* CtrlPntPairParentFilterC::clone() const
{
    return new CtrlPntPairParentFilterC(*this);
}

}  // namespace ODM
