#pragma once
// All codes of one job's code list, selected through the code descriptor
// filters.
#include "Api/ODM_DbCodeDescriptorFilter.h"
#include "Api/ODM_DbCodeDescriptorIterator.h"
#include "Api/ODM_DbCodeDescriptorRef.h"
#include "Api/ODM_DbCodeDescriptorSortCriterion.h"
#include "Api/ODM_DbExtentT.h"

namespace ODM {

class DbCodeDescriptorExtentC : public DbExtentT<DbCodeDescriptorKindT> {
public:
    using DbExtentT::DbExtentT;
};

}  // namespace ODM
