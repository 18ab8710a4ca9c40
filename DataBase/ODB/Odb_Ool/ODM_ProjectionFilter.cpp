/*
 * Tests projections by status in the filter itself, where the point result filters leave the test
 * to the storage.
 */
#include "ODB/Odb_Ool/ODM_ProjectionFilter.h"

#include "Api/ODM_DbError.h"
#include "ODB/Odb_Ool/ODM_Projection.h"

namespace ODM {

PrjStatusFilterC::PrjStatusFilterC(uint8_t positiveMask, uint8_t negativeMask)
    : FilterC(FT_PrjStatus, false), m_positiveMask(positiveMask), m_negativeMask(negativeMask)
{
}

bool PrjStatusFilterC::meets_condition(const ProjectionC* projection) const
{
    // Raised before the status is read, as there is no object to ask.
    if (projection == nullptr) {
        DbErrorC::throwSpecializedError(20003, "", "", "DataBase/ODB/Odb_Ool/ODM_ProjectionFilter", __LINE__);
    }
    // With masks 0x01 and 0x02, status 0x05 passes and 0x03 fails, because bit 0x02 is set.
    return statusMeetsMasks(projection->getStatus(), m_positiveMask, m_negativeMask);
}

AnyFilterC* PrjStatusFilterC::clone() const
{
    return new PrjStatusFilterC(*this);
}

}  // namespace ODM
