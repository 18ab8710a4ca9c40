/*
 * Ties the implementation's set of attribute descriptors to its API handle type.
 */
#include "Api/ODM_DbCodeAttributeDescriptorSet.h"

API::BaseC* ODM::CodeAttributeDescriptorSetC::GetApiBase() const
{
    return lazyApiBase<ODM::DbCodeAttributeDescriptorSetC>();
}
