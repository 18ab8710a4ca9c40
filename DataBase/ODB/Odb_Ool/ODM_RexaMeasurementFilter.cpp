#include "ODB/Odb_Ool/ODM_RexaMeasurementFilter.h"

#include "Api/ODM_DbError.h"
#include "ODB/Odb_Ool/ODM_RexaMeasurement.h"

namespace ODM {

RexaMeasStatusFilterC::RexaMeasStatusFilterC(uint32_t positiveMask, uint32_t negativeMask)
    : FilterC(FT_RexaMeasStatus, false), m_positiveMask(positiveMask), m_negativeMask(negativeMask)
{
}

bool RexaMeasStatusFilterC::meets_condition(const RexaMeasurementC*) const
{
    return false;
}

AnyFilterC* RexaMeasStatusFilterC::clone() const
{
    return new RexaMeasStatusFilterC(*this);
}

RexaMeasTechPointFilterC::RexaMeasTechPointFilterC(const d_RefC<TechnicalPointC>& point)
    : FilterC(FT_RexaMeasTechPoint, false), m_point(point)
{
}

bool RexaMeasTechPointFilterC::meets_condition(const RexaMeasurementC*) const
{
    return false;
}

AnyFilterC* RexaMeasTechPointFilterC::clone() const
{
    return new RexaMeasTechPointFilterC(*this);
}

RexaMeasParentFilterC::RexaMeasParentFilterC(const d_Ref_AnyC& parent)
    : FilterC(FT_RexaMeasParent, false), m_parent(parent)
{
}

bool RexaMeasParentFilterC::meets_condition(const RexaMeasurementC* measurement) const
{
    if (measurement == nullptr) {
        DbErrorC::throwSpecializedError(20003, "RexaMeasParentFilterC::meets_condition\n", "",
                                        "DataBase/ODB/Odb_Ool/ODM_RexaMeasurementFilter", __LINE__);
    }
    return measurement->getApplication().get_object_id() == m_parent.get_object_id();
}

AnyFilterC* RexaMeasParentFilterC::clone() const
{
    return new RexaMeasParentFilterC(*this);
}

}  // namespace ODM
