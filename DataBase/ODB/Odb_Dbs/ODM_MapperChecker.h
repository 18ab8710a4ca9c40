#pragma once
// The checks every class mapper makes before it touches the record layer.
// Each stops at the first failure with its DbErrorC code (no further text):
// reading needs an open database but neither write access nor a
// transaction; every write needs a writable database and an active storage
// transaction.
#include "ODB/Odb_Ool/ODM_DomainClassID.h"

namespace ODM {

class ObjectIdC;
class ST4StorageC;
class d_ObjectC;

class MapperCheckerC {
public:
    // 20039 no database open, 20041 opened read-only, 20047 no storage
    // transaction.
    static void checkWriteAccess(ST4StorageC& storage);
    // Before an insert: write access, then 20005 for an object of another
    // class (20003 for a null object).
    static void checkClassId(ST4StorageC& storage, DomainClassIDEnumT classId, const d_ObjectC* object);
    // Before a read: 20005 for an id of another class, 20014 for unique id 0,
    // 20039 no database open.
    static void checkForUpdate(ST4StorageC& storage, DomainClassIDEnumT classId, const ObjectIdC& id);
    // Before an update: write access, 20005 another class, 20014 unique id 0
    // (20003 for a null object).
    static void checkObject(ST4StorageC& storage, DomainClassIDEnumT classId, const d_ObjectC* object);
    // Before a removal: write access, 20005 another class, 20014 unique id 0.
    static void checkForWrite(ST4StorageC& storage, DomainClassIDEnumT classId, const ObjectIdC& id);
};

}  // namespace ODM
