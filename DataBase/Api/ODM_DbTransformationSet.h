#pragma once
// The record handle of a complete coordinate system, as the job's
// handles pass it on; its attributes come with the code and feature
// interface.
#include "Api/ODM_DbKind.h"
#include "Api/ODM_DbRecordT.h"
#include "ODB/Odb_Ool/ODM_TransformationSet.h"

namespace ODM {

class DbTransformationSetC;
class DbTransformationSetRefC;
class DbTransformationSetExtentC;
class DbTransformationSetIteratorC;
class DbTransformationSetSortCriterionC;
// The kind has no filters: its extent's filter operations take this class,
// which is only declared.
class DbTransformationSetFilterC;

struct DbTransformationSetKindT {
    using Impl = TransformationSetC;
    using Record = DbTransformationSetC;
    using Ref = DbTransformationSetRefC;
    using Extent = DbTransformationSetExtentC;
    using Iterator = DbTransformationSetIteratorC;
    using SortCriterion = DbTransformationSetSortCriterionC;
    using Filter = DbTransformationSetFilterC;
    static constexpr bool c_hasFilters = false;
    static constexpr const char* c_name = "TransformationSet";
};

class DbTransformationSetC : public DbRecordT<DbTransformationSetKindT> {
public:
    using DbRecordT::DbRecordT;
};

}  // namespace ODM
