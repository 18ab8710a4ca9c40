/*
 * Finds the value of one attribute among those an iterator selects, and ties the implementation
 * set to its handle type.
 */
#include "Api/ODM_DbCodeAttributeInstanceSet.h"

namespace ODM {

bool DbCodeAttributeInstanceSetC::FindByCodeAttributeDescriptor(DbCodeAttributeInstanceIteratorC& iterator,
                                                                const DbCodeAttributeDescriptorRefC& descriptor)
{
    // Held until the return, so the whole walk runs under the transaction mutex, not just single
    // steps.
    ObjectLayerLockC lock(NamedMutexC::getTransactionMutex());
    return CodeAttributeInstanceSetC::findByCodeAttributeDescriptor(*iterator.GetImpl(), descriptor.GetReference());
}

}  // namespace ODM

API::BaseC* ODM::CodeAttributeInstanceSetC::GetApiBase() const
{
    return lazyApiBase<ODM::DbCodeAttributeInstanceSetC>();
}
