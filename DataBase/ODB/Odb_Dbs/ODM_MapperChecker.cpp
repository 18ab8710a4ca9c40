/*
 * Refuses a mapper operation by throwing a DbErrorC that carries only a code and the place of the
 * failed check. Private helpers test ids and null objects, and the public checks combine them with
 * the storage's access status and transaction state. The order of the tests decides which code a
 * caller sees when several things are wrong at once.
 */
#include "ODB/Odb_Dbs/ODM_MapperChecker.h"

#include "Api/ODM_DbError.h"
#include "ODB/Odb_Dbs/ODM_ST4Storage.h"
#include "ODB/Odb_Ool/ODM_ObjectId.h"
#include "ODB/Odb_Ool/ODM_d_Object.h"

namespace ODM {

namespace {

constexpr const char* kMapperCheckerSource = "DataBase/ODB/Odb_Dbs/ODM_MapperChecker";

[[noreturn]] void refuseMapping(unsigned long code, unsigned long line)
{
    DbErrorC::throwSpecializedError(code, "", "", kMapperCheckerSource, line);
}

void checkIdOfClass(DomainClassIDEnumT classId, const ObjectIdC& id)
{
    // The class goes first, so an id of another class whose unique id is 0 gives 20005, not 20014.
    if (!id.has_class_id(classId)) {
        refuseMapping(20005, __LINE__);
    }
    if (id.is_null()) {
        refuseMapping(20014, __LINE__);
    }
}

const d_ObjectC& nonNull(const d_ObjectC* object)
{
    if (object == nullptr) {
        refuseMapping(20003, __LINE__);
    }
    return *object;
}

}  // namespace

void MapperCheckerC::checkWriteAccess(ST4StorageC& storage)
{
    switch (storage.getAccessStatus()) {
    // No break is needed: refuseMapping is [[noreturn]], so control cannot fall into the next
    // case.
    case AS_Not_Open: refuseMapping(20039, __LINE__);
    case AS_Read_Only: refuseMapping(20041, __LINE__);
    default: break;
    }
    if (!storage.isTransactionActive()) {
        refuseMapping(20047, __LINE__);
    }
}

void MapperCheckerC::checkClassId(ST4StorageC& storage, DomainClassIDEnumT classId, const d_ObjectC* object)
{
    checkWriteAccess(storage);
    if (!nonNull(object).get_object_id().has_class_id(classId)) {
        refuseMapping(20005, __LINE__);
    }
}

void MapperCheckerC::checkForUpdate(ST4StorageC& storage, DomainClassIDEnumT classId, const ObjectIdC& id)
{
    // The id is tested before the access status, so a wrong id is reported even with no database
    // open.
    checkIdOfClass(classId, id);
    if (storage.getAccessStatus() == AS_Not_Open) {
        refuseMapping(20039, __LINE__);
    }
}

void MapperCheckerC::checkObject(ST4StorageC& storage, DomainClassIDEnumT classId, const d_ObjectC* object)
{
    checkWriteAccess(storage);
    checkIdOfClass(classId, nonNull(object).get_object_id());
}

void MapperCheckerC::checkForWrite(ST4StorageC& storage, DomainClassIDEnumT classId, const ObjectIdC& id)
{
    checkWriteAccess(storage);
    checkIdOfClass(classId, id);
}

}  // namespace ODM
