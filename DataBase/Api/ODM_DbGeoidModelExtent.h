#pragma once
// All geoid models of one database. Geoid models have no filters: Select,
// SelectElement, ExistsElement and Count work over all of them.
#include "Api/ODM_DbGeoidModelIterator.h"
#include "Api/ODM_DbGeoidModelRef.h"
#include "Api/ODM_DbGeoidModelSortCriterion.h"
#include "Api/ODM_DbExtentT.h"

namespace ODM {

class DbGeoidModelExtentC : public DbExtentT<DbGeoidModelKindT> {
public:
    using DbExtentT::DbExtentT;
};

}  // namespace ODM
