#pragma once
// The record handle of a code of the job's code list, as the job's
// handles pass it on; its attributes come with the code and feature
// interface.
#include "Api/ODM_DbKind.h"
#include "Api/ODM_DbRecordT.h"
#include "ODB/Odb_Ool/ODM_CodeDescriptor.h"

namespace ODM {

class DbCodeDescriptorC;
class DbCodeDescriptorRefC;

struct DbCodeDescriptorKindT {
    using Impl = CodeDescriptorC;
    using Record = DbCodeDescriptorC;
    using Ref = DbCodeDescriptorRefC;
    static constexpr bool c_hasFilters = false;
    static constexpr const char* c_name = "CodeDescriptor";
};

class DbCodeDescriptorC : public DbRecordT<DbCodeDescriptorKindT> {
public:
    using DbRecordT::DbRecordT;
};

}  // namespace ODM
