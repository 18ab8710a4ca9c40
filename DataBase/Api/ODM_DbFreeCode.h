#pragma once
// The record handle of a code recorded on its own in the job's log, as the job's
// handles pass it on; its attributes come with the code and feature
// interface.
#include "Api/ODM_DbKind.h"
#include "Api/ODM_DbRecordT.h"
#include "ODB/Odb_Ool/ODM_FreeCode.h"

namespace ODM {

class DbFreeCodeC;
class DbFreeCodeRefC;

struct DbFreeCodeKindT {
    using Impl = FreeCodeC;
    using Record = DbFreeCodeC;
    using Ref = DbFreeCodeRefC;
    static constexpr bool c_hasFilters = false;
    static constexpr const char* c_name = "FreeCode";
};

class DbFreeCodeC : public DbRecordT<DbFreeCodeKindT> {
public:
    using DbRecordT::DbRecordT;
};

}  // namespace ODM
