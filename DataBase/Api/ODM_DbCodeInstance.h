#pragma once
// The record handle of a code attached to a point, a free code or a feature, as the job's
// handles pass it on; its attributes come with the code and feature
// interface.
#include "Api/ODM_DbKind.h"
#include "Api/ODM_DbRecordT.h"
#include "ODB/Odb_Ool/ODM_CodeInstance.h"

namespace ODM {

class DbCodeInstanceC;
class DbCodeInstanceRefC;
class DbCodeInstanceExtentC;
class DbCodeInstanceIteratorC;
class DbCodeInstanceSortCriterionC;
// Filters of this kind come with its own family; until then its filter
// operations take this class, which is only declared.
class DbCodeInstanceFilterC;

struct DbCodeInstanceKindT {
    using Impl = CodeInstanceC;
    using Record = DbCodeInstanceC;
    using Ref = DbCodeInstanceRefC;
    using Extent = DbCodeInstanceExtentC;
    using Iterator = DbCodeInstanceIteratorC;
    using SortCriterion = DbCodeInstanceSortCriterionC;
    using Filter = DbCodeInstanceFilterC;
    static constexpr bool c_hasFilters = false;
    static constexpr const char* c_name = "CodeInstance";
};

class DbCodeInstanceC : public DbRecordT<DbCodeInstanceKindT> {
public:
    using DbRecordT::DbRecordT;
};

}  // namespace ODM
