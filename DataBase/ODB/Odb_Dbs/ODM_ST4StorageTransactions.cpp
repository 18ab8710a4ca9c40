// The storage transaction of a task, primary keys, the "SecurityLevel"
// parameter, the job object's lookup and the class mappers.
#include "ODB/Odb_Dbs/ODM_ST4Storage.h"

#include "Api/ODM_DbError.h"
#include "ODB/Odb_Dbs/ODM_ClassMapperI.h"
#include "ODB/Odb_Ool/ODM_ObjectId.h"

namespace ODM {

namespace {

constexpr const char* kSource = "DataBase/ODB/Odb_Dbs/ODM_ST4Storage";

[[noreturn]] void notBuiltYet(const char* operation, unsigned long line)
{
    DbErrorC::throwSpecializedError(
        20001, std::string(operation) + ": storage transactions, keys and mappers are being built.\n", "",
        kSource, line);
}

}  // namespace

void ST4StorageC::beginTransaction(bool /*allowDirtyReadOnly*/)
{
    notBuiltYet("beginTransaction", __LINE__);
}

void ST4StorageC::commitTransaction()
{
    notBuiltYet("commitTransaction", __LINE__);
}

void ST4StorageC::abortTransaction()
{
    notBuiltYet("abortTransaction", __LINE__);
}

void ST4StorageC::checkpointTransaction()
{
    notBuiltYet("checkpointTransaction", __LINE__);
}

void ST4StorageC::setParameter(const char* /*name*/, const char16_t* /*value*/)
{
    notBuiltYet("setParameter", __LINE__);
}

const char16_t* ST4StorageC::getParameter(const char* /*name*/)
{
    notBuiltYet("getParameter", __LINE__);
}

ObjectIdC ST4StorageC::lookupObject(const char* /*name*/)
{
    notBuiltYet("lookupObject", __LINE__);
}

const std::int32_t* ST4StorageC::buildClassList()
{
    notBuiltYet("buildClassList", __LINE__);
}

ClassMapperI* ST4StorageC::createClassMapper(DomainClassIDEnumT /*classId*/)
{
    notBuiltYet("createClassMapper", __LINE__);
}

void ST4StorageC::releaseClassMapper(ClassMapperI* /*mapper*/)
{
    notBuiltYet("releaseClassMapper", __LINE__);
}

void ST4StorageC::reservePrimaryKey(DomainClassIDEnumT /*classId*/, std::uint16_t /*count*/)
{
    notBuiltYet("reservePrimaryKey", __LINE__);
}

std::uint32_t ST4StorageC::getReservedPrimaryKey(DomainClassIDEnumT /*classId*/)
{
    notBuiltYet("getReservedPrimaryKey", __LINE__);
}

void ST4StorageC::freeReservedPrimaryKey(DomainClassIDEnumT /*classId*/, std::uint32_t /*key*/)
{
    notBuiltYet("freeReservedPrimaryKey", __LINE__);
}

std::uint32_t ST4StorageC::newPrimaryKey(DomainClassIDEnumT /*classId*/)
{
    notBuiltYet("newPrimaryKey", __LINE__);
}

}  // namespace ODM
