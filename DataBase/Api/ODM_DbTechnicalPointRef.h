#pragma once
// The reference to a technical point, as variants and abstract points hand
// it out; the technical point's record handle comes with its family.
#include "Api/ODM_DbRefT.h"
#include "ODB/Odb_Ool/ODM_TechnicalPoint.h"

namespace ODM {

class DbTechnicalPointC;
class DbTechnicalPointRefC;

struct DbTechnicalPointKindT {
    using Impl = TechnicalPointC;
    using Record = DbTechnicalPointC;
    using Ref = DbTechnicalPointRefC;
    static constexpr const char* c_name = "TechnicalPoint";
};

class DbTechnicalPointRefC : public DbRefT<DbTechnicalPointKindT> {
public:
    using DbRefT::DbRefT;
    using DbRefT::operator=;
};

}  // namespace ODM
