#pragma once
// The attribute values of the job's code instances, selected through the attribute instance filters.
#include "Api/ODM_DbCodeAttributeInstanceFilter.h"
#include "Api/ODM_DbCodeAttributeInstanceIterator.h"
#include "Api/ODM_DbCodeAttributeInstanceRef.h"
#include "Api/ODM_DbCodeAttributeInstanceSortCriterion.h"
#include "Api/ODM_DbExtentT.h"

namespace ODM {

class DbCodeAttributeInstanceExtentC : public DbExtentT<DbCodeAttributeInstanceKindT> {
public:
    using DbExtentT::DbExtentT;
};

}  // namespace ODM
