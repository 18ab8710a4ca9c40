#pragma once
// The attribute descriptors of the job's codes, selected through the attribute descriptor filters.
#include "Api/ODM_DbCodeAttributeDescriptorFilter.h"
#include "Api/ODM_DbCodeAttributeDescriptorIterator.h"
#include "Api/ODM_DbCodeAttributeDescriptorRef.h"
#include "Api/ODM_DbCodeAttributeDescriptorSortCriterion.h"
#include "Api/ODM_DbExtentT.h"

namespace ODM {

class DbCodeAttributeDescriptorExtentC : public DbExtentT<DbCodeAttributeDescriptorKindT> {
public:
    using DbExtentT::DbExtentT;
};

}  // namespace ODM
