/*
 * Builds three selection criteria for measurements and lets each be duplicated through its base
 * type. The status and point filters only carry their values, while the parent filter also tests a
 * measurement object by comparing application ids.
 */
#include "ODB/Odb_Ool/ODM_RexaMeasurementFilter.h"

#include "Api/ODM_DbError.h"
#include "ODB/Odb_Ool/ODM_RexaMeasurement.h"

namespace ODM {

RexaMeasStatusFilterC::RexaMeasStatusFilterC(uint32_t positiveMask, uint32_t negativeMask)
    : RecordFilterT(FT_RexaMeasStatus), m_positiveMask(positiveMask), m_negativeMask(negativeMask)
{
}

// Returns a new object through a raw pointer, which the caller must take over and delete.
AnyFilterC* RexaMeasStatusFilterC::clone() const
{
    return new RexaMeasStatusFilterC(*this);
}

RexaMeasTechPointFilterC::RexaMeasTechPointFilterC(const d_RefC<TechnicalPointC>& point)
    : RecordFilterT(FT_RexaMeasTechPoint), m_point(point)
{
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
    // Comparing ids lets two separate references to the same application match.
    return measurement->getApplication().get_object_id() == m_parent.get_object_id();
}

AnyFilterC* RexaMeasParentFilterC::clone() const
{
    return new RexaMeasParentFilterC(*this);
}

}  // namespace ODM
