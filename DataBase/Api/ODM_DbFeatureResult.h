#pragma once
// The record handle of a result an application stored for a feature, as the job's
// handles pass it on; its attributes come with the code and feature
// interface.
#include "Api/ODM_DbKind.h"
#include "Api/ODM_DbRecordT.h"
#include "ODB/Odb_Ool/ODM_FeatureResult.h"

namespace ODM {

class DbFeatureResultC;
class DbFeatureResultRefC;
class DbFeatureResultExtentC;
class DbFeatureResultIteratorC;
class DbFeatureResultSortCriterionC;
// Filters of this kind come with its own family; until then its filter
// operations take this class, which is only declared.
class DbFeatureResultFilterC;

struct DbFeatureResultKindT {
    using Impl = FeatureResultC;
    using Record = DbFeatureResultC;
    using Ref = DbFeatureResultRefC;
    using Extent = DbFeatureResultExtentC;
    using Iterator = DbFeatureResultIteratorC;
    using SortCriterion = DbFeatureResultSortCriterionC;
    using Filter = DbFeatureResultFilterC;
    static constexpr bool c_hasFilters = false;
    static constexpr const char* c_name = "FeatureResult";
};

class DbFeatureResultC : public DbRecordT<DbFeatureResultKindT> {
public:
    using DbRecordT::DbRecordT;
};

}  // namespace ODM
