#pragma once
// The reference to a vector; the kind of the vector family
// (ODM_DbVector.h), described here so that variants take the reference
// without the record.
#include "Api/ODM_DbRefT.h"
#include "ODB/Odb_Ool/ODM_Vector.h"

namespace ODM {

class DbVectorC;
class DbVectorRefC;
class DbVectorExtentC;
class DbVectorIteratorC;
class DbVectorSortCriterionC;
// Vectors have no filters: the extent's filter operations take this
// class, which is only declared.
class DbVectorFilterC;

struct DbVectorKindT {
    using Impl = VectorC;
    using Record = DbVectorC;
    using Ref = DbVectorRefC;
    using Extent = DbVectorExtentC;
    using Iterator = DbVectorIteratorC;
    using SortCriterion = DbVectorSortCriterionC;
    using Filter = DbVectorFilterC;
    static constexpr bool c_hasFilters = false;
    static constexpr const char* c_name = "Vector";
};

class DbVectorRefC : public DbRefT<DbVectorKindT> {
public:
    using DbRefT::DbRefT;
    using DbRefT::operator=;
};

}  // namespace ODM
