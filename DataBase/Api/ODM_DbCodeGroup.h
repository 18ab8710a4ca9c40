#pragma once
// The record handle of a group of codes of the job's code list, as the job's
// handles pass it on; its attributes come with the code and feature
// interface.
#include "Api/ODM_DbKind.h"
#include "Api/ODM_DbRecordT.h"
#include "ODB/Odb_Ool/ODM_CodeGroup.h"

namespace ODM {

class DbCodeGroupC;
class DbCodeGroupRefC;
class DbCodeGroupExtentC;
class DbCodeGroupIteratorC;
class DbCodeGroupSortCriterionC;
// The kind has no filters: its extent's filter operations take this class,
// which is only declared.
class DbCodeGroupFilterC;

struct DbCodeGroupKindT {
    using Impl = CodeGroupC;
    using Record = DbCodeGroupC;
    using Ref = DbCodeGroupRefC;
    using Extent = DbCodeGroupExtentC;
    using Iterator = DbCodeGroupIteratorC;
    using SortCriterion = DbCodeGroupSortCriterionC;
    using Filter = DbCodeGroupFilterC;
    static constexpr bool c_hasFilters = false;
    static constexpr const char* c_name = "CodeGroup";
};

class DbCodeGroupC : public DbRecordT<DbCodeGroupKindT> {
public:
    using DbRecordT::DbRecordT;
};

}  // namespace ODM
