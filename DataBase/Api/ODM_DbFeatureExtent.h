#pragma once
// All features of one job, selected by the feature filters. The storage
// checks the filters when a selection starts (a status bit outside 0xEE86
// or a geometry type bit above 16: 20006; more than 16 feature types:
// 20012; a rectangle in a system of kind 0 or 4: 20024). The spatial order
// (SC_SPATIAL) takes its features from the job's spatial index over a
// rectangle filter: without one a selection raises 20030, in descending
// order 20001, and Find never searches by it (20030).
#include "Api/ODM_DbExtentT.h"
#include "Api/ODM_DbFeatureFilter.h"
#include "Api/ODM_DbFeatureIterator.h"
#include "Api/ODM_DbFeatureRef.h"
#include "Api/ODM_DbFeatureSortCriterion.h"

namespace ODM {

class DbFeatureExtentC : public DbExtentT<DbFeatureKindT> {
public:
    using DbExtentT::DbExtentT;
};

}  // namespace ODM
