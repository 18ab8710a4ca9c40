/*
 * Decides whether an attribute descriptor or attribute instance belongs to a given parent, by
 * comparing the object id of the candidate's parent reference with that of the filter's own. The
 * two filters work alike and differ only in the classes they join.
 */
#include "ODB/Odb_Ool/ODM_CodeAttributeParentFilters.h"

#include "Api/ODM_DbError.h"
#include "ODB/Odb_Ool/ODM_CodeAttributeDescriptor.h"
#include "ODB/Odb_Ool/ODM_CodeAttributeInstance.h"

namespace ODM {

namespace {

constexpr const char* kCodeAttributeParentFiltersSource = "DataBase/ODB/Odb_Ool/ODM_CodeAttributeParentFilters";

}  // namespace

CodeAttributeDescriptorParentFilterC::CodeAttributeDescriptorParentFilterC(const d_RefC<CodeDescriptorC>& parent)
    : FilterC(FT_CodeAttributeDescriptorParent, false), m_parent(parent)
{
}

bool CodeAttributeDescriptorParentFilterC::meets_condition(const CodeAttributeDescriptorC* descriptor) const
{
    // The throw must leave the method, as the next statement dereferences the pointer.
    if (descriptor == nullptr) {
        DbErrorC::throwSpecializedError(20003, "CodeAttributeDescriptorParentFilterC::meets_condition\n", "", kCodeAttributeParentFiltersSource,
                                        __LINE__);
    }
    // Only ids are compared; neither reference is followed to the code descriptor itself.
    return descriptor->getCodeDescriptor().get_object_id() == m_parent.get_object_id();
}

AnyFilterC* CodeAttributeDescriptorParentFilterC::clone() const
{
    // The caller gets a new object with its own parent reference, so a later setParent on one
    // filter does not alter the other.
    return new CodeAttributeDescriptorParentFilterC(*this);
}

CodeAttributeInstanceParentFilterC::CodeAttributeInstanceParentFilterC(const d_RefC<CodeInstanceC>& parent)
    : FilterC(FT_CodeAttributeInstanceParent, false), m_parent(parent)
{
}

bool CodeAttributeInstanceParentFilterC::meets_condition(const CodeAttributeInstanceC* instance) const
{
    if (instance == nullptr) {
        DbErrorC::throwSpecializedError(20003, "", "", kCodeAttributeParentFiltersSource, __LINE__);
    }
    return instance->getCodeInstance().get_object_id() == m_parent.get_object_id();
}

AnyFilterC* CodeAttributeInstanceParentFilterC::clone() const
{
    return new CodeAttributeInstanceParentFilterC(*this);
}

}  // namespace ODM
