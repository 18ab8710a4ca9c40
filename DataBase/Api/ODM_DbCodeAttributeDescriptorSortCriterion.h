#pragma once
// The order of the records of kind CodeAttributeDescriptor: by unique id (key 0) or by code descriptor (key 1); any other key sorts by unique id.
#include "Api/ODM_DbCodeAttributeDescriptor.h"
#include "Api/ODM_DbSortCriterionT.h"

namespace ODM {

class DbCodeAttributeDescriptorSortCriterionC : public DbSortCriterionT<DbCodeAttributeDescriptorKindT> {
public:
    using DbSortCriterionT::DbSortCriterionT;
};

}  // namespace ODM
