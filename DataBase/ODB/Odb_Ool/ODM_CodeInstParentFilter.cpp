/*
 * Tests whether a code instance belongs to a given owner, by owner type and unique id. The
 * constructor and the typed setParent overloads all end in the two-argument setParent, the one
 * place where parent and type are checked and stored.
 */
#include "ODB/Odb_Ool/ODM_CodeInstParentFilter.h"

#include "Api/ODM_DbError.h"
#include "ODB/Odb_Ool/ODM_CodeInstance.h"

namespace ODM {

namespace {

constexpr const char* kCodeInstParentFilterSource = "DataBase/ODB/Odb_Ool/ODM_CodeInstParentFilter";

}  // namespace

CodeInstParentFilterC::CodeInstParentFilterC(const d_Ref_AnyC& parent, int32_t parentType)
    : FilterC(FT_CodeInstParent, false)
{
    setParent(parent, parentType);
}

void CodeInstParentFilterC::setParent(const d_RefC<AbstractPointC>& point)
{
    setParent(point, CodeInstanceC::COT_AbstractPoint);
}

void CodeInstParentFilterC::setParent(const d_RefC<FreeCodeC>& freeCode)
{
    setParent(freeCode, CodeInstanceC::COT_FreeCode);
}

void CodeInstParentFilterC::setParent(const d_RefC<FeatureC>& feature)
{
    setParent(feature, CodeInstanceC::COT_Feature);
}

void CodeInstParentFilterC::setParent(const d_Ref_AnyC& parent, int32_t parentType)
{
    // Checked before either member is written, so parent and type change together or not at all.
    CodeInstanceC::checkOwnerType(parentType, kCodeInstParentFilterSource, __LINE__);
    m_parent = parent;
    m_parentType = parentType;
}

bool CodeInstParentFilterC::meets_condition(const CodeInstanceC* instance) const
{
    if (instance == nullptr) {
        DbErrorC::throwSpecializedError(20003, "CodeInstParentFilterC::meets_condition(const CodeInstanceC*)\n", "",
                                        kCodeInstParentFilterSource, __LINE__);
    }
    // The type is compared first and the ids only when it matches. A free code and a feature that
    // both have unique id 7 differ already by 2 against 3.
    return instance->getOwnerType() == m_parentType
           && instance->getOwner().get_object_id().get_unique_id() == m_parent.get_object_id().get_unique_id();
}

AnyFilterC* CodeInstParentFilterC::clone() const
{
    return new CodeInstParentFilterC(*this);
}

}  // namespace ODM
