/*
 * Ties each owned set to its owner by building the parent filter from it, and finds the instance
 * of a given descriptor in a walk over an iterator.
 */
#include "ODB/Odb_Ool/ODM_CodeAttributeSets.h"

#include "ODB/Odb_Ool/ODM_CodeAttributeParentFilters.h"

namespace ODM {

// These definitions match the extern template declarations in the header; without them the
// templates' members would be missing at link time.
template class FilteredObjectSetT<CodeAttributeDescriptorC, FT_CodeAttributeDescriptorList>;
template class FilteredObjectSetT<CodeAttributeInstanceC, FT_CodeAttributeInstanceList>;

std::unique_ptr<FilterC<CodeAttributeDescriptorC>> CodeAttributeDescriptorSetC::makeParentFilter() const
{
    // A new filter is made on each call and belongs to the caller.
    return std::make_unique<CodeAttributeDescriptorParentFilterC>(d_RefC<CodeDescriptorC>(d_Ref_AnyC(getOwner())));
}

std::unique_ptr<FilterC<CodeAttributeInstanceC>> CodeAttributeInstanceSetC::makeParentFilter() const
{
    return std::make_unique<CodeAttributeInstanceParentFilterC>(d_RefC<CodeInstanceC>(d_Ref_AnyC(getOwner())));
}

bool CodeAttributeInstanceSetC::findByCodeAttributeDescriptor(d_IteratorC<d_RefC<CodeAttributeInstanceC>>& iterator,
                                                              const d_Ref_AnyC& descriptor)
{
    iterator.reset(false);
    while (iterator.not_done()) {
        const CodeAttributeInstanceC* instance = iterator.get_element().get();
        // Elements that yield no object are passed over. Returning before advance leaves the
        // iterator on the first match.
        if (instance != nullptr && instance->getCodeAttributeDescriptor().get_object_id() == descriptor.get_object_id()) {
            return true;
        }
        iterator.advance();
    }
    return false;
}

}  // namespace ODM
