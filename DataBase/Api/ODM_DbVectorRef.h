#pragma once
// The reference to a vector, as variants hand it out; the vector's record
// handle comes with its family.
#include "Api/ODM_DbRefT.h"
#include "ODB/Odb_Ool/ODM_Vector.h"

namespace ODM {

class DbVectorC;
class DbVectorRefC;

struct DbVectorKindT {
    using Impl = VectorC;
    using Record = DbVectorC;
    using Ref = DbVectorRefC;
    static constexpr const char* c_name = "Vector";
};

class DbVectorRefC : public DbRefT<DbVectorKindT> {
public:
    using DbRefT::DbRefT;
    using DbRefT::operator=;
};

}  // namespace ODM
