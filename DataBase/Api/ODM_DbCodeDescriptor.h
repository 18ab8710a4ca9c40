#pragma once
// The record handle of a code of the job's code list, as the job's
// handles pass it on; its attributes come with the code and feature
// interface. Its filters derive from DbCodeDescriptorFilterC.
#include "Api/ODM_DbKind.h"
#include "Api/ODM_DbRecordT.h"
#include "ODB/Odb_Ool/ODM_AnyFilter.h"
#include "ODB/Odb_Ool/ODM_CodeDescriptor.h"

#include <cstdint>

namespace ODM {

class DbCodeDescriptorC;
class DbCodeDescriptorRefC;
class DbCodeDescriptorExtentC;
class DbCodeDescriptorIteratorC;
class DbCodeDescriptorSortCriterionC;
class DbCodeDescriptorFilterC;
class DbCodeDescriptorFilterListC;

struct DbCodeDescriptorKindT {
    using Impl = CodeDescriptorC;
    using Record = DbCodeDescriptorC;
    using Ref = DbCodeDescriptorRefC;
    using Extent = DbCodeDescriptorExtentC;
    using Iterator = DbCodeDescriptorIteratorC;
    using SortCriterion = DbCodeDescriptorSortCriterionC;
    using Filter = DbCodeDescriptorFilterC;
    using FilterList = DbCodeDescriptorFilterListC;
    static constexpr bool c_hasFilters = true;
    static constexpr std::int32_t c_filterBase = FT_CodeDescriptorList;
    static constexpr const char* c_name = "CodeDescriptor";
};

class DbCodeDescriptorC : public DbRecordT<DbCodeDescriptorKindT> {
public:
    using DbRecordT::DbRecordT;
};

}  // namespace ODM
