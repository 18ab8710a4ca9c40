#pragma once
// The record handle of a feature of the job, as the job's
// handles pass it on; its attributes come with the code and feature
// interface.
#include "Api/ODM_DbKind.h"
#include "Api/ODM_DbRecordT.h"
#include "ODB/Odb_Ool/ODM_Feature.h"

namespace ODM {

class DbFeatureC;
class DbFeatureRefC;

struct DbFeatureKindT {
    using Impl = FeatureC;
    using Record = DbFeatureC;
    using Ref = DbFeatureRefC;
    static constexpr bool c_hasFilters = false;
    static constexpr const char* c_name = "Feature";
};

class DbFeatureC : public DbRecordT<DbFeatureKindT> {
public:
    using DbRecordT::DbRecordT;
};

}  // namespace ODM
