/*
 * Decides whether a free code passes by comparing its creator application's unique id with that of
 * the reference given at construction. The inherited untyped test ends in the typed one here.
 */
#include "ODB/Odb_Ool/ODM_FreeCodeApplicationFilter.h"

#include "Api/ODM_DbError.h"
#include "ODB/Odb_Ool/ODM_FreeCode.h"

namespace ODM {

FreeCodeApplicationFilterC::FreeCodeApplicationFilterC(const d_Ref_AnyC& application)
    : FilterC(FT_FreeCodeApplication, false), m_application(application)
{
}

bool FreeCodeApplicationFilterC::meets_condition(const FreeCodeC* freeCode) const
{
    if (freeCode == nullptr) {
        DbErrorC::throwSpecializedError(20003, "FreeCodeApplicationFilterC::meets_condition\n", "",
                                        "DataBase/ODB/Odb_Ool/ODM_FreeCodeApplicationFilter", __LINE__);
    }
    return freeCode->getCreatorApplication().get_object_id().get_unique_id()
           == m_application.get_object_id().get_unique_id();
}

AnyFilterC* FreeCodeApplicationFilterC::clone() const
{
    // The copy carries its own reference member; the caller takes over the new object.
    return new FreeCodeApplicationFilterC(*this);
}

}  // namespace ODM
